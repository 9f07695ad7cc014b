// Walking an object tree the accessory handed over, safely.
//
// A tree is read only up to its object with the last-object flag, and only through links that
// stay within it: a tree without that flag in its first env_tree_max objects, or a link out of
// range, is simply not followed. Every walk is bounded, so a tree whose links form a loop
// ends the walk instead of hanging it.
#pragma once

#include <cstdint>

#include "platform/abi/records.h"

constexpr int env_tree_max = 256;

struct env_tree {
  xol_object* objects = nullptr;
  int count = 0;  // 0: not a tree we can read

  // Counts the objects of a tree up to its last-object flag.
  static env_tree of(xol_object* tree);
  bool valid(int obj) const { return objects != nullptr && obj >= 0 && obj < count; }
  xol_object& at(int obj) const { return objects[obj]; }

  // The object whose children include obj, -1 for the root or a broken chain.
  int parent(int obj) const;
  // Screen position of obj's top-left corner: its x, y plus those of all its ancestors.
  bool origin(int obj, int& x, int& y) const;

  // Visits start and its descendants down to depth levels (0: start alone) in drawing order:
  // an object before its children, children from head along next. visit(obj, x, y) gets the
  // object's screen position and returns whether to go into its children.
  template <typename Visit>
  void walk(int start, int depth, Visit&& visit) const {
    int x = 0, y = 0;
    if (!origin(start, x, y)) return;
    int budget = 4 * count + 4;
    walk_from(start, x, y, depth, budget, visit);
  }

 private:
  template <typename Visit>
  void walk_from(int obj, int x, int y, int depth, int& budget, Visit& visit) const {
    if (--budget < 0) return;
    if (!visit(obj, x, y) || depth <= 0) return;
    int child = objects[obj].head;
    for (int steps = 0; valid(child) && child != obj && steps < count; steps++) {
      const xol_object& c = objects[child];
      walk_from(child, x + c.x, y + c.y, depth - 1, budget, visit);
      if (budget < 0) return;
      child = c.next;
    }
  }
};
