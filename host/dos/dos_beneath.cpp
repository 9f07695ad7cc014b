// Opening a path inside a drive on Linux: openat2 with RESOLVE_BENEATH and
// RESOLVE_NO_MAGICLINKS, which the kernel keeps below the drive's directory however the path
// reads and whatever happens to it on disk meanwhile.
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "host/dos/dos_host.h"

// Opens rel (names on disk joined by '/', empty for the root) inside the drive; -1 with errno
// when it is not there or would lead outside (EXDEV, ELOOP).
int dos_host::open_beneath(const drive& d, const std::string& rel, uint64_t flags) const {
  open_how how{};
  how.flags = flags | O_CLOEXEC;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  const char* path = rel.empty() ? "." : rel.c_str();
  return static_cast<int>(syscall(SYS_openat2, d.root_fd, path, &how, sizeof how));
}
