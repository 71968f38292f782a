/*
 * Drives a TDeviceWatch through time with a clock moved by hand and reads its events as words.
 * Start takes what was found at the beginning, Sighted restarts a device's grace, Due names the
 * devices whose grace has run out, and Unconfirmed reports a probe without an answer. A device
 * with no address to probe goes offline straight from Due; otherwise Due hands out an index, and
 * the offline event comes from Unconfirmed.
 */
#include "scan/DeviceWatch.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

const TMacAddress Phone{0x02, 0x6c, 0x76, 0x00, 0x00, 0x0b};
const TMacAddress Other{0x02, 0x6c, 0x76, 0x00, 0x00, 0x0c};
constexpr std::uint32_t At11 = 0x0a4d000b;
constexpr std::uint32_t At12 = 0x0a4d000c;

// A clock the test moves: seconds since the start.
class DeviceWatch : public testing::Test {
protected:
    TWatchInstant Now() const {
        // Both clocks advance with FNow, so the time of day keeps step with the steady time that
        // NextDue is given in.
        return {std::chrono::steady_clock::time_point(FNow),
                std::chrono::system_clock::time_point(std::chrono::seconds(1772373909) + FNow)};
    }
    void Pass(std::chrono::seconds time) { FNow += time; }

    // The events in words: "online 10.77.0.11 02:6c:76:00:00:0b" each.
    static std::vector<std::string> Said(const std::vector<TWatchEvent>& events) {
        std::vector<std::string> words;
        for (const TWatchEvent& event : events)
            words.push_back(std::string(WatchEventName(event.Kind)) + " " +
                            DottedHostOrder(event.Address) + " " + MacText(event.Mac));
        return words;
    }
    // What the grace's end brings: the offline events at once and those after a probe that
    // finds no answer.
    std::vector<std::string> GraceEnds(TDeviceWatch& watch, bool answered = false) {
        auto due = watch.Due(Now());
        std::vector<TWatchEvent> events = due.Offline;
        for (const std::size_t index : due.Confirm) {
            const TDeviceState& device = watch.Devices()[index];
            // The answer comes in before Unconfirmed is called, which must then yield nothing.
            // This path needs the device's address and MAC to be known.
            if (answered)
                watch.Sighted(*device.Address, *device.Mac, Now());
            for (TWatchEvent& event : watch.Unconfirmed(index, Now()))
                events.push_back(event);
        }
        return Said(events);
    }

    static std::vector<TWatchListEntry> PhoneOnly() { return {List()[0]}; }
    static std::vector<TWatchListEntry> List() {
        // Matched by MAC at whatever address, while the entry below is matched by address whatever
        // the MAC. Devices() keeps this order: 0 is the phone, 1 the printer.
        return {{.Mac = Phone, .Name = "phone", .Grace = 60s},
                {.Address = At12, .Name = "printer", .Grace = 120s}};
    }

private:
    std::chrono::seconds FNow{1000};
};

TEST_F(DeviceWatch, AtTheStartFoundIsOnlineWithoutAnEvent) {
    TDeviceWatch watch(List());
    watch.Start({{At11, {Phone}}}, Now());
    EXPECT_TRUE(watch.Devices()[0].Up());
    EXPECT_FALSE(watch.Devices()[1].Up());
    // The phone's 60 s end before the printer's 120 s.
    EXPECT_EQ(watch.NextDue(), Now().Steady + 60s);
}

TEST_F(DeviceWatch, SleepingWithinItsGraceSaysNothing) {
    TDeviceWatch watch(PhoneOnly());
    watch.Start({{At11, {Phone}}}, Now());
    for (int i = 0; i < 5; ++i) {
        // One second short of the grace. Each sighting restarts it, so 295 s pass in all without
        // an event.
        Pass(59s);
        EXPECT_EQ(GraceEnds(watch), std::vector<std::string>{});
        EXPECT_EQ(Said(watch.Sighted(At11, Phone, Now())), std::vector<std::string>{});
    }
    EXPECT_TRUE(watch.Devices()[0].Up());
}

