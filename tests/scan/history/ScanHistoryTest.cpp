/*
 * These tests drive TScanHistory against real SQLite files in a scratch folder: they record runs,
 * close and reopen the history, recall a network and compare the result with a later run. Where a
 * process has to end without closing the file, be killed, write at the same time as another or
 * read as another user, the test forks, and the child reports back through its exit status. Other
 * tests prepare the file by hand first: an older schema, damaged pages, a foreign database or a
 * symbolic link. A history has to be closed before its file is read or changed behind its back, as
 * its latest runs may still be in the log.
 */
#include "scan/history/ScanHistory.h"

#include "tests/RowName.h"
#include "tests/ScratchDir.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

// Both keys name the same address range and differ in the gateway's MAC alone, so a history that
// went by the range would mix the two networks.
const std::string Home = "192.168.1.0/24 gw 00:11:22:33:44:55";
const std::string Neighbours = "192.168.1.0/24 gw 66:77:88:99:aa:bb";
// MakeOlderFile spells Printer and Laptop out as text in its SQL, and Describe prints the last
// byte of a MAC, so a change to these bytes has to be made in those places too.
constexpr TMacAddress Printer{0x00, 0x22, 0x72, 0x01, 0x02, 0x03};
constexpr TMacAddress Laptop{0x3c, 0x22, 0xfb, 0x10, 0x20, 0x30};
constexpr TMacAddress Intruder{0x02, 0x42, 0xac, 0x11, 0x00, 0x02};

TRunRecord MakeRun(const std::string& network, THistoryTime time, std::vector<TRunHost> hosts) {
    return {network, time, std::move(hosts)};
}

// A file that cannot be opened reads as an empty string and not as a failure. Binary mode keeps
// the bytes as they are, which the comparisons of whole files rely on.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Two runs on Home: .17 in both, with its name, .20 in the first.
void RecordTwoRuns(TScanHistory& history) {
    // A failed ASSERT leaves this function but not its caller, so the test that called it goes on
    // with the failure already noted.
    ASSERT_TRUE(
        history.Record(MakeRun(Home, 1000, {{17, Printer, {}, "printer01", "dns"}, {20, Laptop}})));
    ASSERT_TRUE(history.Record(MakeRun(Home, 2000, {{17, Printer, {}, "printer01", "dns"}})));
}

void MakeHistory(const std::string& path) {
    // The history closes when open goes out of scope, so the file is complete on return and the
    // log is gone. LeaveLog is the counterpart that keeps the log.
    auto open = TScanHistory::Open(path);
    ASSERT_TRUE(open) << open.Reason();
    RecordTwoRuns(*open->History);
}

// As lumvex-scan leaves it: it ends without closing the history, so the runs are still in the
// log.
void LeaveLog(const std::string& path) {
    // The writer has to be a process of its own: a history opened here would be closed by its
    // destructor, and closing folds the log into the file.
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        auto open = TScanHistory::Open(path);
        if (open)
            RecordTwoRuns(*open->History);
        // _exit runs no destructors, and open is still in scope here, so the connection is dropped
        // without being closed.
        _exit(open ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Without this check a log that was folded in after all would go unnoticed, and the rows built
    // on LeaveLog would test an ordinary file.
    ASSERT_GT(std::filesystem::file_size(path + "-wal"), 0u);
}

// Everything Recall tells of a network, one line per address it knows.
std::string Describe(const TNetworkMemory& memory) {
    // A time that is missing is written as -1, so that "never seen" differs from any time the
    // tests record.
    std::ostringstream text;
    text << memory.Network << " runs " << memory.Runs << " last " << memory.LastRun.value_or(-1)
         << "\n";
    for (int n = 1; n <= HistoryHostCount; ++n) {
        // Host numbers start at one and the array at zero: .17 is Hosts[16] here and in the tests
        // below.
        const THostMemory& host = memory.Hosts[n - 1];
        // An address with no sighting is still listed if the last run had it in use: .18 in
        // CacheOnlyAnswerIsNoSighting reads "18 seen -1 now".
        if (!host.LastSeen && !host.InLastRun && host.Macs.empty() && host.Names.empty())
            continue;
        text << n << " seen " << host.LastSeen.value_or(-1) << (host.InLastRun ? " now" : "");
        // A MAC is cut to its last byte, followed by its first and last time and the run it was
        // last in. Printer, seen in run 1 at 1000, reads "mac 3 1000-1000@1". The cast makes the
        // byte print as a number and not as a character.
        for (const TSeenMac& mac : host.Macs)
            text << " mac " << int(mac.Mac[5]) << " " << mac.First << "-" << mac.Last << "@"
                 << mac.LastRun;
        for (const TSeenName& name : host.Names)
            text << " name " << name.Name << "/" << name.Source << " " << name.First << "-"
                 << name.Last;
        text << "\n";
    }
    return text.str();
}

// Gives the first column of the first row over a connection of its own, so it serves for a row
// count as well as for a root page or a page size. A query without a row fails the test.
std::int64_t CountOf(const std::string& path, const char* sql) {
    TSqliteDb db;
    std::string error;
    EXPECT_EQ(db.Open(path, error), SQLITE_OK) << error;
    // Declared after db and therefore destroyed before it: SQLite wants a statement finalized
    // before its connection is closed.
    TSqliteStatement query(db, sql);
    EXPECT_EQ(query.Step(), SQLITE_ROW) << db.Message();
    return query.Int(0);
}

// Path() stays the same throughout a test, so a second OpenHistory reads what the first one left
// on disk. The helpers turn a failed result into a test failure that carries its reason.
class ScanHistoryTest : public ScratchDir {
protected:
    // A warning fails the test just as an error does, so tests that expect a file to be set aside
    // call TScanHistory::Open themselves. On failure the result is null, which callers have to
    // check before they use it.
    std::unique_ptr<TScanHistory> OpenHistory(const THistoryOptions& options = {}) {
        auto open = TScanHistory::Open(Path(), options);
        EXPECT_TRUE(open) << open.Reason();
        if (!open)
            return nullptr;
        EXPECT_EQ(open->Warning, "");
        return std::move(open->History);
    }
    void Record(TScanHistory& history, const TRunRecord& run) {
        const auto recorded = history.Record(run);
        ASSERT_TRUE(recorded) << recorded.Reason();
    }
    TNetworkMemory Recall(TScanHistory& history, const std::string& network) {
        auto memory = history.Recall(network);
        EXPECT_TRUE(memory) << memory.Reason();
        // After a failure the test goes on with an empty memory, so its later checks must not
        // index into a list of MACs or names without checking its size or using at().
        return memory ? std::move(*memory) : TNetworkMemory{};
    }
    // Neither folder exists when a test starts: Open creates both. Tests that put a file there by
    // other means create the folders first.
    std::string Path() const { return PathOf("state/lumvex/history.sqlite3"); }
    // Files beside the history whose name starts with the history's and then kind (without
    // the log and journal set aside with them).
    std::vector<std::string> SetAside(const std::string& kind) const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(PathOf("state/lumvex"))) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("history.sqlite3." + kind + "-") && !name.ends_with("-wal") &&
                !name.ends_with("-journal"))
                found.push_back(entry.path().string());
        }
        return found;
    }
    // The names in the history's folder, with what each holds.
    std::map<std::string, std::string> Contents() const {
        // A directory is listed in no fixed order. The map sorts by name, so two snapshots can be
        // compared with ==, and a file added, removed or changed makes them differ.
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(PathOf("state/lumvex")))
            files[entry.path().filename().string()] = ReadAll(entry.path().string());
        return files;
    }
};

} // namespace

