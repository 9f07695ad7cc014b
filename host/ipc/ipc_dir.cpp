/*
 * Chooses the directory for the print socket and decides whether it and the process at the other
 * end can be used. The directory comes from the environment, and ipc_socket_path_in and
 * ipc_socket_address turn it into an address. The listening side calls ipc_open_dir, which makes
 * the directory and checks it through its descriptor; a client calls ipc_check_dir, which makes
 * nothing. Both apply the same rules in check_stat, and ipc_peer_allowed then compares uids on a
 * connected socket.
 */
#include "host/ipc/ipc_dir.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

bool absolute(const char* s) { return s != nullptr && s[0] == '/'; }

bool check_stat(const struct stat& st, const std::string& dir, uid_t uid, std::string* error) {
  if (!S_ISDIR(st.st_mode)) {
    *error = dir + " is not a directory";
    return false;
  }
  if (st.st_uid != uid) {
    *error = dir + " belongs to another user";
    return false;
  }
  // 077 covers the group and other bits: 0700 leaves 0 and passes, 0750 leaves 050 and is refused.
  if ((st.st_mode & 077) != 0) {
    *error = dir + " is open to other users (its mode must be 0700)";
    return false;
  }
  return true;
}

// The directories above dir that are missing, made as the user's own.
bool make_parents(const std::string& dir, std::string* error) {
  // Starting at 1 skips the root slash. For /home/u/.local/state/desktrio this tries /home,
  // /home/u, /home/u/.local and /home/u/.local/state; the last part is left to the caller. Parents
  // that exist are accepted as they are.
  for (size_t at = dir.find('/', 1); at != std::string::npos; at = dir.find('/', at + 1)) {
    std::string parent = dir.substr(0, at);
    if (mkdir(parent.c_str(), 0700) != 0 && errno != EEXIST) {
      *error = "cannot make " + parent + ": " + std::strerror(errno);
      return false;
    }
  }
  return true;
}

}  // namespace

std::string ipc_runtime_dir() {
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  if (absolute(xdg)) {
    struct stat st;
    // A runtime directory that is named but does not exist is passed over, and the state directory
    // is used instead.
    if (stat(xdg, &st) == 0 && S_ISDIR(st.st_mode)) return std::string(xdg) + "/desktrio";
  }
  return ipc_state_dir();
}

std::string ipc_state_dir() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (absolute(state)) return std::string(state) + "/desktrio";
  const char* home = std::getenv("HOME");
  if (absolute(home)) return std::string(home) + "/.local/state/desktrio";
  return "";
}

std::string ipc_socket_path_in(const std::string& dir) { return dir + "/" + ipc_socket_name; }

bool ipc_check_dir(const std::string& dir, uid_t uid, std::string* error) {
  struct stat st;
  // lstat reports a symbolic link as a link, so check_stat refuses it as not being a directory.
  if (lstat(dir.c_str(), &st) != 0) {
    *error = dir + ": " + std::strerror(errno);
    return false;
  }
  return check_stat(st, dir, uid, error);
}

bool ipc_socket_address(const std::string& path, sockaddr_un* addr, std::string* error) {
  std::memset(addr, 0, sizeof *addr);
  addr->sun_family = AF_UNIX;
  // One byte is kept for the closing zero, which the memcpy below copies along with the path.
  if (path.size() >= sizeof addr->sun_path) {
    *error = path + ": the path is too long for a socket (" +
             std::to_string(sizeof addr->sun_path - 1) +
             " bytes at most); point XDG_RUNTIME_DIR or XDG_STATE_HOME at a shorter directory";
    return false;
  }
  std::memcpy(addr->sun_path, path.c_str(), path.size() + 1);
  return true;
}

int ipc_open_dir(const std::string& dir, uid_t uid, std::string* error) {
  if (!make_parents(dir, error)) return -1;
  // EEXIST may also mean a plain file or a link; the open below sorts those out.
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    *error = dir + ": " + std::strerror(errno);
    return -1;
  }
  // A symbolic link is refused by the open itself (ELOOP).
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    *error = errno == ELOOP || errno == ENOTDIR ? dir + " is not a directory"
                                                : dir + ": " + std::strerror(errno);
    return -1;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    *error = dir + ": " + std::strerror(errno);
    // The message is built before close, which may change errno.
    close(fd);
    return -1;
  }
  if (!check_stat(st, dir, uid, error)) {
    close(fd);
    return -1;
  }
  return fd;
}

bool ipc_peer_allowed(int fd, uid_t uid, std::string* error) {
  struct ucred cred;
  socklen_t len = sizeof cred;
  // The kernel supplies these credentials, so the peer cannot choose what uid is reported.
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred) {
    *error = std::string("no peer credentials: ") + std::strerror(errno);
    return false;
  }
  if (cred.uid != uid) {
    *error = "peer runs as uid " + std::to_string(cred.uid);
    return false;
  }
  return true;
}
