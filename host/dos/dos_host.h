// MS-DOS on Linux: the services of interrupt 21h that the accessory calls.
//
// The date and time are the local time plus an offset: setting them moves the offset only,
// never the Linux clock. Drive letters map to directories; every DOS path is translated and
// confined to its drive's root, so neither '..' nor a symbolic link leads outside, and a path
// that would is answered exactly as a missing file. Files get DOS handles and DOS error codes
// with the carry flag. The bell is counted and handed to whoever makes it heard.
//
// Paths as this OS reads them:
// - An optional drive letter and colon, then names separated by '\' (or '/', which MS-DOS's
//   own calls accept as well). There is no current directory per drive: every path, with or
//   without a leading '\', starts at its drive's root, and a path without a drive letter is
//   on the current drive.
// - Names are matched to the names on disk without regard to the case of ASCII letters; a
//   name that matches exactly wins, else the first case-insensitive match in byte order.
// - '.' stays, '..' goes up one level; '..' at the root fails (path not found). Empty names
//   (two separators in a row) are skipped.
// - Long names are fine (the names on disk are used as they are), but not the characters
//   MS-DOS cannot name a file with: control characters, * ? " < > | and ':' after the drive.
//   A path is at most dos_path_max bytes.
// - A symbolic link is followed only while it stays inside its drive; a relative link that
//   does is fine, while one that leads outside, or any absolute link, is refused.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/clock/clock.h"
#include "platform/abi/vectors.h"

// DOS error codes, as AX carries them with the carry set.
constexpr uint16_t dos_invalid_function = 1;
constexpr uint16_t dos_file_not_found = 2;
constexpr uint16_t dos_path_not_found = 3;
constexpr uint16_t dos_too_many_open_files = 4;
constexpr uint16_t dos_access_denied = 5;
constexpr uint16_t dos_invalid_handle = 6;
constexpr uint16_t dos_invalid_access_code = 12;

constexpr int dos_path_max = 255;
// A file position (42h's CX:DX) has 32 bits: a file of more bytes than this cannot be read
// whole. The spooler prints no larger file.
constexpr uint64_t dos_max_file_bytes = uint64_t(1) << 32;
// Handles 0 to 4 are the standard devices; files get 5 to 19, as under MS-DOS's default of
// twenty handles per program.
constexpr int dos_first_file_handle = 5;
constexpr int dos_handle_count = 20;

struct dos_date {
  int year, month, day;
  int weekday;  // 0 = Sunday
};
struct dos_time {
  int hour, minute, second, hundredths;
};

struct dos_dir_entry {
  std::string name;  // as DOS shows it (see dos_names.h)
  bool is_dir;
  uint64_t size;  // bytes, 0 for a directory
};

class dos_host {
 public:
  // C: is the current directory and the current drive.
  explicit dos_host(host_clock& clock);
  ~dos_host();
  dos_host(const dos_host&) = delete;
  dos_host& operator=(const dos_host&) = delete;

  // Maps a drive letter (A to Z, either case) to a Linux directory, replacing an earlier one.
  // False, with a one-line reason in *error, when the directory cannot be used.
  bool add_drive(char letter, const std::string& linux_dir, std::string* error);
  // False when no drive has that letter.
  bool set_current_drive(char letter);
  int current_drive() const { return current_drive_; }  // 0 = A
  bool has_drive(char letter) const;

  // The DOS date and time, and setting them as 2Bh and 2Dh do: false, changing nothing, for a
  // value the OS refuses. Setting the date keeps the time of day and the reverse.
  dos_date date();
  dos_time time();
  bool set_date(int year, int month, int day);
  bool set_time(int hour, int minute, int second, int hundredths);

  // The bell: the count of 02h calls with DL = 7, and what makes it heard.
  uint64_t bells() const { return bells_; }
  void set_bell_callback(std::function<void()> ring) { ring_ = std::move(ring); }
  // 4Ch. The default flushes standard output and ends the process with the code.
  void set_exit_callback(std::function<void(uint8_t code)> exit) { exit_ = std::move(exit); }

  // For the file picker and other programs: the entries of a DOS directory (without . and
  // .., only those a DOS path can reach, sorted by name without regard to case), or the DOS
  // error (path not found) and no entries.
  uint16_t list_dir(std::string_view dos_dir, std::vector<dos_dir_entry>* entries);
  // The DOS path of an existing Linux file or directory, when a drive holds it.
  std::optional<std::string> linux_to_dos(const std::string& linux_path);
  // The Linux path a DOS path names, inside its drive; none when it names nothing there.
  std::optional<std::string> dos_to_linux(std::string_view dos_path);
  // The size of the plain file a DOS path names inside its drive; none when it names none.
  // Reads the drive table and the disk only, so any thread may ask once the drives are set.
  std::optional<uint64_t> file_bytes(std::string_view dos_path) const;

