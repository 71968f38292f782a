#include "app/DesktopSession.h"
#include "app/StartUp.h"
#include "app/WindowCommandLine.h"
#include "platform/net/NetRawCapability.h"
#include "platform/system/Thread.h"

int main(int argc, char** argv) {
    // The window loads plugins, themes and input methods from places a user chooses: it holds
    // no capability, even started as root, and probes through the probe helper.
    NetRawCapability::DropPermitted();
    TThread::ShareMallocArenas();
    if (const std::optional<int> answered = AnswerCommandLine(argc, argv))
        return *answered;
    if (const std::optional<std::string> missing = MissingDesktopSession()) {
        ReportNoDesktopSession(*missing);
        return NoDesktopSessionStatus;
    }
    return RunLumvex(DefaultStartUpSteps(argc, argv));
}
