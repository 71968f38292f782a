// Where the history lives: links above it, files that are not files, folders it cannot write.
#include "scan/history/ScanHistory.h"

#include "tests/RowName.h"
#include "tests/ScratchDir.h"
#include "tests/Sync.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

namespace {

const std::string Home = "192.168.1.0/24 gw 00:11:22:33:44:55";
constexpr TMacAddress Printer{0x00, 0x22, 0x72, 0x01, 0x02, 0x03};

TRunRecord OneRun(THistoryTime time) {
    return {Home, time, {{17, Printer}}};
}

// Runs body in a child process, as nobody when asNobody and this is root; its exit status,
// or -1 when it had not ended within the bound (it is killed then). A child cannot hang the
// test, so a history that blocks on opening fails it.
int InChild(const std::function<int()>& body, bool asNobody = false) {
    const pid_t child = fork();
    if (child < 0)
        return -2;
    if (child == 0) {
        if (asNobody && geteuid() == 0 && (setgroups(0, nullptr) || setgid(65534) || setuid(65534)))
            _exit(100);
        std::fflush(stderr);
        _exit(body());
    }
    int status = 0;
    const bool ended = WaitUntil([&] { return waitpid(child, &status, WNOHANG) == child; },
                                 std::chrono::seconds(20));
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
}

// Opens the history at path and records one run: 0 when both work and the open warned of
// warningHas (of nothing when it is empty).
int OpenAndRecord(const std::string& path, const std::string& warningHas = "") {
    auto open = TScanHistory::Open(path);
    if (!open) {
        std::fprintf(stderr, "open: %s\n", open.Reason().c_str());
        return 1;
    }
    if (warningHas.empty() != open->Warning.empty() ||
        open->Warning.find(warningHas) == std::string::npos) {
        std::fprintf(stderr, "warning: '%s'\n", open->Warning.c_str());
        return 2;
    }
    if (const auto recorded = open->History->Record(OneRun(1000)); !recorded) {
        std::fprintf(stderr, "record: %s\n", recorded.Reason().c_str());
        return 3;
    }
    return 0;
}

int RunsIn(const std::string& path) {
    auto open = TScanHistory::Open(path);
    const auto memory = open ? open->History->Recall(Home) : TResult<TNetworkMemory>(open.Err());
    return memory ? memory->Runs : -1;
}

class HistoryPathTest : public ScratchDir {
protected:
    std::string Folder() const { return PathOf("state/lumvex"); }
    std::string Path() const { return Folder() + "/history.sqlite3"; }
    // The names in the history's folder that start with prefix.
    std::vector<std::string> Named(const std::string& prefix) const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(Folder()))
            if (entry.path().filename().string().starts_with(prefix))
                found.push_back(entry.path().string());
        return found;
    }
};

struct TLinkAbove {
    const char* Name;
    const char* Linked; // the folder that is a link, under the scratch folder
};

class LinkAboveTest : public HistoryPathTest, public testing::WithParamInterface<TLinkAbove> {};

// Regression: a link anywhere on the way to the history (a home or state folder elsewhere)
// disabled it; only the history's own names are refused as links.
TEST_P(LinkAboveTest, IsFollowed) {
    const std::string linked = PathOf(GetParam().Linked);
    std::filesystem::create_directories(std::filesystem::path(linked).parent_path());
    std::filesystem::create_directories(PathOf("elsewhere"));
    ASSERT_EQ(symlink(PathOf("elsewhere").c_str(), linked.c_str()), 0);

    EXPECT_EQ(OpenAndRecord(Path()), 0);
    EXPECT_EQ(OpenAndRecord(Path()), 0);
    EXPECT_EQ(RunsIn(Path()), 2) << "both runs in the same file";
    EXPECT_TRUE(Named("history.sqlite3.link").empty()) << "nothing was set aside";
}

INSTANTIATE_TEST_SUITE_P(Links, LinkAboveTest,
                         testing::Values(TLinkAbove{"StateFolder", "state"},
                                         TLinkAbove{"HistoryFolder", "state/lumvex"}),
                         RowName);

// The history under a linked home: home/state/lumvex.
TEST_F(HistoryPathTest, HistoryUnderALinkedHomeIsFollowed) {
    std::filesystem::create_directories(PathOf("real-home"));
    ASSERT_EQ(symlink(PathOf("real-home").c_str(), PathOf("home").c_str()), 0);
    const std::string path = PathOf("home/.local/state/lumvex/history.sqlite3");
    EXPECT_EQ(OpenAndRecord(path), 0);
    EXPECT_TRUE(std::filesystem::is_regular_file(
        std::filesystem::symlink_status(PathOf("real-home/.local/state/lumvex/history.sqlite3"))));
}

struct TOddFile {
    const char* Name;
    const char* Suffix; // the history's name that is not a regular file
    bool Folder;        // a folder there, else a named pipe
};

class OddFileTest : public HistoryPathTest, public testing::WithParamInterface<TOddFile> {};

// Regression: a named pipe at the history's names held every run on its first read, without
// a word. Anything there that is not a regular file is set aside as a damaged file is.
TEST_P(OddFileTest, IsSetAsideWithoutWaiting) {
    std::filesystem::create_directories(Folder());
    const std::string suffix = GetParam().Suffix;
    if (!suffix.empty()) { // beside a history of one run, closed
        ASSERT_EQ(OpenAndRecord(Path()), 0);
    }
    const std::string odd = Path() + suffix;
    ASSERT_EQ(GetParam().Folder ? mkdir(odd.c_str(), 0700) : mkfifo(odd.c_str(), 0600), 0);

    EXPECT_EQ(InChild([&] { return OpenAndRecord(Path(), odd + " is a"); }), 0)
        << "-1: the open waited on the pipe";
    EXPECT_FALSE(Named("history.sqlite3.special-").empty()) << "set aside";
    EXPECT_EQ(InChild([&] { return OpenAndRecord(Path()); }), 0)
        << "the new history opens without a warning";
    EXPECT_EQ(InChild([&] { return RunsIn(Path()); }), 2);
}

