#pragma once

#include "tests/ScratchDir.h"

#include <cstdlib>
#include <optional>
#include <string>

// Gives a test its own $XDG_RUNTIME_DIR, so its named objects meet neither other tests nor a
// running program.
class PrivateRuntimeDir : public ScratchDir {
protected:
    void SetUp() override {
        if (const char* old = std::getenv("XDG_RUNTIME_DIR"))
            FOld = old;
        ScratchDir::SetUp();
        setenv("XDG_RUNTIME_DIR", Dir.c_str(), 1);
    }
    void TearDown() override {
        if (FOld)
            setenv("XDG_RUNTIME_DIR", FOld->c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        ScratchDir::TearDown();
    }

private:
    std::optional<std::string> FOld;
};
