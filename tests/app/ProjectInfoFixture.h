#pragma once

#include "tests/PrivateRuntimeDir.h"
#include "tests/TestApp.h"

#include "app/ProjectInfo.h"
#include "app/VersionResource.h"
#include "platform/ui/Application.h"
#include "platform/ui/Shell.h"

#include <atomic>
#include <fstream>
#include <thread>

// A private runtime folder that also stands for the executable's folder, so that each test
// has its own Lumvex.ini, with the system's and the user's settings files in it too (Places),
// so that none of this machine's is read; and version 1.0.3.98, whatever the build says.
class ProjectInfoFixture : public PrivateRuntimeDir {
protected:
    void SetUp() override {
        PrivateRuntimeDir::SetUp();
        TestApp();
        TApplication::SetExeNameForTest(PathOf("lumvex"));
        Places.SystemFile = PathOf("etc/lumvex/Lumvex.ini");
        Places.ConfigHome = PathOf("config");
        Places.InstalledBinFolder = PathOf("usr/bin/");
        SetVersionResourceHook([] {
            return std::optional(TFixedFileInfo{0x00010000, 0x00030062});
        });
    }
    void TearDown() override {
        TApplication::SetExeNameForTest({});
        SetVersionResourceHook(nullptr);
        SetShellOpenHook(nullptr);
        Application.ShowMainForm = true;
        PrivateRuntimeDir::TearDown();
    }

    void WriteIni(const std::string& content) const {
        std::ofstream(PathOf("Lumvex.ini")) << content;
    }

    TSettingsPlaces Places;
};

// CheckInstance of a second instance, run off this thread while this one runs its loop, as
// another process would; its answer.
inline bool CheckInstanceWhileLooping(TqbPrj_Info& second) {
    std::atomic<bool> done = false;
    bool goOn = true;
    std::thread start([&] {
        goOn = second.CheckInstance();
        done = true;
    });
    EXPECT_TRUE(ProcessEventsUntil([&] { return done.load(); }));
    start.join();
    return goOn;
}
