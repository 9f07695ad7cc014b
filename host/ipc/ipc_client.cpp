/*
 * Turns a desktrio-print command line into requests over one socket connection. ipc_print_main
 * reads the options, checks each file locally, then goes over the files twice: first asking
 * "where" to gather the DOS names, then sending "print" with those names. The split means that a
 * file without a usable name ends the run before anything is queued. ipc_client::connect must
 * succeed before ask is called, and ask carries one request and one answer at a time. Received
 * bytes that follow an answer's newline stay in in_ for the next call.
 */
#include "host/ipc/ipc_client.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/ipc/ipc_dir.h"

#ifndef DESKTRIO_VERSION
#define DESKTRIO_VERSION "unknown"
#endif

ipc_client::~ipc_client() {
  // A connect that fails after making its socket leaves the descriptor in fd_, so it is closed
  // here.
  if (fd_ >= 0) close(fd_);
}

bool ipc_client::connect(const std::string& dir, std::string* error) {
  if (dir.empty()) {
    *error =
        "there is no private directory for desktrio's socket (neither XDG_RUNTIME_DIR nor "
        "HOME)";
    return false;
  }
  std::string path = ipc_socket_path_in(dir);
  sockaddr_un addr;
  if (!ipc_socket_address(path, &addr, error)) return false;
  std::string why;
  struct stat st;
  // A missing directory or socket is reported as desktrio not running, before ipc_check_dir could
  // turn it into a bare system error. lstat does not follow links, so a linked directory gets past
  // this test and is refused by the next one.
  if (lstat(dir.c_str(), &st) != 0 || lstat(path.c_str(), &st) != 0) {
    *error = "desktrio is not running (nothing listens at " + path + ")";
    return false;
  }
  if (!ipc_check_dir(dir, geteuid(), &why)) {
    *error = "will not use " + path + ": " + why;
    return false;
  }
  fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    *error = "desktrio is not running (nothing listens at " + path + ")";
    return false;
  }
  // The directory's mode does not tell who is listening, so the peer's uid is checked as well,
  // before any file name is sent.
  if (!ipc_peer_allowed(fd_, geteuid(), &why)) {
    *error = "will not talk to " + path + ": " + why;
    return false;
  }
  return true;
}

bool ipc_client::ask(const ipc_request& request, ipc_answer* answer, int timeout_ms,
                     std::string* error, const std::function<void()>& waiting) {
  std::string line = ipc_format_request(request);
  // The size includes the newline, so 1024 bytes pass and 1025 do not, the limit the server
  // applies too. With "where " and the newline taking 7 bytes, a path may have 1017.
  if (line.size() > ipc_max_line) {
    *error = "the name is too long to send";
    return false;
  }
  size_t sent = 0;
  // send may take part of the line; sent marks where the rest begins. MSG_NOSIGNAL makes a closed
  // peer an error return here instead of a SIGPIPE that would end the program.
  while (sent < line.size()) {
    ssize_t n = send(fd_, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *error = "desktrio closed the connection";
      return false;
    }
    sent += static_cast<size_t>(n);
  }
  for (;;) {
    // The buffer is searched before polling, because poll does not report bytes that an earlier
    // recv already took out of the socket.
    size_t nl = in_.find('\n');
    if (nl != std::string::npos) {
      std::string got = in_.substr(0, nl);
      in_.erase(0, nl + 1);
      if (!ipc_parse_answer(got, answer)) {
        *error = "desktrio gave an answer this program does not know";
        return false;
      }
      return true;
    }
    // No newline was found above, so all of in_ is one unfinished answer; the limit keeps it from
    // growing without end.
    if (in_.size() > ipc_max_line) {
      *error = "desktrio's answer is too long";
      return false;
    }
    pollfd p{fd_, POLLIN, 0};
    int r = poll(&p, 1, timeout_ms);
    if (r < 0 && errno == EINTR) continue;
    // With the timeout then at -1, poll cannot return 0 again, so the callback runs at most once
    // per ask. Without a callback the same timeout is an error.
    if (r == 0 && waiting) {
      waiting();
      timeout_ms = -1;  // as long as the connection lasts
      continue;
    }
    if (r == 0) {
      *error = "desktrio did not answer";
      return false;
    }
    char buf[1024];
    ssize_t n = recv(fd_, buf, sizeof buf, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *error = "desktrio closed the connection";
      return false;
    }
    in_.append(buf, static_cast<size_t>(n));
  }
}

