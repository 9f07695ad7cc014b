// Where desktrio listens for other programs, and who may talk to it.
//
// The socket lives in a directory that only its user can enter: $XDG_RUNTIME_DIR/desktrio
// when XDG_RUNTIME_DIR names an absolute directory (the session's private runtime
// directory), else desktrio's state directory under the user's home,
// $XDG_STATE_HOME/desktrio or ~/.local/state/desktrio, which no other user can make first
// (a shared /tmp would let anyone make the directory before us). Both sides refuse a
// directory that is a symbolic link, is owned by another user, or is open to the group or
// others: someone else could listen there in place of desktrio or read the names sent. The
// peer's uid is checked on every connection, whatever the file modes say.
#pragma once

#include <sys/types.h>
#include <sys/un.h>

#include <string>

// The socket's name inside its directory.
constexpr const char* ipc_socket_name = "print.sock";

// The directory for the current environment; empty when there is neither a runtime
// directory nor a home to put one in.
std::string ipc_runtime_dir();
// desktrio's state directory, where what it keeps between runs lives (the queue journal, the
// default printer file, and the socket when there is no runtime directory):
// $XDG_STATE_HOME/desktrio when XDG_STATE_HOME is absolute, else ~/.local/state/desktrio;
// empty when there is no absolute home either.
std::string ipc_state_dir();
std::string ipc_socket_path_in(const std::string& dir);
// The socket's address for a path; false with the reason when the path is too long for one.
bool ipc_socket_address(const std::string& path, sockaddr_un* addr, std::string* error);

// The directory is a real directory owned by uid with no access for group or others; false
// with a one-line reason.
bool ipc_check_dir(const std::string& dir, uid_t uid, std::string* error);
// Makes the directory (mode 0700, its missing parents too) when it is missing and opens it;
// the check is made on the directory opened, so what is kept is what was checked. The
// descriptor, or -1 with a one-line reason.
int ipc_open_dir(const std::string& dir, uid_t uid, std::string* error);

// The process at the other end of a connected Unix socket runs as uid; false with the reason
// (another uid, or no credentials to be had).
bool ipc_peer_allowed(int fd, uid_t uid, std::string* error);
