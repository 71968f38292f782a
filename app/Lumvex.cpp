#include "app/StartUp.h"
#include "platform/net/NetRawCapability.h"
#include "platform/system/Thread.h"

int main(int argc, char** argv) {
    NetRawCapability::DropEffective();
    TThread::ShareMallocArenas();
    return RunLumvex(DefaultStartUpSteps(argc, argv));
}
