#include "app/StartUp.h"

int main(int argc, char** argv) {
    return RunLumvex(DefaultStartUpSteps(argc, argv));
}
