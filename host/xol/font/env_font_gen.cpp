// Build tool: turns a PSF console font (version 1 or 2, with its Unicode table) into a C++
// table of 256 glyphs of 8x16 pixels in code page 437 order.
//
//   env_font_gen FONT.psf OUT.cpp
//
// The font's own glyph order is not trusted: each code page 437 character is looked up by its
// Unicode value in the font's table, so any console font with such a table will do.
#include <cstdint>
#include <cstdio>
#include <map>
#include <vector>

namespace {

// clang-format off
// Unicode values of code page 437, 0x00 to 0xFF (0x00 shows as a blank).
const uint16_t cp437[256] = {
  0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
  0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
  0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
  0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
  0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
  0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
  0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
  0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
  0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
  0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
  0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
  0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
  0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
  0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
  0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
  0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};
// clang-format on

struct psf_font {
  uint32_t glyphs = 0, bytes_per_glyph = 0, width = 0, height = 0;
  std::vector<uint8_t> bitmaps;
  std::map<uint32_t, uint32_t> by_unicode;
};

uint32_t le32(const std::vector<uint8_t>& d, size_t at) {
  return d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (static_cast<uint32_t>(d[at + 3]) << 24);
}

// One UTF-8 sequence from d at i, or 0xFFFFFFFF for the PSF2 separators 0xFE and 0xFF.
uint32_t utf8_next(const std::vector<uint8_t>& d, size_t& i) {
  uint8_t b = d[i++];
  if (b == 0xFF || b == 0xFE) return 0xFFFFFF00u | b;
  int more = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
  uint32_t u = more == 0 ? b : b & (0x3F >> more);
  while (more-- > 0 && i < d.size()) u = (u << 6) | (d[i++] & 0x3F);
  return u;
}

bool parse(const std::vector<uint8_t>& d, psf_font& f) {
  size_t table = 0;
  bool psf2 = false;
  if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
    f.glyphs = (d[2] & 1) ? 512 : 256;
    f.width = 8;
    f.height = f.bytes_per_glyph = d[3];
    if (d.size() < 4 + f.glyphs * f.bytes_per_glyph) return false;
    f.bitmaps.assign(d.begin() + 4, d.begin() + 4 + f.glyphs * f.bytes_per_glyph);
    if (!(d[2] & 2)) return true;
    table = 4 + f.glyphs * f.bytes_per_glyph;
  } else if (d.size() >= 32 && le32(d, 0) == 0x864AB572u) {
    psf2 = true;
    uint32_t header = le32(d, 8), flags = le32(d, 12);
    f.glyphs = le32(d, 16);
    f.bytes_per_glyph = le32(d, 20);
    f.height = le32(d, 24);
    f.width = le32(d, 28);
    if (d.size() < header + static_cast<size_t>(f.glyphs) * f.bytes_per_glyph) return false;
    f.bitmaps.assign(d.begin() + header, d.begin() + header + f.glyphs * f.bytes_per_glyph);
    if (!(flags & 1)) return true;
    table = header + f.glyphs * f.bytes_per_glyph;
  } else {
    return false;
  }
  uint32_t glyph = 0;
  bool in_sequence = false;
  size_t i = table;
  while (glyph < f.glyphs && i < d.size()) {
    uint32_t u;
    if (psf2) {
      u = utf8_next(d, i);
    } else {
      if (i + 1 >= d.size()) break;
      u = d[i] | (d[i + 1] << 8);
      i += 2;
      if (u == 0xFFFF || u == 0xFFFE) u |= 0xFFFF0000u;
    }
    if (u == 0xFFFFFFFFu) {
      glyph++;
      in_sequence = false;
    } else if (u == 0xFFFFFFFEu) {
      in_sequence = true;  // combining sequences are not single characters
    } else if (!in_sequence && !f.by_unicode.count(u)) {
      f.by_unicode[u] = glyph;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: env_font_gen FONT.psf OUT.cpp\n");
    return 2;
  }
  std::FILE* in = std::fopen(argv[1], "rb");
  if (!in) {
    std::fprintf(stderr, "env_font_gen: cannot read %s\n", argv[1]);
    return 1;
  }
  std::vector<uint8_t> data;
  for (int c; (c = std::fgetc(in)) != EOF;) data.push_back(static_cast<uint8_t>(c));
  std::fclose(in);
  psf_font font;
  if (!parse(data, font) || font.width != 8 || font.height != 16 || font.by_unicode.empty()) {
    std::fprintf(stderr, "env_font_gen: %s is not an 8x16 PSF font with a Unicode table\n",
                 argv[1]);
    return 1;
  }
  std::FILE* out = std::fopen(argv[2], "w");
  if (!out) return 1;
  std::fprintf(out,
               "// Generated by env_font_gen from %s: do not edit.\n"
               "#include \"host/xol/env_font.h\"\n\n"
               "const uint8_t env_font_psf[256][16] = {\n",
               argv[1]);
  int missing = 0;
  for (int c = 0; c < 256; c++) {
    auto it = font.by_unicode.find(cp437[c]);
    if (it == font.by_unicode.end()) it = font.by_unicode.find('?');
    if (it == font.by_unicode.end()) it = font.by_unicode.begin();
    if (font.by_unicode.find(cp437[c]) == font.by_unicode.end()) missing++;
    const uint8_t* g = &font.bitmaps[static_cast<size_t>(it->second) * font.bytes_per_glyph];
    std::fprintf(out, "  {");
    for (int r = 0; r < 16; r++) std::fprintf(out, "0x%02X%s", g[r], r < 15 ? ", " : "");
    std::fprintf(out, "},  // 0x%02X\n", c);
  }
  std::fprintf(out, "};\n");
  std::fclose(out);
  if (missing > 0) std::fprintf(stderr, "env_font_gen: %d characters shown as '?'\n", missing);
  return 0;
}