TEST_F(ScanHistoryTest, RoundTripKeepsMacsNamesAndTimes) {
    auto history = OpenHistory();
    ASSERT_TRUE(history);
    Record(*history, MakeRun(Home, 1000, {{17, Printer, {}, "printer01", "dns"}, {20, Laptop}}));
    // Intruder goes in as a further MAC heard for .17 beside Printer, which answered the run.
    Record(*history, MakeRun(Home, 2000, {{17, Printer, {Intruder}, "printer01", "dns"}}));
    // The latest run of all belongs to the other network and uses .20 as well. If the networks
    // were mixed, Home would show three runs, a last run of 3000 and a .20 seen at 3000.
    Record(*history, MakeRun(Neighbours, 3000, {{20, Intruder}}));

    history.reset();
    history = OpenHistory(); // from the file, not from a connection's cache
    const TNetworkMemory memory = Recall(*history, Home);
    EXPECT_EQ(memory.LastRun, 2000);
    EXPECT_EQ(memory.Runs, 2);
    const THostMemory& printer = memory.Hosts[16];
    EXPECT_TRUE(printer.InLastRun);
    EXPECT_EQ(printer.LastSeen, 2000);
    ASSERT_EQ(printer.Macs.size(), 2u);
    EXPECT_EQ(printer.Macs[0].Last, 2000);
    EXPECT_EQ(printer.Macs[1].Last, 2000);
    // Both MACs were last seen at 2000, so neither has to come first, and Printer's entry is
    // looked up instead of taken by its place.
    const auto printerMac = std::find_if(printer.Macs.begin(), printer.Macs.end(),
                                         [](const TSeenMac& m) { return m.Mac == Printer; });
    ASSERT_NE(printerMac, printer.Macs.end());
    EXPECT_EQ(printerMac->First, 1000);
    ASSERT_EQ(printer.Names.size(), 1u);
    EXPECT_EQ(printer.Names[0].Name, "printer01");
    EXPECT_EQ(printer.Names[0].Source, "dns");
    EXPECT_EQ(printer.Names[0].First, 1000);
    EXPECT_EQ(printer.Names[0].Last, 2000);

    const THostMemory& laptop = memory.Hosts[19];
    EXPECT_FALSE(laptop.InLastRun);
    EXPECT_EQ(laptop.LastSeen, 1000); // the other network's .20 is not this one's
    EXPECT_FALSE(memory.Hosts[0].LastSeen);

    EXPECT_EQ(*history->Networks(), (std::vector<std::string>{Home, Neighbours}));
    // A network that was never recorded is no error: Recall succeeds and gives a memory without a
    // last run.
    EXPECT_FALSE(Recall(*history, "10.0.0.0/24 if 00:00:00:00:00:01").LastRun);
}

// A kind is kept per MAC, whichever network it was heard on: a run that hears nothing of the
// device keeps the last one, and a file without the table reads as before.
TEST_F(ScanHistoryTest, KindsAreKeptPerMac) {
    auto history = OpenHistory();
    ASSERT_TRUE(history);
    Record(*history, MakeRun(Home, 1000, {{17, Printer}}));
    EXPECT_EQ(Recall(*history, Home).Hosts[16].Macs.at(0).Kind, "") << "no table yet";
    TRunHost printer{17, Printer};
    printer.Kind = "printer";
    printer.Evidence = "mDNS _ipp._tcp";
    Record(*history, MakeRun(Home, 2000, {printer, {20, Laptop}}));
    // This run carries no kind for Printer. If an empty kind were stored over the old one, the
    // checks for "printer" below would fail.
    Record(*history, MakeRun(Home, 3000, {{17, Printer}}));
    // Evidence is kept even when it leads to no kind. Laptop is heard as .5 on Neighbours, and the
    // evidence turns up at Home's .20, where the same MAC was seen, with the kind still empty.
    TRunHost elsewhere{5, Laptop};
    elsewhere.Evidence = "mDNS model=X";
    Record(*history, MakeRun(Neighbours, 4000, {elsewhere}));

    history.reset();
    history = OpenHistory();
    const TNetworkMemory memory = Recall(*history, Home);
    EXPECT_EQ(memory.Hosts[16].Macs.at(0).Kind, "printer");
    EXPECT_EQ(memory.Hosts[16].Macs.at(0).Evidence, "mDNS _ipp._tcp");
    EXPECT_EQ(memory.Hosts[19].Macs.at(0).Kind, "");
    EXPECT_EQ(memory.Hosts[19].Macs.at(0).Evidence, "mDNS model=X");
}

// The /24s of one wide run go in together: one commit, and each network gets its own run.
TEST_F(ScanHistoryTest, SeveralNetworksOfOneRunAreOneTransaction) {
    auto history = OpenHistory();
    ASSERT_TRUE(history);
    const std::vector<TRunRecord> runs{MakeRun(Home, 1000, {{17, Printer}}),
                                       MakeRun(Neighbours, 1000, {{20, Laptop}})};
    int commits = 0;
    // The hook runs before a commit, so the counter would reach 2 if the two networks were
    // committed one after the other.
    ASSERT_TRUE(history->Record(runs, {.BeforeCommit = [&] { ++commits; }}));
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(Recall(*history, Home).Hosts[16].LastSeen, 1000);
    EXPECT_FALSE(Recall(*history, Home).Hosts[19].LastSeen);
    EXPECT_EQ(Recall(*history, Neighbours).Hosts[19].LastSeen, 1000);
    EXPECT_EQ(Recall(*history, Neighbours).Runs, 1);
}

