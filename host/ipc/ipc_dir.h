// Where desktrio listens for other programs, and who may talk to it.
//
// The socket lives in a directory that only its user can enter: $XDG_RUNTIME_DIR/desktrio
// when XDG_RUNTIME_DIR names an absolute directory (the session's private runtime
// directory), else /tmp/desktrio-<uid>. Both sides refuse a directory that is a symbolic
// link, is owned by another user, or is open to the group or others: in a shared /tmp
// someone else could have made it first, to listen in place of desktrio or to read the
// names sent. The peer's uid is checked on every connection, whatever the file modes say.
#pragma once

#include <sys/types.h>
#include <sys/un.h>

#include <string>

// The directory and the socket in it, for the current environment and uid.
std::string ipc_runtime_dir();
std::string ipc_socket_path();
std::string ipc_socket_path_in(const std::string& dir);
// The socket's address for a path; false when the path is too long for one.
bool ipc_socket_address(const std::string& path, sockaddr_un* addr);

// The directory is a real directory owned by uid with no access for group or others; false
// with a one-line reason.
bool ipc_check_dir(const std::string& dir, uid_t uid, std::string* error);
// Makes the directory (mode 0700) when it is missing, then checks it.
bool ipc_prepare_dir(const std::string& dir, uid_t uid, std::string* error);

// The process at the other end of a connected Unix socket runs as uid; false with the reason
// (another uid, or no credentials to be had).
bool ipc_peer_allowed(int fd, uid_t uid, std::string* error);
