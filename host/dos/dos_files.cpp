// Files: DOS handles over Linux descriptors, read-only, each with its own 32-bit pointer.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "host/dos/dos_host.h"
#include "host/log/log.h"
#include "platform/abi/far.h"

namespace {

void succeed(cpu_regs& r) { r.flags &= static_cast<uint16_t>(~cpu_carry); }

void fail(cpu_regs& r, uint16_t error) {
  r.ax = error;
  r.flags |= cpu_carry;
}

// The zero-terminated name at DS:DX, read no further than the bytes handed over. Empty (and
// false) when there is no terminator within them or within a path's length.
bool name_at(const cpu_regs& r, std::string_view* name) {
  uint32_t readable = 0;
  auto* p = static_cast<const char*>(far_resolve(r.ds, r.dx, &readable));
  if (p == nullptr) return false;
  uint32_t limit = readable < dos_path_max + 1u ? readable : dos_path_max + 1u;
  const void* end = std::memchr(p, 0, limit);
  if (end == nullptr) return false;
  *name = std::string_view(p, static_cast<size_t>(static_cast<const char*>(end) - p));
  return true;
}

// What a failed open or unlink below a drive's root means to DOS. A path that would lead
// outside the drive (EXDEV, ELOOP) is a missing file.
uint16_t dos_error_for(int err) {
  switch (err) {
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case EBUSY:
    case ETXTBSY:
      return dos_access_denied;
    case EMFILE:
    case ENFILE:
      return dos_too_many_open_files;
    case ENOTDIR:
      return dos_path_not_found;
    default:
      return dos_file_not_found;
  }
}

}  // namespace

dos_host::open_file* dos_host::file_for(uint16_t handle) {
  if (handle < dos_first_file_handle || handle >= dos_handle_count) return nullptr;
  open_file* f = &files_[handle];
  return f->fd >= 0 ? f : nullptr;
}

// 3Dh: AL access mode, DS:DX name; AX the handle. Only reading is offered: the access bits
// (AL & 7) must be 0, the sharing and inheritance bits are accepted and ignored; access for
// writing is refused with access denied, an access code that does not exist with 0Ch as MS-DOS
// answers it. Directories and anything that is not a plain file (a FIFO would hang the
// reader) are refused with access denied.
//
// The spooler opens its file anew for every block it reads, so the usual open is kept short:
// a name written as it is on disk is looked at under that name at once, and only a name not
// found so goes through resolve(), which reads the directories and gives the errors in the
// order of the names. What is there is looked at before the access code and the handles are
// weighed, so that a name refused for leading outside the drive answers as a missing one
// whatever else is asked.
//
// Each refill opens the same name again just after closing it, so the file closed last keeps
// its descriptor (see opened_by): when the name still leads to it, unchanged, the open is a
// look at the name (and at the directories where it matched in another case) and no more.
void dos_host::open(cpu_regs& r) {
  uint8_t access = reg_lo(r.ax) & 0x07;
  if (access > 2) return fail(r, dos_invalid_access_code);
  std::string_view name;
  if (!name_at(r, &name)) return fail(r, dos_path_not_found);
  int handle = dos_first_file_handle;
  while (handle < dos_handle_count && files_[handle].fd >= 0) handle++;
  if (access == 0 && handle < dos_handle_count && reopen_kept(name, handle)) {
    r.ax = static_cast<uint16_t>(handle);
    return succeed(r);
  }
  // Look before opening, so that a device node is never opened at all.
  opened_by by;
  int probe = -1;
  if (exact_path(name, &by.on, &by.rel)) probe = open_beneath(*by.on, by.rel, O_PATH);
  bool keep = true;
  if (probe < 0) {
    resolved where = resolve(name, true);
    if (where.error != 0) return fail(r, where.error);
    probe = open_beneath(*where.on, where.rel, O_PATH);
    if (probe < 0) return fail(r, dos_error_for(errno));
    by.on = where.on;
    by.rel = std::move(where.rel);
    by.matched_dirs = std::move(where.matched_dirs);
    keep = !where.went_up;
  }
  if (access != 0 || handle == dos_handle_count) {
    ::close(probe);
    return fail(r, access != 0 ? dos_access_denied : dos_too_many_open_files);
  }
  struct stat seen, st;
  bool plain = fstat(probe, &seen) == 0 && S_ISREG(seen.st_mode);
  ::close(probe);
  if (!plain) return fail(r, dos_access_denied);
  int fd = open_beneath(*by.on, by.rel, O_RDONLY | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return fail(r, dos_error_for(errno));
  // The name may have been given to something else since the look.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != seen.st_dev ||
      st.st_ino != seen.st_ino) {
    ::close(fd);
    return fail(r, dos_access_denied);
  }
  if (keep) {
    by.name = name;
    by.current_drive = current_drive_;
    by.file = stamp_of(st);
  } else {
    by.on = nullptr;
  }
  files_[handle] = {fd, 0, std::move(by)};
  r.ax = static_cast<uint16_t>(handle);
  succeed(r);
}

