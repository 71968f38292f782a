#include "scan/func.h"

#include "platform/OsVersion.h"

bool IsWindowsNT() {
    TOSVersionInfo info;
    GetVersionEx(info); // the family is filled in even when the version numbers are not
    return info.dwPlatformId == VER_PLATFORM_WIN32_NT;
}
