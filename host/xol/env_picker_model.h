// What the file picker shows and where it is, apart from how it looks: a drive, a directory
// below its root, a pattern, the directory's entries (the way up first, then subdirectories,
// then files, each in name order as people read it: "N2" before "N10") and the name being chosen.
//
// The picker stays on its drives: a drive that does not exist is never entered, ".." never
// climbs above a drive's root, and neither a typed name nor a directory can hold '\', ':'
// or '/'. Paths that would not fit the caller's buffers are not entered.
#pragma once

#include <string>
#include <vector>

#include "host/xol/env_files.h"

struct env_picker_entry {
  std::string name;
  bool is_dir = false;
  bool is_up = false;  // the way up, ".."
};

class env_picker_model {
 public:
  // mask such as "C:\\DIR\\*.*" (or "A:*.*"); max_mask and max_name are the characters the
  // caller's buffers hold without their terminating zero.
  env_picker_model(env_files* files, const std::string& mask, const std::string& name,
                   size_t max_mask, size_t max_name);

  std::string mask() const;       // "C:\\DIR\\*.*"
  std::string directory() const;  // "C:\\DIR\\"
  const std::vector<env_picker_entry>& entries() const { return entries_; }
  std::vector<char> drives() const;
  const std::string& name() const { return name_; }

  // A click on entry i: into a directory, up for "..", or the file's name into the name.
  bool choose(size_t i);
  bool up();
  bool enter(const std::string& dir);
  bool set_drive(char letter);
  // Typing into the name: characters a DOS name may hold, and Backspace.
  bool type(char c);
  void backspace();
  void set_name(const std::string& n);
  void refresh();
  // Whether the directory holds a file of that name now (case ignored, the pattern not
  // applied); true when there is no listing to ask.
  bool holds_file(const std::string& name) const;

 private:
  env_files* files_;
  size_t max_mask_, max_name_;
  char drive_ = 'C';
  std::vector<std::string> dirs_;
  std::string pattern_ = "*.*";
  std::string name_;
  std::vector<env_picker_entry> entries_;
};

// Name order as people read it: a run of digits by its value ("N2" before "N10"), letters
// without regard to case.
bool env_name_before(const std::string& a, const std::string& b);
// Whether c may stand in a DOS file name as typed into the picker.
bool env_dos_name_char(char c);
// Whether a name matches a DOS pattern: '*' any run of characters, '?' one, case ignored;
// "*.*" matches every name.
bool env_dos_match(const std::string& pattern, const std::string& name);
