#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

// Gives a test its own $XDG_RUNTIME_DIR, so its named objects meet neither other tests nor a
// running program.
class PrivateRuntimeDir : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* old = std::getenv("XDG_RUNTIME_DIR"))
            FOld = old;
        char name[] = "/tmp/lumvex-test-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr); // mode 0700
        Dir = name;
        setenv("XDG_RUNTIME_DIR", name, 1);
    }
    void TearDown() override {
        if (FOld)
            setenv("XDG_RUNTIME_DIR", FOld->c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        std::error_code ignored;
        std::filesystem::remove_all(Dir, ignored);
    }

    std::string PathOf(const std::string& name) const { return Dir + "/" + name; }
    bool Exists(const std::string& name) const {
        return std::filesystem::exists(std::filesystem::symlink_status(PathOf(name)));
    }

    std::string Dir;

private:
    std::optional<std::string> FOld;
};