// Runs take less than a second: the previous MAC is the previous run's, not its second's.
TEST_F(ScanHistoryTest, TwoRunsInOneSecondKeepTheirOwnMacs) {
    auto history = OpenHistory();
    ASSERT_TRUE(history);
    Record(*history, MakeRun(Home, 1000, {{17, Printer}}));
    Record(*history, MakeRun(Home, 1001, {{17, Laptop}}));
    // Laptop in run 2 and Printer in run 3 now share the last time 1001, so time alone cannot tell
    // which came later. The run number can: 3 is after 2, which makes Printer the previous MAC.
    Record(*history, MakeRun(Home, 1001, {{17, Printer}}));
    const TNetworkMemory memory = Recall(*history, Home);
    const TRunHost printer{17, Printer};
    const TRunHost laptop{17, Laptop};
    EXPECT_FALSE(CompareWithHistory(memory, 17, &printer).MacChanged);
    EXPECT_TRUE(CompareWithHistory(memory, 17, &laptop).MacChanged);
    EXPECT_EQ(CompareWithHistory(memory, 17, &laptop).PreviousMac, Printer);
}

// A file as version 2 wrote it: .17 (the printer) in both runs, .20 (the laptop) in the first.
// Version 1 is the same without a run per MAC.
void MakeOlderFile(const std::string& path, int version) {
    // The tables are written out in SQL because a history opened here would write the present
    // schema. This text stands for files that already exist, so it must not follow later changes
    // to the schema.
    TSqliteDb db;
    std::string error;
    ASSERT_EQ(db.Open(path, error), SQLITE_OK) << error;
    // The rows hold the same two runs that RecordTwoRuns records, which lets the read-only test
    // expect the same answers from either file. The application id and the version are set as
    // well, and a file marked this way is expected to be taken over, not set aside as foreign.
    ASSERT_EQ(db.Exec(R"(
PRAGMA journal_mode=WAL;
CREATE TABLE networks(id INTEGER PRIMARY KEY, key TEXT NOT NULL UNIQUE);
CREATE TABLE runs(id INTEGER PRIMARY KEY, network INTEGER NOT NULL REFERENCES networks(id),
                  time INTEGER NOT NULL);
CREATE INDEX runs_by_network ON runs(network, time);
CREATE TABLE run_hosts(run INTEGER NOT NULL REFERENCES runs(id), host INTEGER NOT NULL,
                       PRIMARY KEY(run, host)) WITHOUT ROWID;
CREATE TABLE macs(network INTEGER NOT NULL, host INTEGER NOT NULL, mac TEXT NOT NULL,
                  first INTEGER NOT NULL, last INTEGER NOT NULL, last_run INTEGER,
                  PRIMARY KEY(network, host, mac)) WITHOUT ROWID;
CREATE TABLE names(network INTEGER NOT NULL, host INTEGER NOT NULL, name BLOB NOT NULL,
                   source TEXT NOT NULL, first INTEGER NOT NULL, last INTEGER NOT NULL,
                   PRIMARY KEY(network, host, name, source)) WITHOUT ROWID;
PRAGMA application_id = 1280136792;
PRAGMA user_version = 2;
INSERT INTO networks VALUES(1, '192.168.1.0/24 gw 00:11:22:33:44:55');
INSERT INTO runs VALUES(1, 1, 1000), (2, 1, 2000);
INSERT INTO run_hosts VALUES(1, 17), (1, 20), (2, 17);
INSERT INTO macs VALUES(1, 17, '00:22:72:01:02:03', 1000, 2000, 2),
                       (1, 20, '3c:22:fb:10:20:30', 1000, 1000, 1);
INSERT INTO names VALUES(1, 17, CAST('printer01' AS BLOB), 'dns', 1000, 2000);
)",
                      error),
              SQLITE_OK)
        << error;
    // Version 1 is made from the finished version 2 file by taking the column away and setting the
    // version back. Any other number leaves the file at version 2.
    if (version == 1) {
        ASSERT_EQ(db.Exec("ALTER TABLE macs DROP COLUMN last_run; PRAGMA user_version = 1", error),
                  SQLITE_OK)
            << error;
    }
}

struct TOlderFile {
    const char* Name;
    int Version;
};

// ScanHistoryTest already derives from gtest's Test class, so the parameter comes in through
// WithParamInterface. TestWithParam would bring in a second Test base.
class OlderHistoryFileTest : public ScanHistoryTest,
                             public testing::WithParamInterface<TOlderFile> {};

// Taken over, not set aside: every run and what the user saw of them is still there.
TEST_P(OlderHistoryFileTest, IsUpgradedWithItsRuns) {
    std::filesystem::create_directories(PathOf("state/lumvex"));
    MakeOlderFile(Path(), GetParam().Version);
    auto history = OpenHistory();
    ASSERT_TRUE(history);
    EXPECT_TRUE(SetAside("foreign").empty());
    TNetworkMemory memory = Recall(*history, Home);
    EXPECT_EQ(memory.Runs, 2);
    EXPECT_EQ(memory.LastRun, 2000);
    const THostMemory& printer = memory.Hosts[16];
    EXPECT_TRUE(printer.InLastRun);
    EXPECT_EQ(printer.LastSeen, 2000);
    ASSERT_EQ(printer.Macs.size(), 1u);
    EXPECT_EQ(printer.Macs[0].Mac, Printer);
    EXPECT_EQ(printer.Macs[0].First, 1000);
    EXPECT_EQ(printer.Macs[0].Last, 2000);
    ASSERT_EQ(printer.Names.size(), 1u);
    EXPECT_EQ(printer.Names[0].Name, "printer01");
    EXPECT_EQ(printer.Names[0].Last, 2000);
    EXPECT_FALSE(memory.Hosts[19].InLastRun);
    EXPECT_EQ(memory.Hosts[19].LastSeen, 1000);
    EXPECT_EQ(memory.Hosts[19].Macs.at(0).Mac, Laptop);

    const TRunHost printerNow{17, Printer};
    const TRunHost laptopNow{17, Laptop};
    // Version 1 has no run per MAC, yet after the upgrade the comparison has to find the same
    // previous MAC as it does for version 2.
    EXPECT_FALSE(CompareWithHistory(memory, 17, &printerNow).MacChanged);
    EXPECT_TRUE(CompareWithHistory(memory, 17, &laptopNow).MacChanged);
    // The new run has the same second as the last run in the file. Printer and Laptop then tie at
    // 2000, so the checks below pass only if the upgraded file also tells the runs apart by more
    // than their time.
    Record(*history, MakeRun(Home, 2000, {{17, Laptop}}));
    memory = Recall(*history, Home);
    EXPECT_EQ(memory.Runs, 3);
    EXPECT_TRUE(CompareWithHistory(memory, 17, &printerNow).MacChanged);
    EXPECT_FALSE(CompareWithHistory(memory, 17, &laptopNow).MacChanged);
    EXPECT_FALSE(memory.Hosts[19].InLastRun);
}

