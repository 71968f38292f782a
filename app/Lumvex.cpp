#include "app/DesktopSession.h"
#include "app/StartUp.h"
#include "app/WindowCommandLine.h"
#include "platform/net/NetRawCapability.h"
#include "platform/system/Workers.h"

int main(int argc, char** argv) {
    NetRawCapability::DropEffective();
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
