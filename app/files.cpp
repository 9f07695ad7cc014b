#include "app/files.h"

namespace {

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool glob(std::string_view p, std::string_view n) {
  size_t pi = 0, ni = 0, star = std::string_view::npos, mark = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == '?' || upper(p[pi]) == upper(n[ni]))) {
      pi++, ni++;
    } else if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      mark = ni;
    } else if (star != std::string_view::npos) {
      pi = star + 1;
      ni = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') pi++;
  return pi == p.size();
}

}  // namespace

bool app_mask_matches(std::string_view mask, std::string_view name) {
  if (mask == "*.*" || mask == "*") return true;
  if (!mask.empty() && mask.back() == '.') {
    if (name.find('.') != std::string_view::npos) return false;
    mask.remove_suffix(1);
  }
  return glob(mask, name);
}

bool app_files::list(const std::string& dos_mask, std::vector<env_dir_entry>& out) {
  out.clear();
  size_t cut = dos_mask.find_last_of("\\:");
  std::string dir = cut == std::string::npos ? std::string() : dos_mask.substr(0, cut + 1);
  std::string pattern = cut == std::string::npos ? dos_mask : dos_mask.substr(cut + 1);
  if (pattern.empty()) pattern = "*.*";
  std::vector<dos_dir_entry> entries;
  if (dos_.list_dir(dir, &entries) != 0) return false;
  for (const auto& e : entries) {
    if (e.is_dir || app_mask_matches(pattern, e.name)) out.push_back({e.name, e.is_dir});
  }
  return true;
}

uint32_t app_files::drives() {
  uint32_t bits = 0;
  for (int i = 0; i < 26; i++)
    if (dos_.has_drive(static_cast<char>('A' + i))) bits |= uint32_t{1} << i;
  return bits;
}
