/*
 * Checks the named mutex and the shared four-byte cell that programs of one user find by name,
 * both kept as files in a private folder. The mutex is a .lock file whose lock ends with its
 * owner, and the cell is a .map file. The folder is the one XDG_RUNTIME_DIR names if it is
 * private, else lumvex in the user's cache folder. The planted cases put a file or folder with one
 * of several defects in place first and expect the objects to refuse it, report failure and give a
 * reason.
 */
#include "tests/PrivateRuntimeDir.h"
#include "tests/RowName.h"

#include "platform/system/SingleInstance.h"
#include "platform/system/UserRuntimeDir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

using TState = TNamedMutex::TState;

class SingleInstanceTest : public PrivateRuntimeDir {};

// While first is alive, a second object of the same name is told so instead of waiting. Another
// name has a lock of its own.
TEST_F(SingleInstanceTest, FirstMutexOfANameIsCreatedLaterOnesFindItTaken) {
    TNamedMutex first("Lumvex");
    EXPECT_EQ(first.State(), TState::Created);
    TNamedMutex second("Lumvex");
    EXPECT_EQ(second.State(), TState::AlreadyExists);
    TNamedMutex other("Other");
    EXPECT_EQ(other.State(), TState::Created);
}

TEST_F(SingleInstanceTest, MutexIsFreeAgainWhenItsOwnerGoes) {
    { TNamedMutex first("Lumvex"); }
    // This temporary holds the name only until the end of the statement.
    EXPECT_EQ(TNamedMutex("Lumvex").State(), TState::Created);
}

// The child takes the mutex and reports over one pipe, then blocks on the other until told to end.
// That keeps it alive and holding the lock while the parent looks.
TEST_F(SingleInstanceTest, MutexDiesWithItsProcess) {
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TNamedMutex held("Lumvex");
        // The child cannot use the test's assertions to report, so it sends 'c' for a created
        // mutex and 'x' for anything else.
        char byte = held.State() == TState::Created ? 'c' : 'x';
        (void)!write(ready[1], &byte, 1);
        (void)!read(release[0], &byte, 1);
        _exit(0); // no destructor runs: only the process's end frees the lock
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    EXPECT_EQ(byte, 'c');
    EXPECT_EQ(TNamedMutex("Lumvex").State(), TState::AlreadyExists);
    (void)!write(release[1], &byte, 1);
    int status = 0;
    // The lock is free only once the child has ended, so the next check must come after this wait.
    waitpid(child, &status, 0);
    EXPECT_EQ(TNamedMutex("Lumvex").State(), TState::Created);
    for (int fd : {ready[0], ready[1], release[0], release[1]})
        close(fd);
}

TEST_F(SingleInstanceTest, NewCellHoldsZeroAndIsSharedByName) {
    TSharedCell first("LumvexMap");
    ASSERT_TRUE(first.HasView());
    EXPECT_EQ(first.Read(), 0u);
    first.Write(0xA1B2C3D4);
    TSharedCell second("LumvexMap");
    ASSERT_TRUE(second.HasView());
    EXPECT_EQ(second.Read(), 0xA1B2C3D4u);
    // The cell holds 0xA1B2C3D4, not 1, so nothing is exchanged. The next call names the right old
    // value and stores 7, which the other object then reads.
    EXPECT_FALSE(second.CompareExchange(1, 2));
    EXPECT_TRUE(second.CompareExchange(0xA1B2C3D4, 7));
    EXPECT_EQ(first.Read(), 7u);
    EXPECT_EQ(TSharedCell("OtherMap").Read(), 0u);
}

// The byte order in the file is fixed: 0x01020304 is stored as 04 03 02 01, lowest byte first.
TEST_F(SingleInstanceTest, CellStoresLittleEndian) {
    TSharedCell cell("LumvexMap");
    cell.Write(0x01020304);
    std::ifstream file(PathOf("LumvexMap.map"), std::ios::binary);
    unsigned char bytes[4] = {};
    file.read(reinterpret_cast<char*>(bytes), 4);
    EXPECT_EQ(bytes[0], 0x04);
    EXPECT_EQ(bytes[3], 0x01);
}

