// A file replaced at once: the new text, readable by everyone whatever the umask, no temporary
// left behind, and a folder that cannot hold it said.
#include "platform/system/AtomicFile.h"

#include "tests/ScratchDir.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

class AtomicFile : public ScratchDir {};

std::string Read(const std::string& path) {
    std::ostringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}

TEST_F(AtomicFile, ReplacesTheFileReadableByEveryone) {
    const std::string path = WriteFile("lumvex.prom", "old\n");
    const mode_t before = umask(077);
    const auto written = WriteFileAtomically(path, "new\n");
    umask(before);
    ASSERT_TRUE(written) << written.Reason();
    EXPECT_EQ(Read(path), "new\n");
    struct stat status {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0644u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(AtomicFile, AMissingFolderIsSaid) {
    const auto written = WriteFileAtomically(PathOf("none/lumvex.prom"), "x\n");
    ASSERT_FALSE(written);
    EXPECT_NE(written.Reason().find("none/lumvex.prom.tmp"), std::string::npos) << written.Reason();
}

} // namespace
