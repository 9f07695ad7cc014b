#include "host/ipc/ipc_dir.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

std::string ipc_runtime_dir() {
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  if (xdg != nullptr && xdg[0] == '/') {
    struct stat st;
    if (stat(xdg, &st) == 0 && S_ISDIR(st.st_mode)) return std::string(xdg) + "/desktrio";
  }
  return "/tmp/desktrio-" + std::to_string(geteuid());
}

std::string ipc_socket_path_in(const std::string& dir) { return dir + "/print.sock"; }

std::string ipc_socket_path() { return ipc_socket_path_in(ipc_runtime_dir()); }

bool ipc_check_dir(const std::string& dir, uid_t uid, std::string* error) {
  struct stat st;
  if (lstat(dir.c_str(), &st) != 0) {
    *error = dir + ": " + std::strerror(errno);
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    *error = dir + " is not a directory";
    return false;
  }
  if (st.st_uid != uid) {
    *error = dir + " belongs to another user";
    return false;
  }
  if ((st.st_mode & 077) != 0) {
    *error = dir + " is open to other users (its mode must be 0700)";
    return false;
  }
  return true;
}

bool ipc_socket_address(const std::string& path, sockaddr_un* addr) {
  std::memset(addr, 0, sizeof *addr);
  addr->sun_family = AF_UNIX;
  if (path.size() >= sizeof addr->sun_path) return false;
  std::memcpy(addr->sun_path, path.c_str(), path.size() + 1);
  return true;
}

bool ipc_prepare_dir(const std::string& dir, uid_t uid, std::string* error) {
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    *error = dir + ": " + std::strerror(errno);
    return false;
  }
  return ipc_check_dir(dir, uid, error);
}

bool ipc_peer_allowed(int fd, uid_t uid, std::string* error) {
  struct ucred cred;
  socklen_t len = sizeof cred;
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