// The same user may cut the cell's file short or grow it while a program holds the cell open:
// the program reads 0 and writes nothing from then on, and never dies of it.
struct TResize {
    const char* Name;
    off_t Size;
};

class ResizedCellTest : public PrivateRuntimeDir, public ::testing::WithParamInterface<TResize> {};

TEST_P(ResizedCellTest, CellResizedUnderAnOpenCellReadsZeroAndTakesNoWrites) {
    TSharedCell cell("LumvexMap");
    ASSERT_TRUE(cell.HasView());
    cell.Write(0x11223344);
    // Growing the file to 4096 bytes leaves its first four bytes as they were, so the 0 read next
    // comes from the changed size and not from the content.
    ASSERT_EQ(truncate(PathOf("LumvexMap.map").c_str(), GetParam().Size), 0);
    EXPECT_EQ(cell.Read(), 0u);
    cell.Write(7);
    EXPECT_FALSE(cell.CompareExchange(0x11223344, 0));
    // Read gives 0 here, yet an exchange that expects 0 fails as well: that 0 means no value, not
    // a stored zero.
    EXPECT_FALSE(cell.CompareExchange(0, 9));
    // The size is still the one truncate set, so the dropped writes have not stretched the file
    // back to four bytes.
    EXPECT_EQ(std::filesystem::file_size(PathOf("LumvexMap.map")), GetParam().Size);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ResizedCellTest,
                         ::testing::Values(TResize{"CutToNothing", 0}, TResize{"CutToTwoBytes", 2},
                                           TResize{"GrownToAPage", 4096}),
                         RowName);

// Objects that are not plainly this user's own are never used.
enum class TPlant { WrongSize, OpenToOthers, OtherOwner, Symlink };

std::string PlantName(const ::testing::TestParamInfo<TPlant>& info) {
    switch (info.param) {
    case TPlant::WrongSize:
        return "WrongSize";
    case TPlant::OpenToOthers:
        return "OpenToOthers";
    case TPlant::OtherOwner:
        return "OtherOwner";
    case TPlant::Symlink:
        return "Symlink";
    }
    return "Unknown";
}

class PlantedCellTest : public PrivateRuntimeDir, public ::testing::WithParamInterface<TPlant> {};

TEST_P(PlantedCellTest, CellRefusesAPlantedFile) {
    std::string path = PathOf("LumvexMap.map");
    std::string target = PathOf("target");
    {
        // The stream is a temporary and closes at the end of the statement, so the content is on
        // disk before the mode changes and the cell opens the file. A cell takes four bytes;
        // WrongSize writes eight.
        std::ofstream(GetParam() == TPlant::Symlink ? target : path)
            << (GetParam() == TPlant::WrongSize ? "12345678" : "1234");
    }
    switch (GetParam()) {
    case TPlant::WrongSize:
        break;
    case TPlant::OpenToOthers:
        ASSERT_EQ(chmod(path.c_str(), 0666), 0);
        break;
    case TPlant::OtherOwner:
        if (geteuid() != 0)
            GTEST_SKIP() << "giving a file away needs root";
        ASSERT_EQ(chown(path.c_str(), geteuid() + 1, getegid()), 0);
        // The mode is made private so that the foreign owner is what remains to object to.
        ASSERT_EQ(chmod(path.c_str(), 0600), 0);
        break;
    case TPlant::Symlink:
        // The target has the right size, owner and mode, which leaves the link itself as the
        // reason to refuse.
        ASSERT_EQ(chmod(target.c_str(), 0600), 0);
        ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
        break;
    }
    TSharedCell cell("LumvexMap");
    EXPECT_FALSE(cell.HasView());
    EXPECT_EQ(cell.Read(), 0u);
    cell.Write(5); // dropped
    EXPECT_FALSE(cell.CompareExchange(0, 5));
}

