/*
 * Creates private directories and replaces files by way of a temporary one. The new text is
 * written and closed under the temporary name before the rename, so a failure up to then leaves
 * the old file untouched.
 */
#include "app/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

bool write_all(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write that takes nothing counts as a failure, or the loop might never end.
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool app_make_dirs(const std::string& dir, std::string* error) {
  // Starting at 1 skips a leading slash: "/a/b" makes "/a", then "/a/b".
  for (size_t at = dir.find('/', 1);; at = dir.find('/', at + 1)) {
    std::string part = dir.substr(0, at);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      *error = "cannot make " + part + ": " + std::strerror(errno);
      return false;
    }
    if (at == std::string::npos) return true;
  }
}

app_write_failure app_write_whole(int dir_fd, const std::string& temp, const std::string& name,
                                  const std::string& text, bool durable) {
  int fd =
      ::openat(dir_fd, temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return app_write_failure::temp;
  bool ok = write_all(fd, text) && (!durable || ::fsync(fd) == 0);
  // Saved now because close and unlinkat may change errno; the first failure is the one reported.
  int err = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && ::renameat(dir_fd, temp.c_str(), dir_fd, name.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlinkat(dir_fd, temp.c_str(), 0);
    errno = err;
    return app_write_failure::write;
  }
  if (durable && dir_fd != AT_FDCWD) ::fsync(dir_fd);  // the change of name itself
  return app_write_failure::none;
}
