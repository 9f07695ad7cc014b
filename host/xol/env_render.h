// Drawing and hit-testing object trees.
//
// How a look word shows: the box is filled with its pattern in its fill colour over white
// (pattern 0, hollow, is white), its frame lies inside the box for a negative thickness and
// around it for a positive one, and text is drawn in the text colour, over white in replace
// mode and over the fill otherwise. Buttons have a one-pixel frame inside, one more for an
// exit button and one more for the default button. Selected objects are inverted, disabled
// ones dimmed, shadowed ones get a shadow below and to the right twice their frame's width.
#pragma once

#include "host/xol/env_geometry.h"
#include "host/xol/env_screen.h"
#include "host/xol/env_tree.h"

constexpr int env_text_max = 128;

// Nothing below this is an address the accessory could hand over (the lowest page a process
// may map is far above it).
constexpr uintptr_t env_lowest_address = 0x10000;

// A text the accessory pointed to, or null when the spec holds no address (a small number or
// the -1 of "none").
const char* env_spec_text(far_addr spec);
const text_info* env_spec_info(far_addr spec);

// The object's rectangle on the screen; empty for an invalid object.
env_rect env_object_rect(const env_tree& tree, int obj);

// Draws start and its descendants down to depth levels, only inside clip.
void env_draw_tree(env_screen& screen, const env_tree& tree, int start, int depth,
                   const env_rect& clip);

// The last object, in drawing order, that holds the point: only objects whose parent holds it
// are looked at, down to depth levels below start. -1 when start itself does not hold it.
int env_find(const env_tree& tree, int start, int depth, int x, int y);
