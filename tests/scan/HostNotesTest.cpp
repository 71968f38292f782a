/*
 * Checks what a finished run leaves behind: the key of its network, the record of its hosts in
 * use, and the notes made by comparing that record with what was remembered before. MakeRunRecord
 * builds a record from cells, probe results and name sources, and NoteHosts turns such a record
 * into notes for each host. Cells and records count hosts from 1, while the result, source and
 * note arrays count from 0, so host 3 is at index 2.
 */
#include "scan/HostNotes.h"
#include "scan/MacVendor.h"
#include "scan/ResultCells.h"

#include <gtest/gtest.h>

namespace {

constexpr TMacAddress Gateway{0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
constexpr TMacAddress Own{0x02, 0x00, 0x00, 0x00, 0x00, 0x09};

} // namespace

TEST(NetworkKey, GatewayMacThenInterfaceMac) {
    // 0xC0A80100 is 192.168.1.0. The gateway's MAC wins over the interface's, and without either
    // the key is the bare block.
    EXPECT_EQ(NetworkKey(TBlock24{0xC0A80100}, Gateway, Own),
              "192.168.1.0/24 gw 00:11:22:33:44:55");
    EXPECT_EQ(NetworkKey(TBlock24{0xC0A80100}, std::nullopt, Own),
              "192.168.1.0/24 if 02:00:00:00:00:09");
    EXPECT_EQ(NetworkKey(TBlock24{0xC0A80100}, std::nullopt, std::nullopt), "192.168.1.0/24");
}

TEST(MakeRunRecord, InUseHostsWithTheirMacsAndRealNames) {
    TResultCells cells;
    cells.SetProbeResult(3, 1);
    cells.AppendName(3, "printer01");
    cells.SetProbeResult(4, 1);
    cells.AppendName(4, "10.0.0.4"); // what the pass writes when no name was found
    // Result 2 keeps host 5 out of the record, which ends up with hosts 3 and 4 only.
    cells.SetProbeResult(5, 2);
    std::array<TProbeResult, HostCount> results{};
    results[2].Mac = Gateway;
    results[2].OtherMacs = {Own};

    TNameSources sources{};
    sources[2] = TNameSource::Mdns;
    sources[3] = TNameSource::Address;
    const TRunRecord run = MakeRunRecord("key", 77, TBlock24{0x0A000000}, cells, results, sources);
    EXPECT_EQ(run.Network, "key");
    EXPECT_EQ(run.Time, 77);
    ASSERT_EQ(run.InUse.size(), 2u);
    EXPECT_EQ(run.InUse[0].HostNo, 3);
    EXPECT_EQ(run.InUse[0].Mac, Gateway);
    EXPECT_EQ(run.InUse[0].OtherMacs, std::vector<TMacAddress>{Own});
    EXPECT_EQ(run.InUse[0].Name, "printer01");
    EXPECT_EQ(run.InUse[0].NameSource, "mdns");
    EXPECT_EQ(run.InUse[1].HostNo, 4);
    // A name that merely repeats the address is recorded as empty.
    EXPECT_EQ(run.InUse[1].Name, "");
}

TEST(NoteHosts, ConflictListsEveryMacAndGoneHostKeepsItsLastSeen) {
    TNetworkMemory before;
    before.LastRun = 1000;
    // Index 8 was in the last run but is not in the new record, so it must come out as gone and
    // keep time 1000.
    before.Hosts[8].InLastRun = true;
    before.Hosts[8].LastSeen = 1000;
    const TRunRecord run{"key", 2000, {{3, Gateway, {Own}}}};
    const TMacVendors noFiles({});
    const THostNotesTable notes = NoteHosts(run, &before, noFiles);

    EXPECT_TRUE(notes[2].InUse);
    EXPECT_EQ(notes[2].ConflictMacs, (std::vector<TMacAddress>{Gateway, Own}));
    EXPECT_EQ(notes[2].LastSeen, 2000);
    EXPECT_TRUE(notes[2].Change.New);
    EXPECT_FALSE(notes[8].InUse);
    EXPECT_TRUE(notes[8].Change.Gone);
    EXPECT_EQ(notes[8].LastSeen, 1000);
}

TEST(UsedRecently, FreeAndSeenWithinTheDays) {
    constexpr THistoryTime Day = 86400;
    THostNotes gone;
    gone.LastSeen = 0;
    // The limit is inclusive: 30 days after time 0 still counts, one second more does not.
    EXPECT_TRUE(UsedRecently(gone, 30 * Day, 30));
    EXPECT_FALSE(UsedRecently(gone, 30 * Day + 1, 30));
    THostNotes never;
    // Without a LastSeen there is nothing to measure from, so even time 0 gives false.
    EXPECT_FALSE(UsedRecently(never, 0, 30));
    THostNotes live = gone;
    live.InUse = true;
    EXPECT_FALSE(UsedRecently(live, 0, 30));
}
