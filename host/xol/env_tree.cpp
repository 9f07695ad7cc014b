/*
 * Sizes an object tree the accessory handed over, then climbs from an object to its parents to add
 * up its screen position.
 */
#include "host/xol/env_tree.h"

env_tree env_tree::of(xol_object* tree) {
  env_tree t;
  if (tree == nullptr || reinterpret_cast<uintptr_t>(tree) % alignof(xol_object) != 0) return t;
  for (int i = 0; i < env_tree_max; i++) {
    if (tree[i].flags & flag_last) {
      t.objects = tree;
      t.count = i + 1;
      return t;
    }
  }
  return t;
}

int env_tree::parent(int obj) const {
  if (!valid(obj)) return -1;
  int cur = obj;
  for (int steps = 0; steps <= count; steps++) {
    int n = objects[cur].next;
    if (!valid(n)) return -1;
    // The last child's next leads back to its parent, whose tail names that child; any other next
    // is a sibling.
    if (objects[n].tail == cur) return n;
    cur = n;
  }
  return -1;
}

bool env_tree::origin(int obj, int& x, int& y) const {
  x = y = 0;
  if (!valid(obj)) return false;
  int cur = obj;
  for (int steps = 0; steps <= count && cur >= 0; steps++) {
    x += objects[cur].x;
    y += objects[cur].y;
    cur = parent(cur);
  }
  return true;
}
