#pragma once

#include "app/_ProjectInc.h"

// This program's project information; all of it is the generic class's.
class TqbPrjInfo : public TqbPrj_Info {};

// The one project-information object, from just after start-up until the program ends.
extern TqbPrjInfo* PrjInfo;
