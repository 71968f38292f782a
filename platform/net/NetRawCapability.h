#pragma once

#include <string>

// CAP_NET_RAW stays permitted but not effective: it is raised only while a packet socket
// opens, so nothing else the process does (the commands it starts included) runs with it.
// Capabilities belong to a thread, so raising it affects the calling thread only.
namespace NetRawCapability {
// True when this process may raise CAP_NET_RAW; otherwise errorText says why.
bool Permitted(std::string& errorText);
// True when CAP_NET_RAW is in this process's ambient set (as a service manager grants it):
// a program it starts then holds it too.
bool Ambient();
// Takes it out of the effective set. Called first thing in main, so every later thread
// starts without it.
void DropEffective();
// Gives it up for good: out of the calling thread's permitted, effective and inheritable sets,
// which, called before any other thread exists, are the whole process's. False when it is
// still permitted after.
bool DropPermitted();
} // namespace NetRawCapability

// CAP_NET_RAW effective in the calling thread for this object's life, dropped after. Without
// the capability permitted this changes nothing, and the privileged call fails as it would.
class TNetRawRaised {
public:
    TNetRawRaised();
    ~TNetRawRaised();
    TNetRawRaised(const TNetRawRaised&) = delete;
    TNetRawRaised& operator=(const TNetRawRaised&) = delete;
};
