// Linear scaling of a picture that keeps its samples inside a rectangle of it: a chip of a sheet
// scaled this way never blends in the edge of its neighbour. The arithmetic is the one of SDL's
// own linear stretch (16.16 fixed-point steps, 7-bit weights), so where the samples stay inside
// the rectangle anyway the pixels are exactly the ones SDL gives for the whole picture.
#pragma once
#include <SDL.h>

namespace engine::draw {

// Writes `region` (in the pixels of the picture `from` scaled to out_w x out_h) into `to`, a
// 32-bit surface of the region's size, sampling `from` only inside `hold`. Both surfaces are
// 32 bits a pixel; every byte of a pixel is scaled alike.
void stretch_linear_held(const SDL_Surface* from, const SDL_Rect& hold, int out_w, int out_h, const SDL_Rect& region,
                         SDL_Surface* to);

}  // namespace engine::draw