  // Deleting a file (41h) that may still be printing. A spooler deletes a file once its last
  // byte has gone to the printer, but printer 0 may hold that byte for a while before its
  // device has it. The hold, asked at each deletion, gives the mark to wait for (printer 0's
  // count of bytes taken so far) while printer 0 still holds bytes, or none when the file
  // may go at once. A held deletion is answered as done and happens in
  // release_deletions() once the mark is reached, provided the name still names the same
  // file; keep_held_deletions() at exit gives up the rest, saying on standard error which
  // files are kept.
  void set_delete_hold(std::function<std::optional<uint64_t>()> hold) {
    delete_hold_ = std::move(hold);
  }
  // Does the held deletions whose mark is at most `reached`.
  void release_deletions(uint64_t reached);
  bool deletions_held() const { return !held_deletions_.empty(); }
  // The lowest mark held; UINT64_MAX when none is.
  uint64_t first_held_mark() const;
  void keep_held_deletions();

  // The services themselves; dos_int21 dispatches to these.
  void handle(cpu_regs& r);

 private:
  struct drive {
    int root_fd = -1;  // the drive's directory, held open
    std::string root;  // its canonical Linux path
  };
  // What says a file or directory is as it was: which it is, and its last change of any
  // kind (contents, names in it, its own name, mode or links).
  struct file_stamp {
    uint64_t dev = 0, ino = 0;
    int64_t ctime_s = 0, ctime_ns = 0;
    bool operator==(const file_stamp&) const = default;
  };
  static file_stamp stamp_of(const struct stat& st) {
    return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
            static_cast<int64_t>(st.st_ctim.tv_sec), static_cast<int64_t>(st.st_ctim.tv_nsec)};
  }
  // Where a name led when a file was opened by it, so that the descriptor can be kept when
  // the file is closed and given out again when the same name is opened while nothing that
  // decided where it leads has changed: the file itself, and each directory in which a name
  // was matched without regard to case (a new entry there could match better). A name with
  // '..' is not kept.
  struct opened_by {
    std::string name;        // the DOS name as given
    int current_drive = -1;  // then, for a name without a drive letter
    const drive* on = nullptr;
    std::string rel;
    file_stamp file;
    std::vector<std::pair<std::string, file_stamp>> matched_dirs;  // rel of each, its stamp
  };
  struct open_file {
    int fd = -1;
    uint32_t position = 0;
    opened_by by;  // by.on null: not to be kept
  };
  // Where a DOS path leads inside its drive.
  struct resolved {
    uint16_t error = 0;  // 0, or the DOS error
    const drive* on = nullptr;
    std::string rel;       // the names on disk joined by '/', empty for the root
    bool went_up = false;  // a '..' in the path
    std::vector<std::pair<std::string, file_stamp>> matched_dirs;  // when asked for
  };

  struct held_deletion {
    std::string dos_name;  // as the accessory gave it, for the message
    const drive* on;
    std::string rel;
    uint64_t dev, ino;  // the file it named then
    uint64_t mark;
  };

  resolved resolve(std::string_view dos_path, bool stamp_matched_dirs = false) const;
  // The file closed last, if it is still what its name leads to: true with it given out as
  // the handle (position 0).
  bool reopen_kept(std::string_view name, int handle);
  void drop_kept();
  bool still_there(const opened_by& by) const;
  // The plain file a resolved path names, by device and inode; the DOS error otherwise.
  uint16_t plain_file(const resolved& where, uint64_t* dev, uint64_t* ino) const;
  // Removes the name; the DOS error, or 0.
  uint16_t unlink_name(const drive& on, const std::string& rel) const;
  bool exact_path(std::string_view dos_path, const drive** on, std::string* rel) const;
  int open_beneath(const drive& d, const std::string& rel, uint64_t flags) const;
  int64_t dos_now_us();
  const drive* drive_at(int index) const;
  // The drive a DOS path names ("X:" ahead of it, else the current one), which it then no
  // longer starts with; null when there is no such drive.
  const drive* take_drive(std::string_view* dos_path) const;

  // One per function code; each sets the registers and carry the OS returns.
  void get_date(cpu_regs& r);
  void set_date(cpu_regs& r);
  void get_time(cpu_regs& r);
  void set_time(cpu_regs& r);
  void open(cpu_regs& r);
  void close(cpu_regs& r);
  void read(cpu_regs& r);
  void remove(cpu_regs& r);
  void seek(cpu_regs& r);
  open_file* file_for(uint16_t handle);

  host_clock& clock_;
  int64_t offset_us_ = 0;
  drive drives_[26];
  int current_drive_ = 2;
  open_file files_[dos_handle_count];
  open_file kept_;  // the file closed last, its descriptor still open (fd -1: none)
  uint64_t bells_ = 0;
  std::function<void()> ring_;
  std::function<void(uint8_t)> exit_;
  std::function<std::optional<uint64_t>()> delete_hold_;
  std::vector<held_deletion> held_deletions_;
};

// Interrupt 21h for the vector table: serves the installed dos_host. With none installed
// every function returns with the carry set and nothing else changed.
void dos_install(dos_host* host);
void dos_int21(cpu_regs& r);
