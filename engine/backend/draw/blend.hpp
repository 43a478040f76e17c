// Blending straight into a 32-bit surface, in exactly SDL's own arithmetic (the same bytes as its
// software renderer's blended fill and its blit of a faded or tinted picture with alpha), written
// so that the compiler can run it on many pixels at once. SDL does these a pixel at a time:
// a dimmed full screen cost 3-4 ms and a faded card 4-5 ms a frame here.
#pragma once
#include <SDL.h>

#include <cstdint>

namespace engine::draw::blend {

// Whether the surface is one these functions draw on: 32 bits a pixel, red, green and blue at
// bits 16, 8 and 0, and alpha at 24 or none (SDL's ARGB8888 and RGB888, a window's usual
// formats).
bool supports(const SDL_PixelFormat* format);

// SDL_BLENDMODE_BLEND fill of `rect` (already inside the surface) with colour (r, g, b, a).
void fill(SDL_Surface* dst, const SDL_Rect& rect, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);

// SDL_BLENDMODE_BLEND copy of w x h pixels of ARGB8888 `src` (rows `src_pitch` bytes apart) to
// (x, y) of the surface, already inside it, with colour modulation (mr, mg, mb) and alpha
// modulation ma.
void copy(const std::uint32_t* src, int src_pitch, int w, int h, SDL_Surface* dst, int x, int y, std::uint8_t mr,
          std::uint8_t mg, std::uint8_t mb, std::uint8_t ma);

}  // namespace engine::draw::blend
