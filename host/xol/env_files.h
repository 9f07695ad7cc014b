// The file picker's view of the drives: a directory listing by DOS mask, and which drives
// exist. The program fills it from its DOS services, which also keep every path inside its
// drive; tests use a fake.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct env_dir_entry {
  std::string name;  // a DOS name such as "MEMO.TXT"
  bool is_dir = false;
};

class env_files {
 public:
  virtual ~env_files() = default;
  // The entries of the directory a mask such as "C:\\LETTERS\\*.TXT" names (everything up to
  // its last '\\'), without "." and "..". The picker matches the names against the pattern
  // itself, so returning every entry of the directory is right. False when the directory
  // cannot be read.
  virtual bool list(const std::string& dos_mask, std::vector<env_dir_entry>& out) = 0;
  // Bit 0 for A:, bit 1 for B:, and so on.
  virtual uint32_t drives() = 0;
};
