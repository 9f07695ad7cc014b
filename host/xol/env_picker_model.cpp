/*
 * Keeps the picker's place as a drive letter, a stack of directory names and a pattern; mask()
 * joins the three into one path. Each successful move (up, enter, set_drive) changes the place and
 * then calls refresh(), which rebuilds the entries from the file service, so an entry index holds
 * only until the next move. The chosen or typed name is kept apart from the place. The free
 * functions above the class code match wildcards, order names and screen typed characters.
 */
#include "host/xol/env_picker_model.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool plain_component(const std::string& s) {
  return !s.empty() && s != "." && s != ".." && s.find_first_of("\\:/") == std::string::npos;
}

// A '*' tries every tail of the name, the empty one included, and recurses on the rest of the
// pattern: A*.TXT against AB.TXT fails with '*' as nothing, then matches with it as B. Pattern and
// name must run out together.
bool match_from(const std::string& p, size_t i, const std::string& n, size_t j) {
  for (; i < p.size(); i++, j++) {
    if (p[i] == '*') {
      for (size_t k = j; k <= n.size(); k++) {
        if (match_from(p, i + 1, n, k)) return true;
      }
      return false;
    }
    if (j >= n.size()) return false;
    if (p[i] != '?' && upper(p[i]) != upper(n[j])) return false;
  }
  return j == n.size();
}

}  // namespace

bool env_dos_match(const std::string& pattern, const std::string& name) {
  // Answered here because the matcher would demand a real dot for "*.*", and so miss names without
  // an extension.
  if (pattern == "*.*" || pattern == "*") return true;
  if (pattern.size() > 32) return false;  // keeps the matching cheap
  return match_from(pattern, 0, name, 0);
}

// A run of digits counts by its value: its length without leading zeros, then its digits.
// Names equal that way (case, or leading zeros, apart) keep a fixed order by their bytes.
bool env_name_before(const std::string& a, const std::string& b) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (digit(a[i]) && digit(b[j])) {
      size_t ei = i, ej = j;
      while (ei < a.size() && digit(a[ei])) ei++;
      while (ej < b.size() && digit(b[ej])) ej++;
      // Zeros are skipped but one digit is kept, so 0 and 000 compare equal. A9 comes before A10
      // because one digit is fewer than two; no number is built, so long runs cannot overflow.
      size_t zi = i, zj = j;
      while (zi + 1 < ei && a[zi] == '0') zi++;
      while (zj + 1 < ej && b[zj] == '0') zj++;
      if (ei - zi != ej - zj) return ei - zi < ej - zj;
      int c = a.compare(zi, ei - zi, b, zj, ej - zj);
      if (c != 0) return c < 0;
      i = ei;
      j = ej;
      continue;
    }
    char ca = upper(a[i]), cb = upper(b[j]);
    if (ca != cb) return static_cast<unsigned char>(ca) < static_cast<unsigned char>(cb);
    i++;
    j++;
  }
  if ((i < a.size()) != (j < b.size())) return j < b.size();
  // Reached by pairs such as A007 and A7: the bytes put A007 first, which keeps the order strict
  // for std::sort.
  return a < b;
}

bool env_dos_name_char(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  // strchr also finds the string's ending zero, so a zero character, as keys without a character
  // give, must be refused separately.
  return std::strchr("._-!#$%&'()@^{}~", c) != nullptr && c != 0;
}

env_picker_model::env_picker_model(env_files* files, const std::string& start_mask,
                                   const std::string& name, size_t max_mask, size_t max_name)
    : files_(files), max_mask_(max_mask), max_name_(max_name) {
  std::string rest = start_mask;
  std::vector<char> have = drives();
  if (rest.size() >= 2 && rest[1] == ':' && std::isalpha(static_cast<unsigned char>(rest[0]))) {
    drive_ = upper(rest[0]);
    rest = rest.substr(2);
  }
  // A drive that is not there gives way to the first that is; with no drives known, the letter
  // stands.
  if (!have.empty() && std::find(have.begin(), have.end(), drive_) == have.end()) {
    drive_ = have.front();
  }
  size_t last = rest.find_last_of('\\');
  std::string dir_part = last == std::string::npos ? "" : rest.substr(0, last);
  std::string pat = last == std::string::npos ? rest : rest.substr(last + 1);
  size_t start = 0;
  // Empty and "." parts drop out and ".." removes the part before it: \WORK\..\SRC\*.TXT leaves
  // SRC as the only directory.
  while (start <= dir_part.size()) {
    size_t sep = dir_part.find('\\', start);
    std::string c =
        dir_part.substr(start, sep == std::string::npos ? std::string::npos : sep - start);
    if (c == "..") {
      if (!dirs_.empty()) dirs_.pop_back();
    } else if (plain_component(c)) {
      std::transform(c.begin(), c.end(), c.begin(), upper);
      dirs_.push_back(c);
    }
    if (sep == std::string::npos) break;
    start = sep + 1;
  }
  if (!pat.empty() && pat.find_first_of(":/") == std::string::npos) pattern_ = pat;
  while (mask().size() > max_mask_ && !dirs_.empty()) dirs_.pop_back();
  // Directories were dropped first, deepest first; the pattern goes only if it is too long even at
  // the root.
  if (mask().size() > max_mask_) pattern_ = "*.*";
  set_name(name);
  refresh();
}