bool dos_host::reopen_kept(std::string_view name, int handle) {
  if (kept_.fd < 0 || name != kept_.by.name || current_drive_ != kept_.by.current_drive)
    return false;
  if (!still_there(kept_.by)) {
    drop_kept();
    return false;
  }
  files_[handle] = std::move(kept_);
  files_[handle].position = 0;
  kept_ = {};
  return true;
}

// One look at each directory that matched in another case, and one at the file by its name:
// the name leads to the same file, and nothing in it or in those directories has changed.
// The look at the file need not be confined below the drive: the file it finds is the one
// opened, confined, before.
bool dos_host::still_there(const opened_by& by) const {
  struct stat st;
  for (const auto& [rel, stamp] : by.matched_dirs) {
    int done = rel.empty() ? fstatat(by.on->root_fd, "", &st, AT_EMPTY_PATH)
                           : fstatat(by.on->root_fd, rel.c_str(), &st, 0);
    if (done != 0 || stamp_of(st) != stamp) return false;
  }
  return fstatat(by.on->root_fd, by.rel.c_str(), &st, 0) == 0 && stamp_of(st) == by.file;
}

void dos_host::drop_kept() {
  if (kept_.fd >= 0) ::close(kept_.fd);
  kept_ = {};
}

// 3Eh: BX handle. A file opened by a name that can be looked at again keeps its descriptor
// until another is closed (or the file deleted).
void dos_host::close(cpu_regs& r) {
  open_file* f = file_for(r.bx);
  if (f == nullptr) return fail(r, dos_invalid_handle);
  if (f->by.on != nullptr) {
    drop_kept();
    kept_ = std::move(*f);
  } else {
    ::close(f->fd);
  }
  *f = {};
  succeed(r);
}

// 3Fh: BX handle, CX count, DS:DX buffer; AX the bytes read, 0 at the end of the file. The
// read stops at the end of the buffer that was handed over, never past it.
void dos_host::read(cpu_regs& r) {
  open_file* f = file_for(r.bx);
  if (f == nullptr) return fail(r, dos_invalid_handle);
  uint32_t room = 0;
  void* buffer = far_resolve(r.ds, r.dx, &room);
  uint32_t count = r.cx < room ? r.cx : room;
  if (r.cx > 0 && buffer == nullptr) return fail(r, dos_access_denied);
  ssize_t got = 0;
  if (count > 0) {
    do {
      got = pread(f->fd, buffer, count, static_cast<off_t>(f->position));
    } while (got < 0 && errno == EINTR);
    if (got < 0) return fail(r, dos_access_denied);
  }
  f->position += static_cast<uint32_t>(got);
  r.ax = static_cast<uint16_t>(got);
  succeed(r);
}

