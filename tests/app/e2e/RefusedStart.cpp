#include "app/StartUp.h"
#include "platform/system/OsVersion.h"

// The program as it starts on a platform outside the NT family.
int main(int argc, char** argv) {
    SetPlatformIdForTest(VER_PLATFORM_WIN32_WINDOWS);
    return RunLumvex(DefaultStartUpSteps(argc, argv));
}
