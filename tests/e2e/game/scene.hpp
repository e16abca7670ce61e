// What the test game draws: a busy, coloured scene with name tags above it, light text in a dark outline.
#pragma once

#include "tests/e2e/game/game_options.hpp"

typedef struct _cairo cairo_t;

namespace tolvo::game {

// The same picture every time for the same options.
void draw_scene(cairo_t* cr, const GameOptions& options);

}  // namespace tolvo::game