// gtest accepts letters, digits and underscores in the name of a parameterized test, so the rows
// here and in the later suites have names without spaces or hyphens.
INSTANTIATE_TEST_SUITE_P(Versions, OlderHistoryFileTest,
                         testing::Values(TOlderFile{"Version1", 1}, TOlderFile{"Version2", 2}),
                         RowName);

TEST_F(ScanHistoryTest, NamesAreKeptAsBytes) {
    auto history = OpenHistory();
    ASSERT_TRUE(history);
    // The length is given because the name contains a zero byte: taken as a C string it would end
    // after 8 of its 10 bytes. The byte 0xff is never valid in UTF-8, so a conversion to text
    // would change the name too.
    const std::string name("caf\xc3\xa9\xff,x\0y", 10);
    Record(*history, MakeRun(Home, 1000, {{5, Laptop, {}, name, "mdns"}}));
    EXPECT_EQ(Recall(*history, Home).Hosts[4].Names.at(0).Name, name);
}

TEST_F(ScanHistoryTest, TwoWritersAtOnceLoseNothing) {
    // The history is a temporary that closes at the end of this line. That matters before a fork,
    // as an SQLite connection must not be carried into a child process.
    ASSERT_TRUE(OpenHistory()); // both start from an existing file, as two windows would
    constexpr int RunsEach = 25;
    pid_t writers[2];
    // Both children are started before either is waited for, so their writes can overlap.
    for (int w = 0; w < 2; ++w) {
        writers[w] = fork();
        ASSERT_GE(writers[w], 0);
        if (writers[w] == 0) {
            auto open = TScanHistory::Open(Path());
            int failures = open ? 0 : 1;
            for (int i = 0; open && i < RunsEach; ++i) {
                // The writers use separate addresses, .1 to .25 and .101 to .125, so a lost run
                // shows up as an address without its time. The loop at the end reads them back at
                // index w * 100 + i.
                const int host = 1 + w * 100 + i;
                failures += !open->History->Record(MakeRun(Home, 1000 + i, {{host, Laptop}}));
            }
            // The status is the number of failed writes, at most 25, which fits in an exit code. A
            // child that returned from the test body instead would carry on with gtest's work in a
            // second process.
            _exit(failures);
        }
    }
    for (const pid_t writer : writers) {
        int status = 0;
        ASSERT_EQ(waitpid(writer, &status, 0), writer);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer failed";
    }
    auto history = OpenHistory();
    ASSERT_TRUE(history);
    const TNetworkMemory memory = Recall(*history, Home);
    EXPECT_EQ(memory.Runs, 2 * RunsEach);
    for (int w = 0; w < 2; ++w)
        for (int i = 0; i < RunsEach; ++i)
            EXPECT_EQ(memory.Hosts[w * 100 + i].LastSeen, 1000 + i)
                << "writer " << w << " run " << i;
}

TEST_F(ScanHistoryTest, KilledDuringTheWriteLeavesThePreviousRecord) {
    {
        // The first history closes at the end of this block, so no open connection is inherited by
        // the child.
        auto history = OpenHistory();
        ASSERT_TRUE(history);
        Record(*history, MakeRun(Home, 1000, {{17, Printer}}));
    }
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        auto open = TScanHistory::Open(Path());
        // SIGKILL cannot be caught, so the child gets no chance to roll back or close. Ignoring
        // the unfinished run is left to the next process that opens the file.
        if (open)
            (void)open->History->Record(MakeRun(Home, 2000, {{18, Laptop}}),
                                        {.BeforeCommit = [] { raise(SIGKILL); }});
        _exit(3); // not killed: the hook was never reached
    }
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

    auto history = OpenHistory();
    ASSERT_TRUE(history);
    const TNetworkMemory memory = Recall(*history, Home);
    EXPECT_EQ(memory.Runs, 1);
    EXPECT_EQ(memory.LastRun, 1000);
    EXPECT_TRUE(memory.Hosts[16].InLastRun);
    // .18 was in the run that never reached its commit, so no trace of it may be left.
    EXPECT_FALSE(memory.Hosts[17].LastSeen);
}

// Five days of a run every six hours: .17 all along, with a new MAC from the third day on;
// .20 with its name on the first day only; .30 in the latest run only.
std::vector<TRunRecord> FiveDays(THistoryTime start) {
    // Six hours are 21600 seconds, so the 20 runs make four a day for five days. The last one is
    // at start + 19 * 21600 = start + 410400.
    constexpr THistoryTime Quarter = 6 * 3600;
    std::vector<TRunRecord> runs;
    for (int i = 0; i < 20; ++i) {
        TRunRecord run = MakeRun(Home, start + i * Quarter, {});
        // Runs 0 to 9 show Printer and runs 10 to 19 Laptop. The change comes at start + 216000,
        // sixty hours in, which is the middle of the third day.
        run.InUse.push_back({17, i < 10 ? Printer : Laptop, {}, "printer01", "dns"});
        if (i < 4)
            run.InUse.push_back({20, Intruder, {}, "old-laptop", "mdns"});
        if (i == 19)
            run.InUse.push_back({30, Intruder});
        runs.push_back(std::move(run));
    }
    return runs;
}