// 41h: DS:DX name. Only plain files inside the drive; a directory is access denied. The name
// itself goes, so a link inside the drive is removed and what it names stays. While the hold
// says printer 0 still has bytes to deliver, the deletion waits for them (see
// set_delete_hold) and is answered as done.
void dos_host::remove(cpu_regs& r) {
  std::string_view name;
  if (!name_at(r, &name)) return fail(r, dos_path_not_found);
  drop_kept();  // a deleted file's space is not held by a kept descriptor
  resolved where = resolve(name);
  if (where.error != 0) return fail(r, where.error);
  uint64_t dev = 0, ino = 0;
  if (uint16_t error = plain_file(where, &dev, &ino); error != 0) return fail(r, error);
  std::optional<uint64_t> mark = delete_hold_ ? delete_hold_() : std::nullopt;
  if (mark) {
    held_deletions_.push_back({std::string(name), where.on, std::move(where.rel), dev, ino, *mark});
    return succeed(r);
  }
  if (uint16_t error = unlink_name(*where.on, where.rel); error != 0) return fail(r, error);
  succeed(r);
}

uint16_t dos_host::plain_file(const resolved& where, uint64_t* dev, uint64_t* ino) const {
  if (where.rel.empty()) return dos_access_denied;
  int target = open_beneath(*where.on, where.rel, O_PATH);
  if (target < 0) return dos_error_for(errno);
  struct stat st;
  bool plain = fstat(target, &st) == 0 && S_ISREG(st.st_mode);
  ::close(target);
  if (!plain) return dos_access_denied;
  *dev = st.st_dev;
  *ino = st.st_ino;
  return 0;
}

uint16_t dos_host::unlink_name(const drive& on, const std::string& rel) const {
  size_t slash = rel.rfind('/');
  std::string parent = slash == std::string::npos ? "" : rel.substr(0, slash);
  std::string leaf = slash == std::string::npos ? rel : rel.substr(slash + 1);
  int dir = open_beneath(on, parent, O_PATH | O_DIRECTORY);
  if (dir < 0) return dos_path_not_found;
  int done = unlinkat(dir, leaf.c_str(), 0);
  int err = errno;
  ::close(dir);
  return done == 0 ? 0 : dos_error_for(err);
}

// A name given to another file since the deletion was asked for is left alone, and so is a
// file already gone.
void dos_host::release_deletions(uint64_t reached) {
  std::erase_if(held_deletions_, [&](const held_deletion& h) {
    if (h.mark > reached) return false;
    drop_kept();
    resolved where;
    where.on = h.on;
    where.rel = h.rel;
    uint64_t dev = 0, ino = 0;
    if (plain_file(where, &dev, &ino) == 0 && dev == h.dev && ino == h.ino) {
      unlink_name(*h.on, h.rel);
    }
    return true;
  });
}

uint64_t dos_host::first_held_mark() const {
  uint64_t first = UINT64_MAX;
  for (const held_deletion& h : held_deletions_) first = std::min(first, h.mark);
  return first;
}

void dos_host::keep_held_deletions() {
  for (const held_deletion& h : held_deletions_) {
    log_say(h.dos_name +
            " is kept, not deleted: printer 0 had not delivered all of it when desktrio ended");
  }
  held_deletions_.clear();
}

// 42h: AL method (0 from the start, 1 from the pointer, 2 from the end), BX handle, CX:DX the
// offset; DX:AX the new pointer. The pointer is a 32-bit word: it may go past the end (a read
// there gives 0 bytes), and offsets from the pointer or the end wrap as MS-DOS's do, so a
// position before the start becomes a huge one where reads also give 0 bytes.
void dos_host::seek(cpu_regs& r) {
  open_file* f = file_for(r.bx);
  if (f == nullptr) return fail(r, dos_invalid_handle);
  uint8_t method = reg_lo(r.ax);
  if (method > 2) return fail(r, dos_invalid_function);
  uint32_t offset = (static_cast<uint32_t>(r.cx) << 16) | r.dx;
  uint32_t base = 0;
  if (method == 1) base = f->position;
  if (method == 2) {
    struct stat st;
    if (fstat(f->fd, &st) != 0) return fail(r, dos_access_denied);
    base = st.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<uint32_t>(st.st_size);
  }
  f->position = base + offset;
  r.ax = static_cast<uint16_t>(f->position & 0xFFFF);
  r.dx = static_cast<uint16_t>(f->position >> 16);
  succeed(r);
}