TEST_F(DeviceWatch, OfflineOnlyWhenTheProbeAfterTheGraceFindsNothing) {
    TDeviceWatch watch(PhoneOnly());
    watch.Start({{At11, {Phone}}}, Now());
    Pass(60s);
    // The probe is answered, so the grace starts again from this moment.
    EXPECT_EQ(GraceEnds(watch, true), std::vector<std::string>{});
    EXPECT_TRUE(watch.Devices()[0].Up());
    Pass(60s);
    const auto due = watch.Due(Now());
    ASSERT_EQ(due.Confirm, std::vector<std::size_t>{0});
    const auto offline = watch.Unconfirmed(0, Now());
    EXPECT_EQ(Said(offline), std::vector<std::string>{"offline 10.77.0.11 02:6c:76:00:00:0b"});
    EXPECT_EQ(offline.front().Device, "phone");
    Pass(600s);
    EXPECT_EQ(GraceEnds(watch), std::vector<std::string>{}) << "offline is said once";
    // Coming back is reported at another address too, and the event carries the new one.
    EXPECT_EQ(Said(watch.Sighted(At12, Phone, Now())),
              std::vector<std::string>{"online 10.77.0.12 02:6c:76:00:00:0b"});
    EXPECT_EQ(Said(watch.Sighted(At12, Phone, Now())), std::vector<std::string>{});
}

TEST_F(DeviceWatch, ASightingWhileItsProbeIsOutKeepsItOnline) {
    TDeviceWatch watch(List());
    watch.Start({{At11, {Phone}}}, Now());
    Pass(60s);
    const auto due = watch.Due(Now());
    ASSERT_EQ(due.Confirm, std::vector<std::size_t>{0});
    // Heard between Due and Unconfirmed, so the probe's late result must not take the device
    // offline.
    EXPECT_EQ(Said(watch.Sighted(At11, Phone, Now())), std::vector<std::string>{});
    EXPECT_EQ(Said(watch.Unconfirmed(0, Now())), std::vector<std::string>{});
    // The phone's new grace and the printer's 120 s from the start end at the same moment.
    EXPECT_EQ(watch.NextDue(), Now().Steady + 60s);
}

TEST_F(DeviceWatch, AnAddressIsAnyMacThereAndAMacAnyAddress) {
    TDeviceWatch watch(List());
    watch.Start({}, Now());
    EXPECT_EQ(Said(watch.Sighted(At12, Other, Now())),
              std::vector<std::string>{"online 10.77.0.12 02:6c:76:00:00:0c"});
    // Neither the phone's MAC nor the printer's address, so no entry matches.
    EXPECT_EQ(Said(watch.Sighted(At11, Other, Now())), std::vector<std::string>{});
    // Fits both entries: the phone comes online, while the printer is online already and just
    // takes the new MAC, so there is one event.
    EXPECT_EQ(Said(watch.Sighted(At12, Phone, Now())),
              (std::vector<std::string>{"online 10.77.0.12 02:6c:76:00:00:0b"}));
    EXPECT_EQ(watch.Devices()[1].Mac, Phone) << "the printer's address answers with another MAC";
}

TEST_F(DeviceWatch, NeverSeenIsOfflineAfterItsGraceFromTheStart) {
    TDeviceWatch watch(List());
    watch.Start({}, Now());
    Pass(60s);
    EXPECT_EQ(GraceEnds(watch), std::vector<std::string>{"offline 0.0.0.0 02:6c:76:00:00:0b"})
        << "a MAC never heard has no address to ask";
    Pass(60s);
    // The list gives the address but no MAC was heard, so the event shows zeros for it.
    EXPECT_EQ(GraceEnds(watch), std::vector<std::string>{"offline 10.77.0.12 00:00:00:00:00:00"});
    // With both devices offline no grace is running.
    EXPECT_EQ(watch.NextDue(), std::nullopt);
}

} // namespace