INSTANTIATE_TEST_SUITE_P(Files, OddFileTest,
                         testing::Values(TOddFile{"PipeAsTheFile", "", false},
                                         TOddFile{"PipeAsTheLog", "-wal", false},
                                         TOddFile{"PipeAsTheJournal", "-journal", false},
                                         TOddFile{"PipeAsTheIndex", "-shm", false},
                                         TOddFile{"FolderAsTheFile", "", true}),
                         RowName);

// Where the pipe cannot be set aside it is refused, at once: a read-only folder is read from
// and never written.
TEST_F(HistoryPathTest, PipeInAFolderThatCannotBeWrittenIsRefused) {
    std::filesystem::create_directories(Folder());
    ASSERT_EQ(mkfifo(Path().c_str(), 0644), 0);
    ASSERT_EQ(chmod(Folder().c_str(), 0555), 0);
    ASSERT_EQ(chmod(Dir.c_str(), 0755), 0); // so that nobody reaches it
    const int status = InChild(
        [&] {
            const auto open = TScanHistory::Open(Path());
            if (open)
                return 1;
            std::fprintf(stderr, "%s\n", open.Reason().c_str());
            return open.Reason().find(Path() + " is a named pipe") != std::string::npos ? 0 : 2;
        },
        true);
    chmod(Folder().c_str(), 0755);
    EXPECT_EQ(status, 0) << "-1: it waited on the pipe, 1: opened, 2: another reason";
}

// Below the history: SQLite itself opens no pipe, should one take the file's place after the
// history looked at it.
TEST_F(HistoryPathTest, SqliteOpensNoPipe) {
    ASSERT_EQ(mkfifo(PathOf("pipe").c_str(), 0600), 0);
    for (const int flags : {SQLITE_OPEN_READONLY, SQLITE_OPEN_READWRITE,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE}) {
        const int status = InChild([&] {
            TSqliteDb db;
            std::string error;
            if (db.Open(PathOf("pipe"), error, flags) != SQLITE_OK)
                return 0;
            return db.Exec("SELECT count(*) FROM sqlite_master", error) == SQLITE_OK ? 1 : 0;
        });
        EXPECT_EQ(status, 0) << "flags " << flags << ": -1 waited on the pipe, 1 read it";
    }
    TSqliteDb db; // and files are still opened
    std::string error;
    ASSERT_EQ(db.Open(PathOf("file"), error), SQLITE_OK) << error;
    EXPECT_EQ(db.Exec("CREATE TABLE t(x)", error), SQLITE_OK) << error;
}

struct TUnwritable {
    const char* Name;
    const char* Made; // the folder that exists, under the scratch folder, not writable
    bool History;     // with a history of one run in it
    // The reason the open fails with, or the write ends with; {} stands for the folder.
    const char* Expected;
};

class UnwritableTest : public HistoryPathTest, public testing::WithParamInterface<TUnwritable> {};

// Regression: a folder that cannot be written failed with "unable to open database file".
// Reading stays allowed where there is something to read; only a write says it cannot.
TEST_P(UnwritableTest, SaysWhereItCannotWrite) {
    const std::string made = PathOf(GetParam().Made);
    std::filesystem::create_directories(made);
    if (GetParam().History) {
        ASSERT_EQ(OpenAndRecord(Path()), 0);
        for (const auto& entry : std::filesystem::directory_iterator(made))
            chmod(entry.path().c_str(), 0644); // lent to nobody
    }
    ASSERT_EQ(chmod(made.c_str(), 0555), 0);
    ASSERT_EQ(chmod(Dir.c_str(), 0755), 0); // so that nobody reaches it
    std::string expected = GetParam().Expected;
    expected.replace(expected.find("{}"), 2, made);
    const int status = InChild(
        [&] {
            auto open = TScanHistory::Open(Path());
            if (!GetParam().History) {
                std::fprintf(stderr, "%s\n", open ? "opened" : open.Reason().c_str());
                return !open && open.Reason() == expected ? 0 : 1;
            }
            if (!open)
                return 2;
            const auto memory = open->History->Recall(Home);
            if (!memory || memory->Runs != 1)
                return 3;
            const auto recorded = open->History->Record(OneRun(2000));
            std::fprintf(stderr, "%s\n", recorded ? "recorded" : recorded.Reason().c_str());
            return !recorded && recorded.Reason().ends_with(expected) ? 0 : 4;
        },
        true);
    chmod(made.c_str(), 0755);
    EXPECT_EQ(status, 0) << "expected: " << expected
                         << " (1 open, 2 read open, 3 recall, 4 record)";
}

INSTANTIATE_TEST_SUITE_P(
    Folders, UnwritableTest,
    testing::Values(TUnwritable{"EmptyFolder", "state/lumvex", false,
                                "cannot write the history in {}: permission denied"},
                    TUnwritable{"NoFolderYet", "state", false,
                                "cannot write the history in {}: permission denied"},
                    TUnwritable{"FolderWithAHistory", "state/lumvex", true,
                                "permission denied in {}"}),
    RowName);

} // namespace