// Reuses the fixture and its parameter type. Tests belong to the suite named in TEST_P, so the
// cell test does not run again under this name.
class PlantedLockTest : public PlantedCellTest {};

TEST_P(PlantedLockTest, MutexRefusesAPlantedFile) {
    std::string path = PathOf("Lumvex.lock");
    std::string target = PathOf("target");
    { std::ofstream(GetParam() == TPlant::Symlink ? target : path) << ""; }
    if (GetParam() == TPlant::OtherOwner && geteuid() != 0)
        GTEST_SKIP() << "giving a file away needs root";
    if (GetParam() == TPlant::OpenToOthers) {
        ASSERT_EQ(chmod(path.c_str(), 0666), 0);
    } else if (GetParam() == TPlant::OtherOwner) {
        ASSERT_EQ(chown(path.c_str(), geteuid() + 1, getegid()), 0);
    } else {
        ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
    }
    EXPECT_EQ(TNamedMutex("Lumvex").State(), TState::Failed);
}

INSTANTIATE_TEST_SUITE_P(Plants, PlantedCellTest,
                         ::testing::Values(TPlant::WrongSize, TPlant::OpenToOthers,
                                           TPlant::OtherOwner, TPlant::Symlink),
                         PlantName);
// WrongSize is left out because the test has no branch for it. It would land in the symlink
// branch, where symlink fails as the path already exists.
INSTANTIATE_TEST_SUITE_P(Plants, PlantedLockTest,
                         ::testing::Values(TPlant::OpenToOthers, TPlant::OtherOwner,
                                           TPlant::Symlink),
                         PlantName);

// The folder is judged anew at each call, so a change of mode or of the variable shows at once,
// without a restart.
TEST_F(SingleInstanceTest, RuntimeDirThatIsNotPrivateGivesWayToTheCacheFolder) {
    ASSERT_TRUE(UserRuntimeDir());
    EXPECT_EQ(*UserRuntimeDir(), Dir + "/");
    ASSERT_EQ(chmod(Dir.c_str(), 0755), 0);
    EXPECT_EQ(UserRuntimeDir(), CacheDir + "/lumvex/");
    ASSERT_EQ(chmod(Dir.c_str(), 0700), 0);
    // The folder is private again by now, so what is turned down here is reaching it through a
    // link.
    std::string link = Dir + "-link";
    ASSERT_EQ(symlink(Dir.c_str(), link.c_str()), 0);
    setenv("XDG_RUNTIME_DIR", link.c_str(), 1);
    EXPECT_EQ(UserRuntimeDir(), CacheDir + "/lumvex/");
    // The link lies beside Dir and not inside it, so it is removed separately.
    unlink(link.c_str());
}

