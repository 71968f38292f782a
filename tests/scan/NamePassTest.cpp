/*
 * Runs whole scans on stubs for the probes, the resolver and the device questions, and checks the
 * pass that names the hosts found in use. The pass starts when the probe run ends, looks hosts up
 * in DNS while devices are asked directly, and delivers each name as it settles; NamesEnded
 * follows the last name, and Finished closes the run. Gates and held questions in the stubs freeze
 * a run halfway, so the order of events can be checked without relying on timing. Results are read
 * from the view's recorded calls and from the session's hosts.
 */
#include "ScanFixture.h"
#include "scan/DeviceKind.h"
#include "scan/FindHostNameThread.h"
#include "tests/RowName.h"

#include <atomic>
#include <chrono>
#include <set>

namespace {

using namespace std::chrono_literals;
using C = TViewCall;
using TNames = std::vector<std::pair<std::string, std::string>>;

class NamePass : public ScanFixture {
protected:
    // A whole run, names included, on a stub that answers for inUse.
    testing::AssertionResult RunNaming(std::set<std::uint32_t> inUse) {
        // The options are built from a stub that answers just for the given addresses; any names
        // must be set on Resolver and Devices before this call.
        const auto started = Start(Options(Stub(std::move(inUse))));
        // A refused start is returned with its reason, so the caller's ASSERT prints that and not
        // a missing Finished.
        if (!started)
            return testing::AssertionFailure() << "not started: " << started.Reason();
        return Reaches(C::Finished);
    }

    // What each delivered name said of its source, in the order of the addresses.
    std::vector<std::pair<std::string, TNameSource>> Sources() const {
        std::vector<std::pair<std::string, TNameSource>> sources;
        // value() throws if a host was named without a source, so a missing source cannot slip by
        // unnoticed.
        for (const std::size_t i : Named())
            sources.emplace_back(AddressAt(i), Session->Hosts()[i].Source.value());
        return sources;
    }
};

TEST_F(NamePass, EachHostGetsItsBestSource) {
    Resolver->Names[Addr("10.9.8.2")] = "two.lab";
    // The order of arrival is mixed on purpose of the rules: host 4's NetBIOS name comes before
    // its better mDNS one, and host 6 gives a blank, then SIX with leading blanks, then a second
    // name that must be ignored.
    Devices->Names = {{Addr("10.9.8.2"), TDeviceNameSource::Mdns, "two.local"},
                      {Addr("10.9.8.4"), TDeviceNameSource::Netbios, "FOUR-PC"},
                      {Addr("10.9.8.4"), TDeviceNameSource::Mdns, "four.local"},
                      {Addr("10.9.8.6"), TDeviceNameSource::Netbios, " "},
                      {Addr("10.9.8.6"), TDeviceNameSource::Netbios, "  SIX"},
                      {Addr("10.9.8.6"), TDeviceNameSource::Netbios, "SIX-AGAIN"},
                      {Addr("10.9.8.4"), TDeviceNameSource::Upnp, "Four TV"},
                      {Addr("10.9.8.10"), TDeviceNameSource::Netbios, "TEN-PC"},
                      {Addr("10.9.8.10"), TDeviceNameSource::Upnp, "Ten Media"}};
    ASSERT_TRUE(RunNaming(HostsOf({2, 4, 6, 8, 10})));
    // Host 8 is named by nobody and gets its address, while host 10 takes the UPnP name over the
    // earlier NetBIOS one.
    EXPECT_EQ(Names(), (TNames{{"10.9.8.2", "two.lab"},
                               {"10.9.8.4", "four.local"},
                               {"10.9.8.6", "SIX"},
                               {"10.9.8.8", "10.9.8.8"},
                               {"10.9.8.10", "Ten Media"}}));
    using S = TNameSource;
    EXPECT_EQ(Sources(), (std::vector<std::pair<std::string, S>>{{"10.9.8.2", S::Dns},
                                                                 {"10.9.8.4", S::Mdns},
                                                                 {"10.9.8.6", S::Netbios},
                                                                 {"10.9.8.8", S::Address},
                                                                 {"10.9.8.10", S::Upnp}}));
    EXPECT_STREQ(NameSourceText(S::Upnp), "upnp");
    EXPECT_STREQ(NameSourceText(S::Netbios), "netbios");
    EXPECT_STREQ(NameSourceText(S::Address), "address");
}

// Only a present-tense answer from the wire puts the device on the scanned link now.
TEST_F(NamePass, DevicesAreAskedDirectlyOnlyWhenTheyAnsweredArpThisRun) {
    auto stub = Stub(HostsOf({3, 5, 7}));
    // Host 5 is known only from a cache entry 60 seconds old, so it counts as in use but not as
    // having answered.
    stub->CacheAges = {{Addr("10.9.8.5"), 60000ms}}; // only the cache said so
    ASSERT_TRUE(Start(Options(stub)).Ok());
    ASSERT_TRUE(Reaches(C::Finished));
    const auto requests = Devices->Requests();
    // All hosts go out in a single request, with the two lists kept apart.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].InUse,
              (std::vector{Addr("10.9.8.3"), Addr("10.9.8.5"), Addr("10.9.8.7")}));
    EXPECT_EQ(requests[0].Answered, (std::vector{Addr("10.9.8.3"), Addr("10.9.8.7")}));
}

