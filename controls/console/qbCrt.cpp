#include "controls/console/qbCrt.h"
