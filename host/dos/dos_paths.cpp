// Drives and DOS paths: translation to the names on disk, confined to each drive's root.
//
// Every open below the root goes through open_beneath (dos_beneath.cpp), relative to the
// drive's directory held open since it was added, so no '..', symbolic link or /proc link can
// lead outside, whatever happens to the path on disk meanwhile.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/dos/dos_host.h"
#include "host/dos/dos_names.h"

namespace {

uint8_t ascii_upper(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c; }

bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++) {
    if (ascii_upper(static_cast<uint8_t>(a[i])) != ascii_upper(static_cast<uint8_t>(b[i])))
      return false;
  }
  return true;
}

bool less_ignoring_case(const std::string& a, const std::string& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; i++) {
    uint8_t x = ascii_upper(static_cast<uint8_t>(a[i]));
    uint8_t y = ascii_upper(static_cast<uint8_t>(b[i]));
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

// A name MS-DOS can put in a path: not empty, not . or .., no separator, no wildcard, none
// of the characters it refuses in file names.
bool dos_name_ok(std::string_view name) {
  if (name.empty() || name.size() > NAME_MAX || name == "." || name == "..") return false;
  for (char ch : name) {
    auto c = static_cast<uint8_t>(ch);
    if (c < 0x20 || c == 0x7F || std::strchr("\\/:*?\"<>|", c) != nullptr) return false;
  }
  return true;
}

int drive_index(char letter) {
  auto c = ascii_upper(static_cast<uint8_t>(letter));
  return c >= 'A' && c <= 'Z' ? c - 'A' : -1;
}

// The entry of directory dir_fd (freshly opened, read from its start) that a DOS name
// means: the exact name, else the first that matches without regard to case in byte order,
// as it is or as DOS shows it (a UTF-8 name in code page 437).
// Empty when none does. The entries are read straight from the descriptor, without a
// stream of their own.
std::string match_name(int dir_fd, std::string_view want) {
  alignas(8) char buffer[8192];
  std::string best;
  for (;;) {
    // (The C library of the page's build declares it over dirent records.)
    ssize_t got = getdents64(dir_fd, reinterpret_cast<struct dirent64*>(buffer), sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    for (ssize_t at = 0; at < got;) {
      uint16_t record = 0;
      std::memcpy(&record, buffer + at + offsetof(dirent64, d_reclen), sizeof record);
      if (record == 0 || at + record > got) return best;
      const char* name_at = buffer + at + offsetof(dirent64, d_name);
      std::string_view name(name_at, strnlen(name_at, record - offsetof(dirent64, d_name)));
      at += record;
      if (name == want) return std::string(name);
      bool plain = std::all_of(name.begin(), name.end(), [](char c) { return c > 0; });
      bool same = same_ignoring_case(name, want) ||
                  (!plain && same_ignoring_case(dos_cp437_name(name), want));
      if (same && (best.empty() || name < best)) best = name;
    }
  }
  return best;
}

std::string join(const std::string& rel, const std::string& name) {
  return rel.empty() ? name : rel + "/" + name;
}

}  // namespace

dos_host::dos_host(host_clock& clock)
    : clock_(clock), exit_([](uint8_t code) {
        std::fflush(nullptr);
        std::exit(code);
      }) {
  std::string ignored;
  add_drive('C', ".", &ignored);
}

dos_host::~dos_host() {
  for (auto& f : files_) {
    if (f.fd >= 0) ::close(f.fd);
  }
  drop_kept();
  for (auto& d : drives_) {
    if (d.root_fd >= 0) ::close(d.root_fd);
  }
}

bool dos_host::add_drive(char letter, const std::string& linux_dir, std::string* error) {
  int index = drive_index(letter);
  if (index < 0) {
    *error = std::string("'") + letter + "' is not a drive letter (A to Z)";
    return false;
  }
  auto failed = [&](int err) {
    *error = "drive " + std::string(1, static_cast<char>('A' + index)) + ": " + linux_dir + ": " +
             std::strerror(err);
    return false;
  };
  int fd = ::open(linux_dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return failed(errno);
  drive probe{fd, ""};
  int probe_fd = open_beneath(probe, "", O_PATH | O_DIRECTORY);
  if (probe_fd < 0) {
    int err = errno;
    ::close(fd);
    if (err != ENOSYS) return failed(err);
    *error = "this kernel cannot confine paths to a directory (openat2 needs Linux 5.6)";
    return false;
  }
  ::close(probe_fd);
  char real[PATH_MAX];
  if (realpath(linux_dir.c_str(), real) == nullptr) {
    int err = errno;
    ::close(fd);
    return failed(err);
  }
  drive& d = drives_[index];
  if (kept_.by.on == &d) drop_kept();
  if (d.root_fd >= 0) ::close(d.root_fd);
  d.root_fd = fd;
  d.root = real;
  return true;
}

bool dos_host::has_drive(char letter) const {
  int index = drive_index(letter);
  return index >= 0 && drives_[index].root_fd >= 0;
}

bool dos_host::set_current_drive(char letter) {
  if (!has_drive(letter)) return false;
  current_drive_ = drive_index(letter);
  return true;
}

const dos_host::drive* dos_host::take_drive(std::string_view* path) const {
  int index = current_drive_;
  if (path->size() >= 2 && (*path)[1] == ':') {
    index = drive_index((*path)[0]);
    path->remove_prefix(2);
  }
  return drive_at(index);
}

const dos_host::drive* dos_host::drive_at(int index) const {
  if (index < 0 || index >= 26 || drives_[index].root_fd < 0) return nullptr;
  return &drives_[index];
}

dos_host::resolved dos_host::resolve(std::string_view path, bool stamp_matched_dirs) const {
  resolved out;
  if (path.empty()) {
    out.error = dos_file_not_found;
    return out;
  }
  if (path.size() > static_cast<size_t>(dos_path_max)) {
    out.error = dos_path_not_found;
    return out;
  }
  out.on = take_drive(&path);
  if (out.on == nullptr) {
    out.error = dos_path_not_found;
    return out;
  }
  // out.rel holds the names matched so far, joined by '/'.
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view name = path.substr(start, end - start);
    bool last = path.find_first_not_of("\\/", end) == std::string_view::npos;
    uint16_t missing = last ? dos_file_not_found : dos_path_not_found;
    start = end + 1;
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      if (out.rel.empty()) {
        out.error = dos_path_not_found;
        return out;
      }
      // Up from a directory only: a file's name followed by '..' leads nowhere.
      int here_fd = open_beneath(*out.on, out.rel, O_RDONLY | O_DIRECTORY);
      if (here_fd < 0) {
        out.error = dos_path_not_found;
        return out;
      }
      ::close(here_fd);
      out.went_up = true;
      size_t slash = out.rel.rfind('/');
      out.rel.erase(slash == std::string::npos ? 0 : slash);
      continue;
    }
    if (!dos_name_ok(name)) {
      out.error = missing;
      return out;
    }
    int dir_fd = open_beneath(*out.on, out.rel, O_RDONLY | O_DIRECTORY);
    if (dir_fd < 0) {
      out.error = dos_path_not_found;
      return out;
    }
    std::string on_disk = match_name(dir_fd, name);
    struct stat dir_st;
    if (stamp_matched_dirs && !on_disk.empty() && on_disk != name && fstat(dir_fd, &dir_st) == 0) {
      out.matched_dirs.emplace_back(out.rel, stamp_of(dir_st));
    }
    ::close(dir_fd);
    if (on_disk.empty()) {
      out.error = missing;
      return out;
    }
    out.rel = join(out.rel, on_disk);
  }
  return out;
}

