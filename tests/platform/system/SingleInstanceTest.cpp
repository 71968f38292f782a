#include "tests/PrivateRuntimeDir.h"

#include "platform/system/SingleInstance.h"
#include "platform/system/UserRuntimeDir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

using TState = TNamedMutex::TState;

class SingleInstanceTest : public PrivateRuntimeDir {};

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
    EXPECT_EQ(TNamedMutex("Lumvex").State(), TState::Created);
}

TEST_F(SingleInstanceTest, MutexDiesWithItsProcess) {
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TNamedMutex held("Lumvex");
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
    EXPECT_FALSE(second.CompareExchange(1, 2));
    EXPECT_TRUE(second.CompareExchange(0xA1B2C3D4, 7));
    EXPECT_EQ(first.Read(), 7u);
    EXPECT_EQ(TSharedCell("OtherMap").Read(), 0u);
}

TEST_F(SingleInstanceTest, CellStoresLittleEndian) {
    TSharedCell cell("LumvexMap");
    cell.Write(0x01020304);
    std::ifstream file(PathOf("LumvexMap.map"), std::ios::binary);
    unsigned char bytes[4] = {};
    file.read(reinterpret_cast<char*>(bytes), 4);
    EXPECT_EQ(bytes[0], 0x04);
    EXPECT_EQ(bytes[3], 0x01);
}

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
        ASSERT_EQ(chmod(path.c_str(), 0600), 0);
        break;
    case TPlant::Symlink:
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
INSTANTIATE_TEST_SUITE_P(Plants, PlantedLockTest,
                         ::testing::Values(TPlant::OpenToOthers, TPlant::OtherOwner,
                                           TPlant::Symlink),
                         PlantName);

TEST_F(SingleInstanceTest, RuntimeDirMustBePrivate) {
    ASSERT_TRUE(UserRuntimeDir());
    EXPECT_EQ(*UserRuntimeDir(), Dir + "/");
    ASSERT_EQ(chmod(Dir.c_str(), 0755), 0);
    EXPECT_FALSE(UserRuntimeDir());
    EXPECT_EQ(TNamedMutex("Lumvex").State(), TState::Failed);
    EXPECT_FALSE(TSharedCell("LumvexMap").HasView());
    ASSERT_EQ(chmod(Dir.c_str(), 0700), 0);
    std::string link = Dir + "-link";
    ASSERT_EQ(symlink(Dir.c_str(), link.c_str()), 0);
    setenv("XDG_RUNTIME_DIR", link.c_str(), 1);
    EXPECT_FALSE(UserRuntimeDir());
    unlink(link.c_str());
}

TEST_F(SingleInstanceTest, ObjectNamesStayInTheFolder) {
    EXPECT_FALSE(UserObjectPath("../Lumvex", ".lock"));
    EXPECT_FALSE(UserObjectPath("", ".lock"));
    EXPECT_EQ(UserObjectPath("Lumvex", ".lock"), Dir + "/Lumvex.lock");
}
