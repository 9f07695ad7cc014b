// The file picker's listing, from the DOS services: every path stays inside its drive.
#pragma once

#include <string>

#include "host/dos/dos_host.h"
#include "host/xol/env_files.h"

class app_files final : public env_files {
 public:
  explicit app_files(dos_host& dos) : dos_(dos) {}
  // Every entry of the directory the mask names; the picker matches the pattern itself.
  bool list(const std::string& dos_mask, std::vector<env_dir_entry>& out) override;
  uint32_t drives() override;

 private:
  dos_host& dos_;
};
