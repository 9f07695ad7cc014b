/*
 * Turns a part of the screen into packed RGB bytes and moves such images to and from PNG files
 * through libpng's simplified API. The overloads of env_write_png that take a screen end in the
 * one that takes an env_image, so its size check covers them too.
 */
#include "host/xol/env_png.h"

#include <png.h>

#include <cstring>

env_image env_screen_image(const env_screen& screen, const env_rect& part) {
  env_rect r = env_intersect(part, screen.bounds());
  env_image img;
  // A part wholly off the screen gives an image of width 0, which env_write_png refuses, so no
  // file is written.
  if (r.empty()) return img;
  img.width = r.w;
  img.height = r.h;
  img.rgb.resize(static_cast<size_t>(r.w) * r.h * 3);
  const env_rgb* pal = screen.palette();
  size_t i = 0;
  for (int y = r.y; y < r.bottom(); y++) {
    for (int x = r.x; x < r.right(); x++) {
      const env_rgb& c = pal[screen.pixel(x, y) & 15];
      img.rgb[i++] = c.r;
      img.rgb[i++] = c.g;
      img.rgb[i++] = c.b;
    }
  }
  return img;
}

bool env_write_png(const env_screen& screen, const env_rect& part, const std::string& path) {
  return env_write_png(env_screen_image(screen, part), path);
}

bool env_write_png(const env_image& img, const std::string& path) {
  // libpng reads as many bytes as width and height call for, so the buffer must match: 10 by 4
  // pixels need exactly 120 bytes.
  if (img.width <= 0 || img.height <= 0 ||
      img.rgb.size() != static_cast<size_t>(img.width) * static_cast<size_t>(img.height) * 3) {
    return false;
  }
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(img.width);
  png.height = static_cast<png_uint_32>(img.height);
  png.format = PNG_FORMAT_RGB;
  int ok = png_image_write_to_file(&png, path.c_str(), 0, img.rgb.data(), 0, nullptr);
  png_image_free(&png);
  return ok != 0;
}

bool env_write_png(const env_screen& screen, const std::string& path) {
  return env_write_png(screen, screen.bounds(), path);
}

bool env_read_png(const std::string& path, env_image& out) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
  // Set only now, because beginning the read fills in the format of the file itself.
  png.format = PNG_FORMAT_RGB;
  out.width = static_cast<int>(png.width);
  out.height = static_cast<int>(png.height);
  out.rgb.assign(PNG_IMAGE_SIZE(png), 0);
  bool ok = png_image_finish_read(&png, nullptr, out.rgb.data(), 0, nullptr) != 0;
  png_image_free(&png);
  return ok;
}
