#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

// A private scratch folder per test, removed with everything in it afterwards.
class ScratchDir : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/lumvex-test-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr); // mode 0700
        Dir = name;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(Dir, ignored);
    }

    std::string PathOf(const std::string& name) const { return Dir + "/" + name; }
    bool Exists(const std::string& name) const {
        // symlink_status does not follow links, so a link whose target is gone still counts as
        // existing.
        return std::filesystem::exists(std::filesystem::symlink_status(PathOf(name)));
    }
    std::string WriteFile(const std::string& name, const std::string& content) const {
        std::ofstream(PathOf(name), std::ios::binary) << content;
        return PathOf(name);
    }

    std::string Dir;
};

// The same folder as a member of a fixture that derives from another one; its owner calls
// SetUp and TearDown.
struct TScratchMember : ScratchDir {
    void TestBody() override {}
    using ScratchDir::PathOf;
    using ScratchDir::SetUp;
    using ScratchDir::TearDown;
    using ScratchDir::WriteFile;
};
