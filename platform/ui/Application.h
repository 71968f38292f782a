#pragma once

#include <QSize>

#include <memory>
#include <optional>
#include <string>

class QApplication;
class QWidget;
class TDestroyedWindowWatch;

// The program as a whole: its title, its executable, and the GUI application object, which
// exists only from Initialize on so that a start that ends early never opens the display.
class TApplication {
public:
    TApplication();
    ~TApplication();

    // The name the desktop shows for the application; may be set before Initialize.
    void SetTitle(const std::string& title);
    std::string Title() const;

    // Full path of the running executable.
    std::string ExeName() const;

    // Makes the GUI application object, or adopts one that already exists. With a window size
    // (window pixels), a screen on which a window of that size would not fit at its own device
    // pixel ratio is given the largest that fits (see FittingRatio): the object is made once
    // more with those ratios.
    void Initialize(int& argc, char** argv, std::optional<QSize> fitWindow = std::nullopt);
    bool Initialized() const { return FInitialized; }
    // Destroys the application object made by Initialize; every window must be gone by then.
    void Finalize();
    // Runs the message loop until the last window has closed; its exit code.
    int Run();

    // Whether the start-up shows the main window before the message loop runs.
    bool ShowMainForm = true;

    // Test seam: the executable path to report; empty restores the real one.
    static void SetExeNameForTest(std::string exeName);

private:
    std::unique_ptr<QApplication> FOwnApp;
    std::unique_ptr<TDestroyedWindowWatch> FWatch;
    bool FInitialized = false;
};

extern TApplication Application;

// Brings a shown window to the front and gives it the focus; a hidden window stays hidden.
void SetForegroundWindow(QWidget& window);

class QApplication;
// The Qt application of a GUI start. Without a UTF-8 locale (LANG=C, a fresh login) Xlib
// would hand window titles to older window managers as UTF-8 bytes labelled Latin-1, so the
// character type is switched to C.UTF-8 first.
std::unique_ptr<QApplication> NewGuiApplication(int& argc, char** argv);
