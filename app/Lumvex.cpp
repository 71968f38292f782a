#include "app/StartUp.h"
#include "platform/net/NetRawCapability.h"

int main(int argc, char** argv) {
    NetRawCapability::DropEffective();
    return RunLumvex(DefaultStartUpSteps(argc, argv));
}