// The names as the path writes them, joined by '/', when they alone say where it leads: a
// name on disk written in its own case is found by one open of the whole path, without
// reading any directory. False for anything else, which resolve() answers: a path with '..'
// (which goes up by the names matched, not by what a link on disk leads to), a name DOS
// refuses, a path too long or without its drive. Whatever opens under these names is what
// resolve() would have found, as an exact match wins there too (except in a directory that
// may be searched but not read, whose files answer to their exact names only, as on Linux).
bool dos_host::exact_path(std::string_view path, const drive** on, std::string* rel) const {
  if (path.empty() || path.size() > static_cast<size_t>(dos_path_max)) return false;
  *on = take_drive(&path);
  if (*on == nullptr) return false;
  rel->clear();
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view name = path.substr(start, end - start);
    start = end + 1;
    if (name.empty() || name == ".") continue;
    if (!dos_name_ok(name)) return false;  // '..' among them
    if (!rel->empty()) *rel += '/';
    *rel += name;
  }
  return true;
}

uint16_t dos_host::list_dir(std::string_view dos_dir, std::vector<dos_dir_entry>* entries) {
  entries->clear();
  resolved where = resolve(dos_dir);
  if (where.error != 0) return dos_path_not_found;
  int fd = open_beneath(*where.on, where.rel, O_RDONLY | O_DIRECTORY);
  if (fd < 0) return dos_path_not_found;
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return dos_path_not_found;
  }
  while (dirent* e = readdir(dir)) {
    std::string name(e->d_name);
    if (!dos_name_ok(name)) continue;
    // What the entry leads to, as opening it would find it: links that leave the drive,
    // dangling links and things that are neither files nor directories are left out.
    int target = open_beneath(*where.on, join(where.rel, name), O_PATH);
    if (target < 0) continue;
    struct stat st;
    bool known = fstat(target, &st) == 0;
    ::close(target);
    if (!known || !(S_ISDIR(st.st_mode) || S_ISREG(st.st_mode))) continue;
    bool is_dir = S_ISDIR(st.st_mode);
    entries->push_back(
        {dos_cp437_name(name), is_dir, is_dir ? 0 : static_cast<uint64_t>(st.st_size)});
  }
  closedir(dir);
  std::sort(entries->begin(), entries->end(), [](const dos_dir_entry& a, const dos_dir_entry& b) {
    return less_ignoring_case(a.name, b.name);
  });
  return 0;
}

