#pragma once

#include "main_window/BlockTiles.h"
#include "platform/draw/Canvas.h"

// Paints one tile of the overview over its whole rectangle: the cells' grey of an unknown host,
// filled from the left in the in-use orange by the share of its hosts in use and then in the
// free green by the share free, with the block's network ("10.77.3.0") on a first line and
// "in use / free" on a second, in black, clipped to the tile. The canvas's font gives the face.
void PaintBlockTile(TCanvas& canvas, const TRect& rect, const TBlockTile& tile);

// How many of width pixels the share count / HostCount takes, rounded, and at least one for a
// count above 0: a single host in use shows on a tile of the /16 map.
int ShareWidth(int width, int count);
