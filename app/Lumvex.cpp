#include "app/DesktopSession.h"
#include "app/StartUp.h"
#include "app/WindowCommandLine.h"
#include "platform/net/NetRawCapability.h"
#include "platform/system/Workers.h"

int main(int argc, char** argv) {
    // The window loads plugins, themes and input methods from places a user chooses: it holds
    // no capability, even started as root, and probes through the probe helper.
    NetRawCapability::DropPermitted();
    TWorkers::ShareMallocArenas();
    if (const std::optional<int> answered = AnswerCommandLine(argc, argv))
        return *answered;
    if (const std::optional<std::string> missing = MissingDesktopSession()) {
        ReportNoDesktopSession(*missing);
        return NoDesktopSessionStatus;
    }
    const int status = RunLumvex(DefaultStartUpSteps(argc, argv));
    // The window is gone; what its runs cannot cut short (a history write) ends first.
    TWorkers::WaitForRetired(std::chrono::steady_clock::now() + EndOfMainWait);
    return status;
}
