/*
 * Looks vendors up in registry CSV files written to a scratch directory. The fixture writes three
 * files with nested prefixes, and the lookup tests build a TMacVendors from paths and ask it for
 * addresses that fall in one, several or none of the blocks.
 */
#include "scan/MacVendor.h"

#include "tests/ScratchDir.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

const char* const Header = "Registry,Assignment,Organization Name,Organization Address\n";

class MacVendorTest : public ScratchDir {
protected:
    void SetUp() override {
        ScratchDir::SetUp();
        // Assignments of 9, 7 and 6 hex digits are prefixes of 36, 28 and 24 bits. The first two
        // files hold longer prefixes inside 70B3D5, which is in the last; tests use Files[2] as
        // the 24-bit file.
        Files = {
            WriteFile("oui36.csv",
                      std::string(Header) +
                          "MA-S,70B3D5F2F,\"Teleplatforms, \"\"Polbina\"\"\",\"st., 3/1\"\n"),
            WriteFile("mam.csv",
                      std::string(Header) + "MA-M,70B3D57,Medium Block Ltd,Somewhere\r\n"),
            WriteFile("oui.csv", std::string(Header) +
                                     "MA-L,70B3D5,IEEE Registration Authority,\n"
                                     "MA-L,002272,\"Fuel Device, Corp.\",\"A, B\"\n"),
        };
    }

    std::vector<std::string> Files;
};

} // namespace

// Two commas in a row give an empty field rather than none, so later columns keep their positions.
TEST(SplitCsvRecord, QuotedFieldsKeepCommasAndDoubledQuotes) {
    const auto fields = SplitCsvRecord(R"(MA-L,002272,"Fuel, ""Device""",,tail)");
    ASSERT_EQ(fields.size(), 5u);
    EXPECT_EQ(fields[2], "Fuel, \"Device\"");
    EXPECT_EQ(fields[3], "");
    EXPECT_EQ(fields[4], "tail");
}

// 70:b3:d5:f2:f1:23 starts with 70B3D5F2F, so the 36-bit entry beats 70B3D5. 70:b3:d5:71 matches
// 70B3D57, and 70:b3:d5:00 is left with the 24-bit entry.
TEST_F(MacVendorTest, LongestAssignmentWins) {
    const TMacVendors vendors(Files);
    struct {
        const char* Row;
        TMacAddress Mac;
        const char* Vendor;
    } cases[] = {
        {"small block", {0x70, 0xb3, 0xd5, 0xf2, 0xf1, 0x23}, "Teleplatforms, \"Polbina\""},
        {"medium block", {0x70, 0xb3, 0xd5, 0x71, 0x00, 0x01}, "Medium Block Ltd"},
        {"large block only", {0x70, 0xb3, 0xd5, 0x00, 0x00, 0x01}, "IEEE Registration Authority"},
        {"quoted comma", {0x00, 0x22, 0x72, 0xaa, 0xbb, 0xcc}, "Fuel Device, Corp."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vendors.VendorOf(c.Mac).value_or("(none)"), c.Vendor) << c.Row;
}

TEST_F(MacVendorTest, UnregisteredAddressHasNoVendor) {
    const TMacVendors vendors(Files);
    EXPECT_FALSE(vendors.VendorOf({0x00, 0x22, 0x73, 0, 0, 1}));
}

TEST_F(MacVendorTest, LocallyAdministeredAddressNamesNoVendor) {
    // 72:b3:d5 is 70:b3:d5 with the local bit set: the registry's owner did not assign it.
    const TMacVendors vendors(Files);
    // With the bit cleared this address would match the 36-bit entry, and as it stands it matches
    // none; the expected answer is the fixed label instead.
    EXPECT_EQ(vendors.VendorOf({0x72, 0xb3, 0xd5, 0xf2, 0xf1, 0x23}), LocallyAdministeredVendor);
    EXPECT_EQ(vendors.VendorOf({0x02, 0, 0, 0, 0, 1}), LocallyAdministeredVendor);
}

TEST_F(MacVendorTest, MissingFilesGiveNoVendorAndNoError) {
    // An absent file is passed over, and the one after it still counts.
    const TMacVendors vendors({PathOf("absent.csv"), Files[2]});
    EXPECT_EQ(vendors.VendorOf({0x00, 0x22, 0x72, 1, 2, 3}), "Fuel Device, Corp.");
    const TMacVendors none({PathOf("absent.csv")});
    EXPECT_FALSE(none.VendorOf({0x00, 0x22, 0x72, 1, 2, 3}));
}

TEST_F(MacVendorTest, FirstLookupsFromManyThreadsAgree) {
    const TMacVendors vendors(Files);
    // Sized before the threads start: they hold references to the slots, and growth could move
    // them. No lookup precedes the threads, so first-use work inside vendors would run under
    // contention.
    std::vector<std::optional<std::string>> seen(8);
    std::vector<std::thread> threads;
    for (auto& slot : seen)
        threads.emplace_back([&] { slot = vendors.VendorOf({0x70, 0xb3, 0xd5, 0x71, 0, 9}); });
    for (auto& thread : threads)
        thread.join();
    for (const auto& vendor : seen)
        EXPECT_EQ(vendor.value_or("(none)"), "Medium Block Ltd");
}
