// A few drives and directories in memory, listed as the DOS services would list them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "host/xol/env_files.h"

class fake_files : public env_files {
 public:
  // dir is a DOS directory with its final backslash, such as "C:\\DOCS\\".
  void add(const std::string& dir, const std::string& name, bool is_dir) {
    tree_[dir].push_back({name, is_dir});
  }
  // Every entry of the directory, as the DOS services list it: the picker matches.
  bool list(const std::string& mask, std::vector<env_dir_entry>& out) override {
    masks.push_back(mask);
    auto it = tree_.find(mask.substr(0, mask.find_last_of('\\') + 1));
    if (it == tree_.end()) return false;
    out.insert(out.end(), it->second.begin(), it->second.end());
    return true;
  }
  uint32_t drives() override { return drive_bits; }

  uint32_t drive_bits = (1u << 2) | (1u << 3);  // C: and D:
  std::vector<std::string> masks;

 private:
  std::map<std::string, std::vector<env_dir_entry>> tree_;
};