// The regression behind names shown all at once: a lookup under way held back every name
// after it.
TEST_F(NamePass, EachNameComesAsItSettlesWhileAnEarlierLookupIsUnderWay) {
    for (int n : {10, 20, 30, 40})
        Resolver->Names[Addr("10.9.8." + std::to_string(n))] = "h" + std::to_string(n);
    // The lookup of the first host blocks until Open, which leaves the other three to be named
    // around it.
    Resolver->Gate = Addr("10.9.8.10");
    ASSERT_TRUE(Start(Options(Stub(HostsOf({10, 20, 30, 40})))).Ok());
    ASSERT_TRUE(ProcessEventsUntil([&] { return View.Count(C::NameFound) == 3; }))
        << "the hosts after the one under way were not named";
    EXPECT_EQ(Names(), (TNames{{"10.9.8.20", "h20"}, {"10.9.8.30", "h30"}, {"10.9.8.40", "h40"}}));
    // One host is still unnamed, so the end may not be announced yet.
    EXPECT_EQ(View.Count(C::NamesEnded), 0);
    Resolver->Open();
    ASSERT_TRUE(Reaches(C::Finished));
    EXPECT_EQ(View.Indices(C::NameFound).back(), 10u - 1);
    EXPECT_GT(View.First(C::NamesEnded), View.Last(C::NameFound));
}

// A host's name waits only for the sources better than the one that named it; the pass ends
// once every host is settled, without waiting out the device questions.
TEST_F(NamePass, DeviceNamesWaitOnlyForBetterSourcesAndThePassEndsOnceAllAreSettled) {
    Resolver->Names[Addr("10.9.8.7")] = "seven.lab";
    Devices->Names = {{Addr("10.9.8.3"), TDeviceNameSource::Mdns, "three.local"},
                      {Addr("10.9.8.5"), TDeviceNameSource::Netbios, "FIVE"}};
    // The stub hands over its names but keeps the questions open, so mDNS could still answer for
    // every host.
    Devices->HoldUntilStop = true;
    ASSERT_TRUE(Start(Options(Stub(HostsOf({3, 5, 7, 9})))).Ok());
    ASSERT_TRUE(ProcessEventsUntil([&] { return View.Count(C::NameFound) == 2; }));
    // 5's NetBIOS name and 9's dotted address wait: an mDNS answer may still come for them.
    EXPECT_EQ(Names(), (TNames{{"10.9.8.3", "three.local"}, {"10.9.8.7", "seven.lab"}}));
    // Delivers whatever is still queued, so that a count of 2 means nothing more was sent and not
    // just that it was not yet read.
    DeliverPostedMessages();
    EXPECT_EQ(View.Count(C::NameFound), 2);
    EXPECT_EQ(View.Count(C::NamesEnded), 0);
    // Ending the questions rules out further device answers: FIVE settles for host 5 and the
    // address for host 9.
    Devices->Release();
    ASSERT_TRUE(Reaches(C::Finished));
    EXPECT_EQ(Names(), (TNames{{"10.9.8.3", "three.local"},
                               {"10.9.8.5", "FIVE"},
                               {"10.9.8.7", "seven.lab"},
                               {"10.9.8.9", "10.9.8.9"}}));

    // Every host named by DNS: the end comes while the devices are still being asked.
    for (int n : {3, 5, 9})
        Resolver->Names[Addr("10.9.8." + std::to_string(n))] = "dns" + std::to_string(n);
    // A new stub, held again, gives the second run a SawStop of its own. Host 7 keeps its DNS name
    // from before, so all four hosts are now named by DNS.
    Devices = std::make_shared<TStubDeviceNames>();
    Devices->HoldUntilStop = true;
    ASSERT_TRUE(Start(Options(Stub(HostsOf({3, 5, 7, 9})))).Ok());
    ASSERT_TRUE(Reaches(C::Finished));
    EXPECT_EQ(View.Count(C::NameFound), 4);
    // Nobody releases the questions this time; the pass has to stop them itself, which may show a
    // little after Finished.
    EXPECT_TRUE(WaitUntil([&] { return Devices->SawStop(); }))
        << "the pass waited for the device questions to end";
}

