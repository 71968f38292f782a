#include "scan/func.h"