// The file stays small: runs older than the days kept are dropped, and what they showed
// (times, MACs, names, the count of runs) is still recalled as if they were there.
TEST_F(ScanHistoryTest, OldRunsAreDroppedAndWhatTheyShowedStays) {
    constexpr THistoryTime Start = 1000000;
    std::map<int, std::string> recalled; // by the days kept
    // The first round keeps 400 days, so nothing of the five days is dropped and its text is the
    // reference. The second keeps one day and has to recall the same.
    for (const int days : {400, 1}) {
        const std::string path = PathOf("keep-" + std::to_string(days) + ".sqlite3");
        auto open = TScanHistory::Open(path, {.KeepDays = days});
        ASSERT_TRUE(open) << open.Reason();
        // The oldest run of all, and far outside the one day kept. It stays because it is the
        // latest of its network.
        Record(*open->History, MakeRun(Neighbours, Start, {{5, Intruder}}));
        for (const TRunRecord& run : FiveDays(Start))
            Record(*open->History, run);
        const TNetworkMemory home = Recall(*open->History, Home);
        recalled[days] = Describe(home) + Describe(Recall(*open->History, Neighbours));
        if (days == 400)
            continue;
        EXPECT_EQ(home.Runs, 20) << "counted, not the rows left";
        EXPECT_EQ(home.LastRun, Start + 19 * 6 * 3600);
        EXPECT_EQ(home.Hosts[19].LastSeen, Start + 3 * 6 * 3600);
        EXPECT_EQ(home.Hosts[19].Names.at(0).First, Start);
        ASSERT_EQ(home.Hosts[16].Macs.size(), 2u);
        // MACs come with the latest first: Laptop at index 0, Printer at 1. Printer's first time
        // is from a run that has been dropped by now.
        EXPECT_EQ(home.Hosts[16].Macs[1].First, Start);
        EXPECT_TRUE(home.Hosts[29].InLastRun);
        // The day is counted back from the latest run and not from the clock: 410400 - 86400 =
        // 324000 = 15 * 21600, so runs 15 to 19 remain, the one exactly a day old included. The
        // history is closed first because CountOf opens the file itself.
        open->History.reset();
        // The day before the latest run, and the other network's only (and latest) run.
        EXPECT_EQ(CountOf(path, "SELECT count(*) FROM runs"), 5 + 1);
    }
    // Describe prints the run each MAC was last in, so the numbers of the runs have to survive the
    // dropping as well.
    EXPECT_EQ(recalled[1], recalled[400]);
}

// An address only the neighbour cache still held is in use in that run, yet neither it nor its
// MAC was seen then.
TEST_F(ScanHistoryTest, CacheOnlyAnswerIsNoSighting) {
    auto history = OpenHistory();
    ASSERT_TRUE(history);
    Record(*history, MakeRun(Home, 1000, {{17, Printer}}));
    Record(*history, MakeRun(Home, 2000,
                             {{.HostNo = 17, .Mac = Printer, .CacheOnly = true},
                              {.HostNo = 18, .Mac = Laptop, .CacheOnly = true}}));
    const TNetworkMemory memory = Recall(*history, Home);
    // Run 2 marks both addresses as in use but moves no time: .17 stays at 1000 and its MAC at run
    // 1, while .18 gets neither a time nor a MAC.
    EXPECT_EQ(Describe(memory), Home + " runs 2 last 2000\n"
                                       "17 seen 1000 now mac 3 1000-1000@1\n"
                                       "18 seen -1 now\n");
    // A null pointer means that the address does not answer now. Gone depends on the address
    // having been in use in the last run, not on when it was last seen.
    EXPECT_TRUE(CompareWithHistory(memory, 17, nullptr).Gone) << "in use in the last run";
}

// What needs no write opens where nothing can be written: a folder that cannot be written is
// read only, even by the owner of files in it that could be, and not a byte in it changes.
TEST_F(ScanHistoryTest, ReadOnlyFolderIsReadAndNotWritten) {
    struct {
        const char* Row;
        void (*Make)(const std::string& path);
    } files[] = {
        {"this version", MakeHistory},
        {"with the log of a run that ended without closing it", LeaveLog},
        {"with that log but not its index",
         [](const std::string& path) {
             // SQLite builds a new index when it finds a log without one. The folder will not
             // allow that here, and the runs in the log still have to be recalled.
             LeaveLog(path);
             std::filesystem::remove(path + "-shm");
         }},
        {"with that log, both files read-only",
         [](const std::string& path) {
             LeaveLog(path);
             for (const char* suffix : {"", "-wal"})
                 chmod((path + suffix).c_str(), 0444);
         }},
        {"version 2, brought up to date in memory",
         [](const std::string& path) { MakeOlderFile(path, 2); }},
    };
    // Root writes anyway: it reads as nobody, and as nobody owning the files. Anyone else reads
    // as the owner of the files it made.
    const bool root = geteuid() == 0;
    const struct {
        const char* Row;
        bool Owner;
    } readers[] = {{"as another user", false}, {"as the files' owner", true}};
    for (const auto& reader : readers) {
        // Changing to another user takes root, so an ordinary user runs the owner's rows and skips
        // the others.
        if (!root && !reader.Owner)
            continue;
        for (const auto& c : files) {
            const std::string row = std::string(c.Row) + ", " + reader.Row;
            const std::string folder = PathOf("state/lumvex");
            // Each row starts from an empty folder, so that a log or index from the row before is
            // not taken for its own.
            std::filesystem::remove_all(PathOf("state"));
            std::filesystem::create_directories(folder);
            c.Make(Path());
            if (root && reader.Owner) {
                for (const auto& entry : std::filesystem::directory_iterator(folder))
                    ASSERT_EQ(chown(entry.path().c_str(), 65534, 65534), 0);
                ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
            } else {
                // The history is its owner's alone: lent to the other reader.
                for (const auto& entry : std::filesystem::directory_iterator(folder))
                    ASSERT_EQ(chmod(entry.path().c_str(), 0644), 0);
            }
            // Taken after the owners and modes are set and just before the folder is locked. An
            // index or temporary file left behind by the reader would show as a new name or as
            // different bytes.
            const auto before = Contents();
            ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
            ASSERT_EQ(chmod(Dir.c_str(), 0755), 0); // so that nobody reaches it
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                // The groups have to go before the user: once setuid has given up root, the
                // process may no longer change them. Status 10 keeps a failure here apart from the
                // history's own.
                if (root && (setgroups(0, nullptr) || setgid(65534) || setuid(65534)))
                    _exit(10);
                auto open = TScanHistory::Open(Path());
                if (!open) {
                    // A gtest failure noted in the child would never reach the parent, so the
                    // reason goes to stderr and the step that failed into the exit status.
                    std::fprintf(stderr, "%s\n", open.Reason().c_str());
                    _exit(1);
                }
                const auto memory = open->History->Recall(Home);
                // Each way of making the file holds the same two runs. For the rows with a log
                // this also shows that the log was read, since those runs were never folded into
                // the main file.
                if (!memory || memory->Runs != 2 || memory->Hosts[16].LastSeen != 2000 ||
                    !memory->Hosts[16].InLastRun)
                    _exit(2);
                const auto recorded = open->History->Record(MakeRun(Home, 3000, {{17, Printer}}));
                // _exit would skip the destructor, so the history is closed by hand: closing must
                // leave the folder unchanged too.
                open->History.reset();
                _exit(!recorded && recorded.Reason().find("cannot be written") != std::string::npos
                          ? 0
                          : 3);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            // The folder becomes writable again before anything is checked. Otherwise an ordinary
            // user could not empty it for the next row or when the test is over.
            chmod(folder.c_str(), 0755);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
                << row << ": status " << status << " (1 open, 2 recall, 3 record)";
            EXPECT_EQ(Contents(), before) << row;
        }
    }
}

