#pragma once

#include "app/SettingsFiles.h"

#include <functional>
#include <memory>
#include <optional>

class QWidget;

// The steps of a start that touch the desktop, replaceable by tests.
struct TStartUpSteps {
    std::function<void()> InitializeApplication;
    std::function<std::unique_ptr<QWidget>()> CreateMainWindow;
    std::function<int()> RunMessageLoop;
    // Where the settings are read; none: this run's places.
    std::optional<TSettingsPlaces> SettingsPlaces;
};

// The real steps: the application object from the command line, the main window, Qt's loop.
TStartUpSteps DefaultStartUpSteps(int& argc, char** argv);

// The whole run of the program: platform test, project information, single instance, main
// window with its caption, message loop; the process exit code.
int RunLumvex(const TStartUpSteps& steps);

extern const char* const RefusalCaption;
extern const char* const RefusalText;