TEST_F(NamePass, StopRequestEndsThePassAndDeliversNoMore) {
    // Host 7's lookup hangs, so the worker is still busy when it is told to stop, after host 3 has
    // been named.
    Resolver->Gate = Addr("10.9.8.7");
    ASSERT_TRUE(Start(Options(Stub(HostsOf({3, 7})))).Ok());
    ASSERT_TRUE(ProcessEventsUntil([&] { return View.Count(C::NameFound) == 1; }))
        << "the first host was not named";
    // The test holds its own reference, so it can go on asking about the worker after the pass has
    // ended.
    TThreadRef worker = Session->NameWorker();
    ASSERT_TRUE(worker);
    worker.Terminate();
    // The gate is still closed here, so the worker must end without waiting for the hanging
    // lookup.
    ASSERT_TRUE(ProcessEventsUntil([&] { return worker.Finished(); })) << "the pass went on";
    // Letting the lookup return now shows that a late answer for host 7 is dropped.
    Resolver->Open();
    DeliverPostedMessages();
    EXPECT_EQ(Names(), (TNames{{"10.9.8.3", "10.9.8.3"}}));
    // A stopped pass reports neither its end nor the run's, so the view must not count on either
    // after a stop.
    EXPECT_EQ(View.Count(C::NamesEnded), 0);
    EXPECT_EQ(View.Count(C::Finished), 0);
    worker.Terminate(); // safe after the worker has freed itself
}

TEST_F(NamePass, NamesAreTrimmedAndTheEndComesLast) {
    // Blanks, the tab and the line end go from both ends; the comma in the next name must survive,
    // although cells use commas as separators.
    Resolver->Names[Addr("10.9.8.3")] = "  host03.lab \t\r\n";
    Resolver->Names[Addr("10.9.8.9")] = "printer,01.lab";
    Resolver->Names[Addr("10.9.8.200")] = "far.lab";
    ASSERT_TRUE(RunNaming(HostsOf({200, 3, 7, 9})));
    EXPECT_EQ(Names(), (TNames{{"10.9.8.3", "host03.lab"},
                               {"10.9.8.7", "10.9.8.7"},
                               {"10.9.8.9", "printer,01.lab"},
                               {"10.9.8.200", "far.lab"}}));
    EXPECT_EQ(View.Count(C::NamesEnded), 1);
    EXPECT_GT(View.First(C::NamesEnded), View.Last(C::NameFound));
    // The cell reads mark, host number, comma, name, and the name's own comma is not escaped, so
    // only the first comma separates.
    EXPECT_EQ(Session->BlockRun(0).Cells.Text(9), "*9,printer,01.lab");
    const auto asked = Resolver->Asked();
    // Compared as sets, since the order in which hosts are looked up is not part of the promise.
    EXPECT_EQ(std::set(asked.begin(), asked.end()), HostsOf({3, 7, 9, 200}));
}

