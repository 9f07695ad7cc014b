// The file picker's listing, from the DOS services: every path stays inside its drive.
#pragma once

#include <string>
#include <string_view>

#include "host/dos/dos_host.h"
#include "host/xol/env_files.h"

class app_files final : public env_files {
 public:
  explicit app_files(dos_host& dos) : dos_(dos) {}
  // The subdirectories whatever the mask, so that the picker can go into them; the files
  // whose names match the mask's last part.
  bool list(const std::string& dos_mask, std::vector<env_dir_entry>& out) override;
  uint32_t drives() override;

 private:
  dos_host& dos_;
};

// DOS wildcards without regard to case: '*' any run of characters, '?' any one; "*.*" is
// every name, dot or not, and a pattern ending in "." names without an extension.
bool app_mask_matches(std::string_view mask, std::string_view name);