namespace {

void usage(FILE* to) {
  std::fprintf(to,
               "usage: desktrio-print [--copies N] [--delete] FILE...\n"
               "Queues files on the Print Spooler of the desktrio that is running.\n"
               "\n"
               "  --copies N   print each file N times (1 to 65535; default 1)\n"
               "  --delete     delete each file once it has been printed\n"
               "  --help       show this help\n"
               "  --version    show the version\n"
               "\n"
               "A file must lie on one of desktrio's drives and hold at most 4 GiB. Exit\n"
               "status: 0 when every file was queued, 1 when one was not (nothing is queued\n"
               "unless every file can be named), 2 for a bad command line.\n");
}

// The whole string must be a number: "12x" fails because end stops at the x, and "" because end
// never moves. Zero is refused here although the protocol allows it. On failure *out keeps its
// value.
bool parse_copies(const char* s, uint16_t* out) {
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(s, &end, 10);
  if (errno != 0 || end == s || *end != 0 || v < 1 || v > 65535) return false;
  *out = static_cast<uint16_t>(v);
  return true;
}

// Whether a directory above the file (its real path) lies on one of desktrio's drives: then
// the file does too, and what desktrio could not do was give it a DOS name.
bool directory_on_a_drive(ipc_client& client, const std::string& real_path, int timeout_ms) {
  // Asks about each parent in turn, nearest first: for /home/u/f that is /home/u, /home and then
  // /, whose length of 1 ends the loop.
  std::string dir = real_path;
  while (dir.size() > 1) {
    dir.resize(std::max<size_t>(dir.rfind('/'), 1));  // "/" is the last one asked
    ipc_answer a;
    std::string why;
    // A failed ask ends the walk. The caller exits with status 1 whichever way this returns, so no
    // later request can be matched with a late answer.
    if (!client.ask({ipc_request::where, dir}, &a, timeout_ms, &why)) return false;
    if (a.kind == ipc_answer::ok) return true;
  }
  return false;
}

}  // namespace