// What devices say of themselves comes with the names, from every source, settled or not,
// and decides the host's kind in the run's report and its history record.
TEST_F(NamePass, DeviceFactsReachTheHostAndItsKind) {
    Resolver->Names[Addr("10.9.8.4")] = "four.lab";
    TDeviceFacts printer;
    printer.MdnsServices = {"_ipp._tcp"};
    TDeviceFacts upnp;
    upnp.UpnpDeviceType = "urn:schemas-upnp-org:device:Printer:1";
    upnp.UpnpModelName = "LJ";
    // The first entry has facts but an empty name: the facts must be kept although a blank name
    // names nothing.
    Devices->Names = {
        {Addr("10.9.8.4"), TDeviceNameSource::Mdns, "", printer},
        {Addr("10.9.8.4"), TDeviceNameSource::Upnp, "Four", upnp},
        {Addr("10.9.8.6"), TDeviceNameSource::Netbios, "SIX", {.NetbiosWorkstation = true}}};
    ASSERT_TRUE(RunNaming(HostsOf({4, 6, 8})));
    const auto& hosts = Session->Hosts();
    // Finds a host's index by address. The loop stops at the last host, so an address that is not
    // there gives that index and never runs past the end.
    const auto at = [&](const std::string& address) {
        std::size_t i = 0;
        while (i + 1 < hosts.size() && AddressAt(i) != address)
            ++i;
        return i;
    };
    // DNS gives the name, yet the facts of both device sources are kept, including those from
    // UPnP, whose own name lost.
    EXPECT_EQ(hosts[at("10.9.8.4")].Name, "four.lab");
    EXPECT_EQ(hosts[at("10.9.8.4")].Facts.MdnsServices, printer.MdnsServices);
    EXPECT_EQ(hosts[at("10.9.8.4")].Facts.UpnpModelName, "LJ");
    EXPECT_TRUE(hosts[at("10.9.8.6")].Facts.NetbiosWorkstation);
    EXPECT_TRUE(hosts[at("10.9.8.8")].Facts.Empty());
    const TBlockRun block = Session->BlockRun(0);
    // Hosts 4 and 6 get a kind; host 8 said nothing of itself and has no entry.
    ASSERT_EQ(block.Kinds.size(), 2u);
    EXPECT_EQ(block.Kinds[0].first, 4);
    // The summary puts the kind first and then the evidence by source, so facts from mDNS and UPnP
    // are merged for one host.
    EXPECT_EQ(KindSummary(block.Kinds[0].second), "printer: mDNS _ipp._tcp; UPnP modelName=LJ");
    EXPECT_EQ(block.Kinds[1].second.Kind, "computer");
}

// Every host named by DNS before a device is heard: the names end at once, and what the
// devices say is still taken, until their questions end or the pass stops them.
TEST_F(NamePass, FactsAreTakenAfterEveryHostIsNamed) {
    for (int n : {3, 5})
        Resolver->Names[Addr("10.9.8." + std::to_string(n))] = "dns" + std::to_string(n);
    TDeviceFacts printer;
    printer.MdnsServices = {"_ipp._tcp"};
    Devices->Names = {{Addr("10.9.8.5"), TDeviceNameSource::Mdns, "", printer}};
    // The questions stay open after DNS has named both hosts, so only the pass can end them.
    Devices->HoldUntilStop = true;
    ASSERT_TRUE(RunNaming(HostsOf({3, 5})));
    // These are positions in the view's list of calls: the names end first, and the run finishes
    // later.
    EXPECT_LT(View.First(C::NamesEnded), View.First(C::Finished));
    const auto& hosts = Session->Hosts();
    const auto five = std::find_if(hosts.begin(), hosts.end(),
                                   [](const THostOutcome& h) { return h.Name == "dns5"; });
    // Must be an ASSERT, as the iterator is dereferenced next.
    ASSERT_NE(five, hosts.end());
    EXPECT_EQ(five->Facts.MdnsServices, printer.MdnsServices);
    // Waits, because the stop may reach the stub's side after the view has seen Finished.
    EXPECT_TRUE(WaitUntil([&] { return Devices->SawStop(); })) << "the questions were not stopped";
}

struct TNothingCase {
    const char* Name;
    std::set<std::uint32_t> InUse;
    bool Names;
};

// NamePass already is a test fixture, so only the parameter interface is added; TestWithParam
// would bring in a second testing::Test base.
class NamePassNothing : public NamePass, public testing::WithParamInterface<TNothingCase> {};

TEST_P(NamePassNothing, EndsThePassAtOnceAskingNobody) {
    TScanOptions options = Options(Stub(GetParam().InUse));
    options.Names = GetParam().Names;
    ASSERT_TRUE(Start(std::move(options)).Ok());
    ASSERT_TRUE(Reaches(C::Finished));
    // The end is still announced exactly once, so a view waiting for it is not left hanging when
    // there is nothing to name.
    EXPECT_EQ(View.Count(C::NamesEnded), 1);
    EXPECT_EQ(View.Count(C::NameFound), 0);
    EXPECT_TRUE(Resolver->Asked().empty());
    EXPECT_TRUE(Devices->Requests().empty());
    // No worker exists at all, rather than one that started and found nothing to do.
    EXPECT_FALSE(Session->NameWorker());
}