struct TBadFile {
    const char* Name;
    const char* Kind; // the name it is set aside under
    void (*Make)(const std::string& path);
};

class BadHistoryFileTest : public ScanHistoryTest, public testing::WithParamInterface<TBadFile> {};

// The files beside the history that are not the history's, with what they hold.
std::map<std::string, std::string> Bystanders(const std::string& folder) {
    // The log, index, journal and files set aside all begin with the history's name and are left
    // out. The target that LinkOutside creates stays in, so a write that went through the link
    // shows as changed text.
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (!entry.path().filename().string().starts_with("history.sqlite3"))
            files[entry.path().string()] = ReadAll(entry.path().string());
    return files;
}

// A file outside the history that a link at name points to.
void LinkOutside(const std::string& name) {
    // The target lies in the same folder as the history, where Bystanders finds it. symlink fails
    // if the name is already taken, so the history has to be closed, and its log and index gone,
    // before they are replaced by links.
    const std::string target =
        (std::filesystem::path(name).parent_path() / "somebody-elses-file").string();
    std::ofstream(target) << "keep me";
    ASSERT_EQ(symlink(target.c_str(), name.c_str()), 0);
}

TEST_P(BadHistoryFileTest, IsSetAsideWithAWarning) {
    std::filesystem::create_directories(PathOf("state/lumvex"));
    GetParam().Make(Path());
    // Reading follows a link, so for LinkedFile this is the target's text. Read through the link
    // that was moved aside, it has to be the same again.
    const std::string before = ReadAll(Path());
    const auto bystanders = Bystanders(PathOf("state/lumvex"));

    auto open = TScanHistory::Open(Path());
    ASSERT_TRUE(open) << open.Reason();
    EXPECT_NE(open->Warning.find(GetParam().Kind), std::string::npos) << open->Warning;
    const auto aside = SetAside(GetParam().Kind);
    ASSERT_EQ(aside.size(), 1u) << "the file set aside";
    EXPECT_NE(open->Warning.find(aside[0]), std::string::npos) << open->Warning;
    EXPECT_EQ(ReadAll(aside[0]), before) << "the file set aside is kept as it was";
    EXPECT_EQ(Bystanders(PathOf("state/lumvex")), bystanders) << "written through a link";

    // A link that was left in place might be written through only when a run is recorded, so the
    // bystanders are compared once after opening and once more after this write.
    const auto recorded = open->History->Record(MakeRun(Home, 1000, {{17, Printer}}));
    ASSERT_TRUE(recorded) << recorded.Reason();
    open->History.reset();
    // OpenHistory expects no warning, so this also shows that the file set up in place of the bad
    // one is accepted the next time.
    EXPECT_EQ(Recall(*OpenHistory(), Home).Runs, 1) << "the new file works";
    EXPECT_EQ(Bystanders(PathOf("state/lumvex")), bystanders) << "written through a link";
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadHistoryFileTest,
    testing::Values(
        TBadFile{"Garbage", "damaged",
                 [](const std::string& path) {
                     std::ofstream(path) << std::string(4096, 'x') << "not a database";
                 }},
        TBadFile{"DamagedPage", "damaged",
                 [](const std::string& path) {
                     {
                         auto open = TScanHistory::Open(path);
                         ASSERT_TRUE(open) << open.Reason();
                         std::vector<TRunHost> hosts;
                         // The names alone come to 254 * 200 = 50800 bytes, so the file reaches
                         // well past byte 36864, where the overwriting below ends.
                         for (int n = 1; n <= 254; ++n)
                             hosts.push_back({n, Laptop, {}, std::string(200, 'n'), "dns"});
                         ASSERT_TRUE(open->History->Record(MakeRun(Home, 1000, hosts)));
                     } // closing folds the log back into the file
                     // Opening for both reading and writing keeps what the file holds, where
                     // writing alone would empty it. The first 4096 bytes stay intact, so the file
                     // still passes for a history and counts as damaged, not foreign.
                     std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
                     file.seekp(4096); // the pages after the header page
                     file << std::string(8 * 4096, '\x5a');
                 }},
        TBadFile{"OtherProgramsDatabase", "foreign",
                 [](const std::string& path) {
                     // A sound database, but one without the history's tables and marks. It is
                     // somebody's data, so it is expected aside under "foreign" with its content
                     // unchanged.
                     TSqliteDb db;
                     std::string error;
                     ASSERT_EQ(db.Open(path, error), SQLITE_OK) << error;
                     ASSERT_EQ(db.Exec("CREATE TABLE notes(text TEXT); INSERT INTO notes "
                                       "VALUES('keep me')",
                                       error),
                               SQLITE_OK)
                         << error;
                 }},
        // SQLite would write through a link at any of the history's names.
        TBadFile{"LinkedFile", "link", LinkOutside},
        TBadFile{"LinkedLog", "link",
                 [](const std::string& path) {
                     MakeHistory(path);
                     LinkOutside(path + "-wal");
                 }},
        TBadFile{"LinkedJournal", "link",
                 [](const std::string& path) {
                     MakeHistory(path);
                     LinkOutside(path + "-journal");
                 }},
        TBadFile{"LinkedIndex", "link",
                 [](const std::string& path) {
                     MakeHistory(path);
                     LinkOutside(path + "-shm");
                 }}),
    RowName);

// Recall and Record give different results, so each row wraps its call to return the bare success
// or failure, and one test body serves both.
struct TUse {
    const char* Name;
    TResult<void> (*Use)(TScanHistory& history);
};

class DamageInUseTest : public ScanHistoryTest, public testing::WithParamInterface<TUse> {};