std::string env_picker_model::directory() const {
  std::string d(1, drive_);
  d += ":\\";
  for (const std::string& c : dirs_) d += c + "\\";
  return d;
}

std::string env_picker_model::mask() const { return directory() + pattern_; }

std::vector<char> env_picker_model::drives() const {
  std::vector<char> out;
  uint32_t bits = files_ != nullptr ? files_->drives() : 0;
  for (int i = 0; i < 26; i++) {
    if (bits & (1u << i)) out.push_back(static_cast<char>('A' + i));
  }
  return out;
}

void env_picker_model::refresh() {
  entries_.clear();
  // Added before the listing, so there is a way back even when the listing fails.
  if (!dirs_.empty()) entries_.push_back({"..", true, true});
  if (files_ == nullptr) return;
  std::vector<env_dir_entry> all;
  if (!files_->list(mask(), all)) return;
  std::vector<env_picker_entry> dirs, plain;
  for (const env_dir_entry& e : all) {
    if (!plain_component(e.name)) continue;
    if (e.is_dir) {
      // Directories skip the pattern; it narrows only the files.
      dirs.push_back({e.name, true, false});
    } else if (env_dos_match(pattern_, e.name)) {
      plain.push_back({e.name, false, false});
    }
  }
  auto by_name = [](const env_picker_entry& a, const env_picker_entry& b) {
    return env_name_before(a.name, b.name);
  };
  std::sort(dirs.begin(), dirs.end(), by_name);
  std::sort(plain.begin(), plain.end(), by_name);
  entries_.insert(entries_.end(), dirs.begin(), dirs.end());
  entries_.insert(entries_.end(), plain.begin(), plain.end());
}

bool env_picker_model::choose(size_t i) {
  if (i >= entries_.size()) return false;
  // A copy, because up() and enter() clear the entries through refresh() while the name is still
  // in use.
  env_picker_entry e = entries_[i];
  if (e.is_up) return up();
  if (e.is_dir) return enter(e.name);
  if (e.name.size() > max_name_) return false;
  name_ = e.name;
  return true;
}

bool env_picker_model::up() {
  if (dirs_.empty()) return false;
  dirs_.pop_back();
  refresh();
  return true;
}

bool env_picker_model::enter(const std::string& dir) {
  if (!plain_component(dir)) return false;
  // Pushed first so that mask() measures the whole new path, and taken back if that is too long.
  dirs_.push_back(dir);
  if (mask().size() > max_mask_) {
    dirs_.pop_back();
    return false;
  }
  refresh();
  return true;
}

bool env_picker_model::set_drive(char letter) {
  letter = upper(letter);
  std::vector<char> have = drives();
  if (std::find(have.begin(), have.end(), letter) == have.end()) return false;
  drive_ = letter;
  dirs_.clear();
  refresh();
  return true;
}

bool env_picker_model::type(char c) {
  if (!env_dos_name_char(c) || name_.size() >= max_name_) return false;
  name_ += upper(c);
  return true;
}

void env_picker_model::backspace() {
  if (!name_.empty()) name_.pop_back();
}

void env_picker_model::set_name(const std::string& n) {
  name_.clear();
  for (char c : n) {
    // Stops at the first refused character or at the length limit, keeping what came before.
    if (!type(c)) break;
  }
}

bool env_picker_model::holds_file(const std::string& name) const {
  if (files_ == nullptr) return true;
  std::vector<env_dir_entry> listing;
  // Lists with "*.*" so that a file the current pattern hides is still found.
  if (!files_->list(directory() + "*.*", listing)) return false;
  for (const env_dir_entry& e : listing) {
    if (!e.is_dir && e.name.size() == name.size() && env_dos_match(e.name, name)) return true;
  }
  return false;
}
