#pragma once

#include "tests/ScratchDir.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

// Gives a test its own $XDG_RUNTIME_DIR and $XDG_CACHE_HOME, so its named objects meet neither
// other tests nor a running program, and nothing lands in the user's home.
class PrivateRuntimeDir : public ScratchDir {
protected:
    void SetUp() override {
        for (auto& [variable, old] : FOld)
            if (const char* value = std::getenv(variable))
                old = value;
        ScratchDir::SetUp();
        setenv("XDG_RUNTIME_DIR", Dir.c_str(), 1);
        char cache[] = "/tmp/lumvex-cache-XXXXXX";
        ASSERT_NE(mkdtemp(cache), nullptr);
        CacheDir = cache;
        setenv("XDG_CACHE_HOME", cache, 1);
    }
    void TearDown() override {
        for (const auto& [variable, old] : FOld)
            if (old)
                setenv(variable, old->c_str(), 1);
            else
                unsetenv(variable);
        std::error_code ignored;
        std::filesystem::remove_all(CacheDir, ignored);
        ScratchDir::TearDown();
    }

    std::string CacheDir;

private:
    std::pair<const char*, std::optional<std::string>> FOld[2] = {{"XDG_RUNTIME_DIR", {}},
                                                                  {"XDG_CACHE_HOME", {}}};
};