// The check on opening reads only what every run reads; damage elsewhere is found when a run
// reaches it, confirmed, and then the file is set aside as on opening.
TEST_P(DamageInUseTest, SetsTheFileAside) {
    {
        auto history = OpenHistory();
        ASSERT_TRUE(history);
        for (int i = 0; i < 400; ++i) // the runs' rows take several pages
            Record(*history, MakeRun(Home, 1000 + i, {{17, Printer}}));
    }
    // The blocks above and inside CountOf have closed their connections by now, so the whole table
    // is in the main file and nobody holds its pages when the bytes are overwritten.
    const auto runsRoot = CountOf(Path(), "SELECT rootpage FROM sqlite_master WHERE name = 'runs'");
    const auto pageSize = CountOf(Path(), "PRAGMA page_size");
    {
        std::fstream file(Path(), std::ios::in | std::ios::out | std::ios::binary);
        // SQLite numbers its pages from 1, so with pages of 4096 bytes a root page of 4 starts at
        // 3 * 4096 = 12288.
        file.seekp((runsRoot - 1) * pageSize);
        file << std::string(pageSize, '\x5a');
    }
    auto open = TScanHistory::Open(Path());
    ASSERT_TRUE(open) << open.Reason();
    // The damaged page is not among those read on opening, so the history opens without a warning
    // and the damage is left for the call below to find.
    EXPECT_EQ(open->Warning, "");
    const auto used = GetParam().Use(*open->History);
    ASSERT_FALSE(used);
    EXPECT_NE(used.Reason().find("damaged"), std::string::npos) << used.Reason();
    const auto aside = SetAside("damaged");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_NE(used.Reason().find(aside[0]), std::string::npos) << used.Reason();
    // The object that met the damage does not move on to a new file: it stays closed and says so.
    // A caller has to open the history again to go on recording.
    const auto again = GetParam().Use(*open->History);
    EXPECT_NE(again.Reason().find("closed"), std::string::npos) << again.Reason();
    open->History.reset();
    EXPECT_FALSE(Recall(*OpenHistory(), Home).LastRun) << "a new file";
}

INSTANTIATE_TEST_SUITE_P(
    Uses, DamageInUseTest,
    testing::Values(TUse{"Recall",
                         [](TScanHistory& history) -> TResult<void> {
                             // The two returns have different types, so the lambda has to state
                             // its own. The memory is dropped and only the error is passed on.
                             if (auto memory = history.Recall(Home); !memory)
                                 return memory.Err();
                             return {};
                         }},
                    TUse{"Record",
                         [](TScanHistory& history) {
                             return history.Record(MakeRun(Home, 9000, {{17, Printer}}));
                         }}),
    RowName);

TEST(CompareWithHistory, FlagsAgainstThePreviousRun) {
    TNetworkMemory before;
    before.LastRun = 2000;
    // The fields are the MACs, the names, the last sighting and whether the last run had the
    // address in use. The two times of a MAC are its first and its last.
    before.Hosts[16] = {{{Printer, 1000, 2000}}, {}, 2000, true}; // .17 in the last run
    before.Hosts[19] = {{{Laptop, 1000, 1000}}, {}, 1000, false}; // .20 seen before that
    const TRunHost printer{17, Printer};
    const TRunHost printerNewCard{17, Laptop};
    const TRunHost laptop{20, Laptop};
    const TRunHost stranger{30, Intruder};

    // New and Gone are judged against the last run alone. That makes .20 new again although it was
    // seen at 1000, and LastSeen tells such a return from an address never seen before.
    struct {
        const char* Row;
        int Host;
        const TRunHost* Now;
        bool New, Gone, Changed;
        std::optional<THistoryTime> LastSeen;
    } cases[] = {
        {"still there", 17, &printer, false, false, false, 2000},
        {"another MAC", 17, &printerNewCard, false, false, true, 2000},
        {"gone", 17, nullptr, false, true, false, 2000},
        {"back after a gap", 20, &laptop, true, false, false, 1000},
        {"never seen", 30, &stranger, true, false, false, std::nullopt},
        {"still free", 31, nullptr, false, false, false, std::nullopt},
    };
    for (const auto& c : cases) {
        const THostChange change = CompareWithHistory(before, c.Host, c.Now);
        EXPECT_EQ(change.New, c.New) << c.Row;
        EXPECT_EQ(change.Gone, c.Gone) << c.Row;
        EXPECT_EQ(change.MacChanged, c.Changed) << c.Row;
        EXPECT_EQ(change.LastSeen, c.LastSeen) << c.Row;
    }
}

// Without a last run there is nothing to compare with. The same unknown address would be new if
// the network had a run, as "never seen" shows above; otherwise a first scan would flag every host
// it finds.
TEST(CompareWithHistory, FirstRunOfANetworkFlagsNothing) {
    const TRunHost host{17, Printer};
    const THostChange change = CompareWithHistory(TNetworkMemory{}, 17, &host);
    EXPECT_FALSE(change.New);
    EXPECT_FALSE(change.LastSeen);
}

TEST(IsoTime, UtcWithSeconds) {
    EXPECT_EQ(IsoTime(0), "1970-01-01T00:00:00Z");
    // The time is 20513 whole days and 50709 seconds, which is 14 h 5 min 9 s. The month, day,
    // minute and second are below ten and check the padding with zeros.
    EXPECT_EQ(IsoTime(1772373909), "2026-03-01T14:05:09Z");
}

// What a watch heard between runs: each address's last sighting and its MACs, no run, and the
// next run's comparison takes the MAC heard last as the one before.
TEST_F(ScanHistoryTest, SightingsBetweenRunsAddNoRun) {
    auto history = OpenHistory();
    ASSERT_TRUE(history);
    Record(*history, MakeRun(Home, 1000, {{17, Printer}}));
    const auto recorded =
        history->RecordSightings(Home, {{17, Laptop, 1500}, {18, Intruder, 1600}});
    ASSERT_TRUE(recorded) << recorded.Reason();
    const TNetworkMemory memory = Recall(*history, Home);
    EXPECT_EQ(memory.Runs, 1);
    // The sighting moves .17's last time from 1000 to 1500 and puts Laptop ahead of Printer, while
    // the address still counts as in use in the run at 1000.
    EXPECT_EQ(memory.Hosts[16].LastSeen, 1500);
    ASSERT_EQ(memory.Hosts[16].Macs.size(), 2u);
    EXPECT_EQ(memory.Hosts[16].Macs[0].Mac, Laptop);
    EXPECT_TRUE(memory.Hosts[16].InLastRun);
    EXPECT_FALSE(memory.Hosts[17].InLastRun) << "a sighting is not a run's finding";
    EXPECT_EQ(memory.Hosts[17].LastSeen, 1600);
    const TRunHost now{.HostNo = 17, .Mac = Laptop};
    EXPECT_FALSE(CompareWithHistory(memory, 17, &now).MacChanged);
}

