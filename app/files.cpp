/*
 * Answers the file picker's questions about directories and drives by asking the DOS services.
 */
#include "app/files.h"

bool app_files::list(const std::string& dos_mask, std::vector<env_dir_entry>& out) {
  out.clear();
  // "C:\DOCS\*.TXT" gives "C:\DOCS\", and "C:*.*" gives "C:"; a bare mask gives an empty
  // directory.
  size_t cut = dos_mask.find_last_of("\\:");
  std::string dir = cut == std::string::npos ? std::string() : dos_mask.substr(0, cut + 1);
  std::vector<dos_dir_entry> entries;
  if (dos_.list_dir(dir, &entries) != 0) return false;
  for (const auto& e : entries) out.push_back({e.name, e.is_dir});
  return true;
}

uint32_t app_files::drives() {
  // A: is bit 0, so A: and C: together give 5.
  uint32_t bits = 0;
  for (int i = 0; i < 26; i++)
    if (dos_.has_drive(static_cast<char>('A' + i))) bits |= uint32_t{1} << i;
  return bits;
}
