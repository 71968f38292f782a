#pragma once

#include "scan/WakeDevice.h"

// Wakes the device (WakeDevice) and prints the address, the MAC and the seconds it took; the
// exit status: 0 awake, 1 no answer or nothing could be sent.
int RunWake(const TWakeCommand& command);