// The MACs and names of a network are its user's, even under a umask that gives all away.
TEST_F(ScanHistoryTest, NewHistoryIsTheUsersAlone) {
    // The umask belongs to the whole process, so the old one is put back right after opening,
    // before a failed assertion could leave the test with it changed.
    const mode_t oldMask = umask(0);
    auto history = OpenHistory();
    umask(oldMask);
    ASSERT_TRUE(history);
    RecordTwoRuns(*history);
    const auto modeOf = [](const std::string& path) {
        // lstat looks at the name itself and does not follow a link. The mask drops the file type
        // and keeps the permission bits along with the set-id and sticky bits.
        struct stat status {};
        EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
        return status.st_mode & 07777;
    };
    EXPECT_EQ(modeOf(PathOf("state")), 0700u);
    EXPECT_EQ(modeOf(PathOf("state/lumvex")), 0700u);
    // The history is still open here, and it has to be: the log and its index go away when it is
    // closed.
    for (const char* suffix : {"", "-wal", "-shm"})
        EXPECT_EQ(modeOf(Path() + suffix), 0600u) << suffix;
}

// A scan during a flood of forged ARP hears dozens of MACs for an address: the latest few are
// kept, the MAC that answered the run and the one known longest among them; the rest are
// counted with their times. Sightings are held to the same bound.
TEST_F(ScanHistoryTest, MacsBeyondTheBoundAreFolded) {
    auto history = OpenHistory();
    ASSERT_TRUE(history);
    Record(*history, MakeRun(Home, 1000, {{17, Printer}}));
    // The number fills the last two bytes, so the MACs made from 0 to 59 are all different, and
    // none equals Printer or Laptop.
    const auto forged = [](int i) {
        return TMacAddress{
            0x02, 0x66, 0, 0, static_cast<std::uint8_t>(i >> 8), static_cast<std::uint8_t>(i)};
    };
    TRunHost flooded{17, Laptop};
    for (int i = 0; i < 40; ++i)
        flooded.OtherMacs.push_back(forged(i));
    // Printer is the last of the 42 MACs heard in this run, so cutting the list off after its
    // first entries would lose it.
    flooded.OtherMacs.push_back(Printer);
    Record(*history, MakeRun(Home, 2000, {flooded}));
    std::vector<TSighting> sightings;
    for (int i = 40; i < 60; ++i)
        sightings.push_back({18, forged(i), 2500});
    const auto recorded = history->RecordSightings(Home, sightings);
    ASSERT_TRUE(recorded) << recorded.Reason();

    const TNetworkMemory memory = Recall(*history, Home);
    const THostMemory& host = memory.Hosts[16];
    ASSERT_EQ(host.Macs.size(), static_cast<std::size_t>(HistoryMacsPerHost));
    const auto has = [&](const TMacAddress& mac) {
        return std::any_of(host.Macs.begin(), host.Macs.end(),
                           [&](const TSeenMac& seen) { return seen.Mac == mac; });
    };
    EXPECT_TRUE(has(Laptop)) << "the MAC that answered the run";
    EXPECT_TRUE(has(Printer)) << "the MAC known since the first run";
    // The run brings Laptop, 40 forged MACs and Printer, 42 in all, and those above the bound are
    // folded. Both folded times are 2000 because Printer, the one MAC dating from 1000, was kept.
    EXPECT_EQ(host.Folded.Count, 42 - HistoryMacsPerHost);
    EXPECT_EQ(host.Folded.First, 2000);
    EXPECT_EQ(host.Folded.Last, 2000);
    EXPECT_EQ(memory.Hosts[17].Macs.size(), static_cast<std::size_t>(HistoryMacsPerHost));
    // The 20 sightings of .18 are all different MACs and come without a run, yet they are folded
    // in the same way.
    EXPECT_EQ(memory.Hosts[17].Folded.Count, 20 - HistoryMacsPerHost);
    EXPECT_EQ(memory.Hosts[17].Folded.Last, 2500);
}

namespace {

using TIPv6Heard = std::vector<std::pair<TMacAddress, std::string>>;

} // namespace

TEST_F(ScanHistoryTest, IPv6AddressesAreKeptPerMacWithTheirTimes) {
    auto history = OpenHistory();
    ASSERT_TRUE(history);
    // No network is passed in: an address belongs to the MAC it was heard from. One MAC can have
    // several, and one heard again keeps its first time and gets a new last one.
    ASSERT_TRUE(history->RecordIPv6(
        TIPv6Heard{{Printer, "fe80::1"}, {Printer, "fd77::1"}, {Laptop, "fe80::2"}}, 1000));
    ASSERT_TRUE(history->RecordIPv6(TIPv6Heard{{Printer, "fd77::1"}, {Printer, "fd77::9"}}, 2000));
    const auto seen = history->RecallIPv6();
    ASSERT_TRUE(seen) << seen.Reason();
    // The order is checked as well: Printer's addresses before Laptop's, and among Printer's the
    // two first heard at 1000 before the one from 2000. The address heard twice, fd77::1, has a
    // single entry from 1000 to 2000.
    EXPECT_EQ(*seen, (std::vector<TSeenIPv6>{{Printer, "fd77::1", 1000, 2000},
                                             {Printer, "fe80::1", 1000, 1000},
                                             {Printer, "fd77::9", 2000, 2000},
                                             {Laptop, "fe80::2", 1000, 1000}}));
}

// A version 4 file written before the IPv6 table existed opens, reads as holding no address,
// and takes them.
TEST_F(ScanHistoryTest, AFileWithoutTheIPv6TableGetsIt) {
    MakeHistory(Path());
    {
        TSqliteDb db;
        std::string error;
        ASSERT_EQ(db.Open(Path(), error), SQLITE_OK) << error;
        // Dropping the table from a new file gives the older layout with its version number
        // unchanged, so the version cannot be what tells Open that the table is missing. The
        // connection closes with this block, before the history is opened.
        ASSERT_EQ(db.Exec("DROP TABLE ipv6_addresses", error), SQLITE_OK) << error;
    }
    auto history = OpenHistory();
    ASSERT_TRUE(history);
    EXPECT_EQ(Recall(*history, Home).Runs, 2);
    ASSERT_TRUE(history->RecordIPv6(TIPv6Heard{{Laptop, "fe80::2"}}, 3000));
    const auto seen = history->RecallIPv6();
    ASSERT_TRUE(seen) << seen.Reason();
    EXPECT_EQ(seen->size(), 1u);
}
