/*
 * Defines the project-information pointer, null until start-up code sets it.
 */
#include "app/ProjectInc.h"

TqbPrjInfo* PrjInfo = nullptr;