int ipc_print_main(int argc, char** argv, FILE* out, FILE* err, const std::string& dir_in,
                   int timeout_ms, int wait_note_ms) {
  uint16_t copies = 1;
  bool del = false;
  std::vector<std::string> files;
  bool options_done = false;
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    // An empty argument and a lone "-" count as file names, as does everything after "--". They go
    // through the same realpath test as the others.
    if (options_done || a.empty() || a[0] != '-' || a == "-") {
      files.push_back(a);
    } else if (a == "--") {
      options_done = true;
    } else if (a == "--help" || a == "-h") {
      usage(out);
      return 0;
    } else if (a == "--version") {
      std::fprintf(out, "desktrio-print %s\n", DESKTRIO_VERSION);
      return 0;
    } else if (a == "--delete") {
      // Options hold for all the files, wherever they stand on the line, since nothing is sent
      // until parsing is done.
      del = true;
    } else if (a == "--copies" || a.rfind("--copies=", 0) == 0) {
      const char* v = nullptr;
      if (a == "--copies") {
        if (i + 1 < argc) v = argv[++i];
      } else {
        // Skips the 9 characters of "--copies=": "--copies=3" leaves "3", and "--copies=" leaves
        // "", which parse_copies refuses.
        v = argv[i] + 9;
      }
      if (v == nullptr) {
        std::fprintf(err, "desktrio-print: --copies needs a value (try --help)\n");
        return 2;
      }
      if (!parse_copies(v, &copies)) {
        std::fprintf(err,
                     "desktrio-print: --copies takes a number from 1 to 65535, not '%s' (try "
                     "--help)\n",
                     v);
        return 2;
      }
    } else {
      std::fprintf(err, "desktrio-print: unknown option '%s' (try --help)\n", a.c_str());
      return 2;
    }
  }
  if (files.empty()) {
    std::fprintf(err, "desktrio-print: no file named (try --help)\n");
    return 2;
  }

  // Every name first, so that nothing is queued when one of them cannot be.
  std::vector<std::string> linux_paths;
  for (const auto& f : files) {
    char real[PATH_MAX];
    struct stat st;
    // realpath gives the absolute path that "where" demands and resolves symbolic links, so the
    // later walk over parent directories follows the file's true place. Either call leaves its
    // reason in errno.
    if (realpath(f.c_str(), real) == nullptr || stat(real, &st) != 0) {
      std::fprintf(err, "desktrio-print: %s: %s\n", f.c_str(), std::strerror(errno));
      return 1;
    }
    if (!S_ISREG(st.st_mode)) {
      std::fprintf(err, "desktrio-print: %s: not a regular file\n", f.c_str());
      return 1;
    }
    // The spooler's file position has 32 bits: it would print the first 4 GiB and no more.
    if (static_cast<uint64_t>(st.st_size) > ipc_max_file_bytes) {
      std::fprintf(err,
                   "desktrio-print: %s: %llu bytes is more than the 4 GiB (%llu bytes) the "
                   "spooler can print\n",
                   f.c_str(), static_cast<unsigned long long>(st.st_size),
                   static_cast<unsigned long long>(ipc_max_file_bytes));
      return 1;
    }
    // A newline in the name would end the request line early, so such a name must be stopped
    // before it is sent.
    if (!ipc_printable(real)) {
      std::fprintf(err, "desktrio-print: %s: no DOS name can hold this file's name\n", f.c_str());
      return 1;
    }
    linux_paths.emplace_back(real);
  }

  std::string dir = dir_in.empty() ? ipc_runtime_dir() : dir_in;
  ipc_client client;
  std::string why;
  if (!client.connect(dir, &why)) {
    std::fprintf(err, "desktrio-print: %s\n", why.c_str());
    return 1;
  }
  std::vector<std::string> dos_names;
  for (size_t i = 0; i < files.size(); i++) {
    ipc_answer a;
    if (!client.ask({ipc_request::where, linux_paths[i]}, &a, timeout_ms, &why)) {
      std::fprintf(err, "desktrio-print: %s\n", why.c_str());
      return 1;
    }
    // Errors other than ipc_not_on_drives concern the request, such as too many connections, and
    // are shown as they came. The tests below can then take a failed answer to mean that the file
    // was not found on a drive.
    if (a.kind != ipc_answer::ok && a.text != ipc_not_on_drives) {
      std::fprintf(err, "desktrio-print: %s: %s\n", files[i].c_str(), a.text.c_str());
      return 1;
    }
    // The parents are asked about only after the file itself failed, to choose between two
    // messages: a name DOS cannot hold, or a file outside the drives.
    if (a.kind != ipc_answer::ok && directory_on_a_drive(client, linux_paths[i], timeout_ms)) {
      std::fprintf(err, "desktrio-print: %s: no DOS name can hold this file's name\n",
                   files[i].c_str());
      return 1;
    }
    if (a.kind != ipc_answer::ok) {
      std::fprintf(err, "desktrio-print: %s is not on any of desktrio's drives%s\n",
                   files[i].c_str(), del ? " (and cannot be deleted through it)" : "");
      return 1;
    }
    // Checked in this pass because the server refuses such a name at "print", when earlier files
    // might already be queued.
    if (a.text.size() > ipc_max_dos_name) {
      std::fprintf(err,
                   "desktrio-print: %s: its DOS name %s is longer than the 71 characters the "
                   "spooler keeps\n",
                   files[i].c_str(), a.text.c_str());
      return 1;
    }
    dos_names.push_back(a.text);
  }
  // The first failure ends the run, but files already reported as queued stay queued.
  for (size_t i = 0; i < files.size(); i++) {
    ipc_answer a;
    ipc_request r{ipc_request::print, dos_names[i], copies, del};
    // Giving up would say "not queued" of a file the spooler takes, and prints, once the
    // dialog goes: desktrio-print says it waits instead, and goes on waiting.
    auto waiting = [&] {
      std::fprintf(err,
                   "desktrio-print: %s: waiting for the Print Spooler to take it (an alert or "
                   "dialog may be open on desktrio's desktop)\n",
                   files[i].c_str());
      // The note must appear while the program is still blocked in ask, even if err is a buffered
      // stream.
      std::fflush(err);
    };
    if (!client.ask(r, &a, wait_note_ms, &why, waiting)) {
      std::fprintf(err, "desktrio-print: %s: %s\n", files[i].c_str(), why.c_str());
      return 1;
    }
    // Both "dropped" and "error" end here, with the server's reason in a.text.
    if (a.kind != ipc_answer::queued) {
      std::fprintf(err, "desktrio-print: %s was not queued: %s\n", files[i].c_str(),
                   a.text.c_str());
      return 1;
    }
    std::fprintf(out, "queued %s\n", dos_names[i].c_str());
  }
  return 0;
}
