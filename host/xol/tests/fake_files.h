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
  bool list(const std::string& mask, std::vector<env_dir_entry>& out) override {
    masks.push_back(mask);
    size_t cut = mask.find_last_of('\\');
    std::string dir = mask.substr(0, cut + 1), pattern = mask.substr(cut + 1);
    auto it = tree_.find(dir);
    if (it == tree_.end()) return false;
    for (const env_dir_entry& e : it->second) {
      if (matches(pattern, e.name)) out.push_back(e);
    }
    return true;
  }
  uint32_t drives() override { return drive_bits; }

  uint32_t drive_bits = (1u << 2) | (1u << 3);  // C: and D:
  std::vector<std::string> masks;

 private:
  // '*' any run of characters, '?' one character; "*.*" matches every name.
  static bool matches(const std::string& p, const std::string& n) {
    if (p == "*.*") return true;
    return match_from(p, 0, n, 0);
  }
  static bool match_from(const std::string& p, size_t i, const std::string& n, size_t j) {
    if (i == p.size()) return j == n.size();
    if (p[i] == '*') {
      for (size_t k = j; k <= n.size(); k++) {
        if (match_from(p, i + 1, n, k)) return true;
      }
      return false;
    }
    if (j == n.size()) return false;
    if (p[i] != '?' && p[i] != n[j]) return false;
    return match_from(p, i + 1, n, j + 1);
  }
  std::map<std::string, std::vector<env_dir_entry>> tree_;
};