std::optional<std::string> dos_host::dos_to_linux(std::string_view dos_path) {
  resolved where = resolve(dos_path);
  if (where.error != 0) return std::nullopt;
  int fd = open_beneath(*where.on, where.rel, O_PATH);
  if (fd < 0) return std::nullopt;
  ::close(fd);
  if (where.rel.empty()) return where.on->root;
  return where.on->root == "/" ? "/" + where.rel : where.on->root + "/" + where.rel;
}

std::optional<uint64_t> dos_host::file_bytes(std::string_view dos_path) const {
  resolved where = resolve(dos_path);
  if (where.error != 0) return std::nullopt;
  int fd = open_beneath(*where.on, where.rel, O_PATH);
  if (fd < 0) return std::nullopt;
  struct stat st;
  bool plain = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  if (!plain) return std::nullopt;
  return static_cast<uint64_t>(st.st_size);
}

std::optional<std::string> dos_host::linux_to_dos(const std::string& linux_path) {
  char real[PATH_MAX];
  if (realpath(linux_path.c_str(), real) == nullptr) return std::nullopt;
  std::string full(real);
  int best = -1;
  std::string best_rel;
  for (int i = 0; i < 26; i++) {
    const std::string& root = drives_[i].root;
    if (drives_[i].root_fd < 0) continue;
    std::string rel;
    if (full == root) {
      rel = "";
    } else if (root == "/") {
      rel = full.substr(1);
    } else if (full.size() > root.size() && full.compare(0, root.size(), root) == 0 &&
               full[root.size()] == '/') {
      rel = full.substr(root.size() + 1);
    } else {
      continue;
    }
    if (best < 0 || root.size() > drives_[best].root.size()) {
      best = i;
      best_rel = rel;
    }
  }
  if (best < 0) return std::nullopt;
  std::string dos = std::string(1, static_cast<char>('A' + best)) + ":\\";
  size_t start = 0;
  while (start < best_rel.size()) {
    size_t end = best_rel.find('/', start);
    if (end == std::string::npos) end = best_rel.size();
    std::string name = best_rel.substr(start, end - start);
    if (!dos_name_ok(name)) return std::nullopt;
    if (start > 0) dos += '\\';
    dos += name;
    start = end + 1;
  }
  if (dos.size() > static_cast<size_t>(dos_path_max)) return std::nullopt;
  // The DOS path must lead back to this very file: a name that another name shadows in a
  // case-insensitive match, or a link that leaves the drive, gives nothing.
  struct stat want, got;
  std::optional<std::string> back = dos_to_linux(dos);
  if (!back || stat(full.c_str(), &want) != 0 || stat(back->c_str(), &got) != 0) {
    return std::nullopt;
  }
  if (want.st_dev != got.st_dev || want.st_ino != got.st_ino) return std::nullopt;
  return dos;
}
