// The floor of the bench: the least any program must spend to show the game's pictures. A bare
// SDL2 program that loads the same PNG files with IMG_Load, makes textures of them and draws
// them with SDL_RenderCopy in a window of the game's kind (SDL's software renderer, as the game
// chooses it without a graphics device), writing the same frame trace as the game.
// It opens the files by path on purpose, past the engine's platform: it measures the bare
// libraries, so nothing of the engine may stand between them and the files.
//
//   floor [--size WxH] --show FILES [--show FILES]... [--frames N --src X,Y,W,H] [--idle SECONDS]
//
// Each --show (a comma-separated list) is a phase: its pictures are loaded, each is drawn once
// at its own size, and the frame is presented; a phase after the first is marked "tap".
// --frames then draws the part X,Y,W,H of the last phase's first picture over the whole window
// N times, presenting each; --idle waits for events that long without drawing anything.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "engine/backend/frame_trace.hpp"

namespace {

std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::stringstream in(s);
  std::string part;
  while (std::getline(in, part, sep))
    if (!part.empty()) out.push_back(part);
  return out;
}

int usage() {
  std::fprintf(stderr, "usage: floor [--size WxH] --show FILES... [--frames N --src X,Y,W,H] [--idle SECONDS]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int width = 1280, height = 720, frames = 0;
  double idle = 0;
  SDL_Rect src{0, 0, 0, 0};
  std::vector<std::vector<std::string>> phases;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--size") {
      if (std::sscanf(next().c_str(), "%dx%d", &width, &height) != 2) return usage();
    } else if (a == "--show") {
      phases.push_back(split(next(), ','));
    } else if (a == "--frames") {
      frames = std::atoi(next().c_str());
    } else if (a == "--src") {
      if (std::sscanf(next().c_str(), "%d,%d,%d,%d", &src.x, &src.y, &src.w, &src.h) != 4) return usage();
    } else if (a == "--idle") {
      idle = std::atof(next().c_str());
    } else {
      return usage();
    }
  }
  if (phases.empty()) return usage();

  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "floor: %s\n", SDL_GetError());
    return 2;
  }
  IMG_Init(IMG_INIT_PNG);
  SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, 0);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
  if (!renderer) {
    std::fprintf(stderr, "floor: %s\n", SDL_GetError());
    return 2;
  }
  std::vector<SDL_Texture*> textures;
  SDL_Texture* last_first = nullptr;
  for (std::size_t p = 0; p < phases.size(); ++p) {
    if (p > 0) engine::frame_trace::mark("tap");
    engine::frame_trace::frame_begins();
    SDL_RenderClear(renderer);
    bool first = true;
    for (const std::string& file : phases[p]) {
      engine::frame_trace::decoded(file);
      SDL_Surface* s = IMG_Load(file.c_str());
      if (!s) {
        std::fprintf(stderr, "floor: %s: %s\n", file.c_str(), IMG_GetError());
        continue;
      }
      SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, s);
      SDL_Rect d{0, 0, s->w, s->h};
      SDL_FreeSurface(s);
      if (!t) continue;
      SDL_RenderCopy(renderer, t, nullptr, &d);
      textures.push_back(t);
      if (first) last_first = t;
      first = false;
    }
    SDL_RenderPresent(renderer);
    engine::frame_trace::frame_ends(true, "phase" + std::to_string(p));
  }
  SDL_Rect all{0, 0, width, height};
  for (int f = 0; f < frames && last_first; ++f) {
    engine::frame_trace::frame_begins();
    SDL_PumpEvents();
    SDL_RenderCopy(renderer, last_first, src.w > 0 ? &src : nullptr, &all);
    SDL_RenderPresent(renderer);
    engine::frame_trace::frame_ends(true, "frames");
  }
  if (idle > 0) {
    Uint32 until = SDL_GetTicks() + static_cast<Uint32>(idle * 1000);
    SDL_Event e;
    while (!SDL_TICKS_PASSED(SDL_GetTicks(), until)) {
      if (SDL_WaitEventTimeout(&e, static_cast<int>(until - SDL_GetTicks())) && e.type == SDL_QUIT) break;
    }
  }
  for (SDL_Texture* t : textures) SDL_DestroyTexture(t);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
