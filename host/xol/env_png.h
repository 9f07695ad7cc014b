// The screen as a PNG image (snapshots of scripts, the expected images of tests).
#pragma once

#include <string>
#include <vector>

#include "host/xol/env_screen.h"

bool env_write_png(const env_screen& screen, const std::string& path);
// Part of the screen only.
bool env_write_png(const env_screen& screen, const env_rect& part, const std::string& path);

struct env_image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // 3 bytes a pixel, rows top first
};
bool env_write_png(const env_image& image, const std::string& path);
bool env_read_png(const std::string& path, env_image& out);
// The RGB pixels of part of the screen, as a PNG of it would hold them.
env_image env_screen_image(const env_screen& screen, const env_rect& part);
