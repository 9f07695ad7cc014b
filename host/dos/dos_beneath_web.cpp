// Opening a path inside a drive in the browser, where the files live in emscripten's file
// system in memory and there is no openat2: the names are opened one at a time from the
// drive's directory, each with O_NOFOLLOW, and a '..' is refused. Nothing on the page makes
// links, so a link met on the way is refused rather than followed.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "host/dos/dos_host.h"

// Opens rel (names on disk joined by '/', empty for the root) inside the drive; -1 with errno
// when it is not there or would lead outside (EXDEV, ELOOP).
int dos_host::open_beneath(const drive& d, const std::string& rel, uint64_t flags) const {
  const int open_flags = static_cast<int>(flags) | O_CLOEXEC | O_NOFOLLOW;
  if (rel.empty()) return ::openat(d.root_fd, ".", open_flags);
  int dir = d.root_fd;
  size_t at = 0;
  while (true) {
    size_t slash = rel.find('/', at);
    std::string name = rel.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
    bool last = slash == std::string::npos;
    int fd = -1;
    if (name == "..") {
      errno = EXDEV;
    } else if (name.empty() || name == ".") {
      fd = ::openat(dir, ".", last ? open_flags : O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } else {
      fd = ::openat(dir, name.c_str(),
                    last ? open_flags : O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    int err = errno;
    if (dir != d.root_fd) ::close(dir);
    if (fd < 0 || last) {
      errno = err;
      return fd;
    }
    dir = fd;
    at = slash + 1;
  }
}