// A folder in /tmp could be made first by any local user; the fallback lies in the user's own
// cache folder instead, made private.
TEST_F(SingleInstanceTest, WithoutRuntimeDirTheObjectsLiveInThePrivateCacheFolder) {
    unsetenv("XDG_RUNTIME_DIR");
    const std::string dir = CacheDir + "/lumvex";
    EXPECT_EQ(UserRuntimeDir(), dir + "/");
    // lstat does not follow links, so a link to a folder would fail the directory check below.
    struct stat info {};
    ASSERT_EQ(lstat(dir.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, geteuid());
    EXPECT_EQ(TNamedMutex("Lumvex").State(), TState::Created);
    // The mutex of the line above is already gone; its file is expected to stay behind. A free
    // name is therefore one without a lock, not one without a file.
    EXPECT_TRUE(std::filesystem::exists(dir + "/Lumvex.lock"));
}

// Here the cache folder itself is missing, so two levels have to be made: the parent must come out
// as 0700 too, not just the lumvex folder in it.
TEST_F(SingleInstanceTest, MissingCacheFolderIsMadePrivate) {
    unsetenv("XDG_RUNTIME_DIR");
    const std::string cache = CacheDir + "/new";
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    EXPECT_EQ(UserRuntimeDir(), cache + "/lumvex/");
    struct stat info {};
    ASSERT_EQ(stat(cache.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

// A fallback folder that is not plainly this user's own is not used, and the objects say why.
enum class TBadFolder { OpenToOthers, OtherOwner, Symlink, PlainFile };

struct TBadFolderCase {
    const char* Name;
    TBadFolder Kind;
    // A piece of the expected error text, looked up anywhere in the message.
    const char* Why;
};

class UntrustedFallbackTest : public PrivateRuntimeDir,
                              public ::testing::WithParamInterface<TBadFolderCase> {};

TEST_P(UntrustedFallbackTest, ObjectsRefuseItAndSayWhy) {
    unsetenv("XDG_RUNTIME_DIR");
    const std::string dir = CacheDir + "/lumvex";
    switch (GetParam().Kind) {
    case TBadFolder::OpenToOthers:
        ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
        // mkdir's mode is cut by the umask, while chmod sets it exactly, so the message can be
        // held to "mode 755".
        ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
        break;
    case TBadFolder::OtherOwner:
        if (geteuid() != 0)
            GTEST_SKIP() << "giving a folder away needs root";
        ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
        ASSERT_EQ(chown(dir.c_str(), geteuid() + 1, getegid()), 0);
        break;
    case TBadFolder::Symlink:
        // The link leads to a folder that would pass by itself, yet the error still has to say
        // "not a directory": the link is judged, not its target.
        ASSERT_EQ(symlink(Dir.c_str(), dir.c_str()), 0);
        break;
    case TBadFolder::PlainFile:
        std::ofstream(dir) << "";
        break;
    }
    EXPECT_FALSE(UserRuntimeDir());
    TNamedMutex mutex("Lumvex");
    EXPECT_EQ(mutex.State(), TState::Failed);
    EXPECT_NE(mutex.Error().find(dir), std::string::npos) << mutex.Error();
    EXPECT_NE(mutex.Error().find(GetParam().Why), std::string::npos) << mutex.Error();
    TSharedCell cell("LumvexMap");
    EXPECT_FALSE(cell.HasView());
    // The reason lies in the folder and not in either object, so both give the same text.
    EXPECT_EQ(cell.Error(), mutex.Error());
}

INSTANTIATE_TEST_SUITE_P(
    Folders, UntrustedFallbackTest,
    ::testing::Values(TBadFolderCase{"OpenToOthers", TBadFolder::OpenToOthers, "mode 755"},
                      TBadFolderCase{"OtherOwner", TBadFolder::OtherOwner, "belongs to user"},
                      TBadFolderCase{"Symlink", TBadFolder::Symlink, "not a directory"},
                      TBadFolderCase{"PlainFile", TBadFolder::PlainFile, "not a directory"}),
    RowName);

// The folder is in order here, so the error has to be about the file.
TEST_F(SingleInstanceTest, PlantedLockSaysWhy) {
    std::ofstream(PathOf("Lumvex.lock")) << "";
    ASSERT_EQ(chmod(PathOf("Lumvex.lock").c_str(), 0666), 0);
    TNamedMutex mutex("Lumvex");
    EXPECT_EQ(mutex.State(), TState::Failed);
    EXPECT_NE(mutex.Error().find("not a private file"), std::string::npos) << mutex.Error();
}

// A name that climbs out of the folder or is empty gives no path at all, rather than a corrected
// one.
TEST_F(SingleInstanceTest, ObjectNamesStayInTheFolder) {
    EXPECT_FALSE(UserObjectPath("../Lumvex", ".lock"));
    EXPECT_FALSE(UserObjectPath("", ".lock"));
    EXPECT_EQ(UserObjectPath("Lumvex", ".lock"), Dir + "/Lumvex.lock");
}
