#pragma once

#include "platform/draw/Canvas.h"

class QRegion;

// The pixels of the bitmap that are not of the key colour, as a region in its coordinates.
QRegion RegionWithoutColor(const TBitmap& bitmap, TColor key);