// The two ways to have no work: names wanted but no host in use, and a host in use but names
// switched off.
INSTANTIATE_TEST_SUITE_P(NamePass, NamePassNothing,
                         testing::Values(TNothingCase{"NoHostInUse", {}, true},
                                         TNothingCase{"NamesOff", HostsOf({3}), false}),
                         RowName);

TEST_F(NamePass, HostsNeverProbedAreNotLookedUp) {
    std::atomic<int> attempt{0};
    TScanOptions options = Options(Stub(HostsOf({5, 6})));
    // The fifth attempt to start a worker fails and the others succeed, so host 5 is never probed
    // although the stub would answer for it.
    options.StartFailure = [&] { return ++attempt == 5; }; // host 5 has no worker
    const auto started = Start(std::move(options));
    // One failed worker must not fail the whole run.
    ASSERT_TRUE(started.Ok()) << started.Reason();
    ASSERT_TRUE(Reaches(C::Finished));
    // Host 5 was never found in use, so it is neither looked up nor given its address as a name.
    EXPECT_EQ(Resolver->Asked(), std::vector{Addr("10.9.8.6")});
    EXPECT_EQ(Names(), (TNames{{"10.9.8.6", "10.9.8.6"}}));
}

TEST_F(NamePass, PassStartsOnceAsTheProbeRunEnds) {
    TGate probe(false);
    auto stub = Stub(HostsOf({4}));
    // Each probe blocks here until the gate opens, which keeps the probe run from ending.
    stub->OnProbe = [&](std::uint32_t) { probe.Wait(); };
    // Holds the only lookup, so the name worker is still there to be seen when ProbeRunEnded
    // arrives.
    Resolver->Gate = Addr("10.9.8.4");
    ASSERT_TRUE(Start(Options(stub)).Ok());
    // All 254 host addresses of the block are being probed at this point, and none of the probes
    // can return.
    ASSERT_TRUE(WaitUntil([&] { return stub->Probed().size() == 254; }));
    DeliverPostedMessages();
    EXPECT_FALSE(Session->NameWorker()) << "started before the probe run ended";
    EXPECT_TRUE(Resolver->Asked().empty());
    probe.Open();
    ASSERT_TRUE(Reaches(C::ProbeRunEnded));
    // The worker must exist by the time the view hears of the probe run's end, not at some later
    // moment.
    EXPECT_TRUE(Session->NameWorker()) << "not started with the probe run's end";
    Resolver->Open();
    ASSERT_TRUE(Reaches(C::Finished));
    EXPECT_EQ(Names(), (TNames{{"10.9.8.4", "10.9.8.4"}}));
    EXPECT_EQ(View.Count(C::NamesEnded), 1);
    // One request and one lookup show that the pass did not start a second time.
    EXPECT_EQ(Devices->Requests().size(), 1u);
    EXPECT_EQ(Resolver->Asked(), std::vector{Addr("10.9.8.4")});
}

TEST_F(NamePass, HostileNamesArriveByteForByte) {
    const std::string longName(1025, 'a');
    // The bytes ff, fe and c0 never occur in valid UTF-8. In these literals a hex escape runs on
    // through further hex digits, so the character after each one must not be a digit or a letter
    // from a to f.
    const std::string invalid = "bad\xff\xfe\xc0name";
    // An escape sequence and a bell: the pass must hand them on unchanged, so whoever displays a
    // name has to deal with control characters.
    const std::string controls = "a\x1b[31m\x07z";
    Resolver->Names[Addr("10.9.8.1")] = longName;
    Resolver->Names[Addr("10.9.8.2")] = invalid;
    Resolver->Names[Addr("10.9.8.3")] = controls;
    ASSERT_TRUE(RunNaming(HostsOf({1, 2, 3})));
    EXPECT_EQ(Names(),
              (TNames{{"10.9.8.1", longName}, {"10.9.8.2", invalid}, {"10.9.8.3", controls}}));
    // The cells keep the raw bytes as well, so text read from them may not be valid UTF-8.
    EXPECT_EQ(Session->BlockRun(0).Cells.Text(2), "*2," + invalid);
}

} // namespace
