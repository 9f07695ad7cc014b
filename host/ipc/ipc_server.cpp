#include "host/ipc/ipc_server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <list>
#include <mutex>
#include <string>
#include <vector>

#include "host/clock/clock.h"
#include "host/ipc/ipc_dir.h"
#include "host/ipc/ipc_protocol.h"
#include "platform/abi/messages.h"

namespace {

// Answers not yet taken by the peer: past this, its requests are neither read nor handled
// until it reads, so a peer that sends and never reads cannot make the server keep them all.
constexpr size_t max_unsent = 16 * ipc_max_line;

// What the accessory's thread keeps for one connection: its application id (-1 none yet,
// -2 the connection is gone).
struct app_link {
  int16_t id = -1;
};

}  // namespace

// Between the accessory's thread and the server's: answers to hand out, and the wake-up.
struct ipc_server::shared {
  std::mutex mutex;
  struct reply {
    uint64_t serial;
    ipc_answer answer;
  };
  std::deque<reply> replies;
  int wake_fd = -1;
  std::atomic<bool> stopping{false};
  std::atomic<int> refused{0};

  ~shared() {
    if (wake_fd >= 0) close(wake_fd);
  }
  void push(uint64_t serial, ipc_answer answer) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      replies.push_back({serial, std::move(answer)});
    }
    wake();
  }
  void wake() {
    uint64_t one = 1;
    ssize_t n = write(wake_fd, &one, sizeof one);
    (void)n;
  }
};

namespace {

struct connection {
  int fd = -1;
  uint64_t serial = 0;
  std::string in, out;
  bool pending = false;
  bool closing = false;  // close once out is written
  int64_t last_ms = 0;
  std::shared_ptr<app_link> link = std::make_shared<app_link>();
};

}  // namespace

ipc_server::ipc_server(ipc_env& env, ipc_server_options options)
    : env_(env), options_(std::move(options)), shared_(std::make_shared<shared>()) {
  if (!options_.uid_given) options_.uid = geteuid();
}

ipc_server::~ipc_server() { stop(); }

int ipc_server::refused_peers() const { return shared_->refused.load(); }

bool ipc_server::start(std::string* error) {
  std::string dir = options_.dir.empty() ? ipc_runtime_dir() : options_.dir;
  if (dir.empty()) {
    *error = "there is no private directory for the socket (neither XDG_RUNTIME_DIR nor HOME)";
    return false;
  }
  path_ = ipc_socket_path_in(dir);
  sockaddr_un addr;
  if (!ipc_socket_address(path_, &addr, error)) return false;
  dir_fd_ = ipc_open_dir(dir, options_.uid, error);
  if (dir_fd_ < 0) return false;
  auto give_up = [&](std::string why) {
    *error = std::move(why);
    if (listen_fd_ >= 0) close(listen_fd_);
    listen_fd_ = -1;
    close(dir_fd_);
    dir_fd_ = -1;
    return false;
  };
  struct stat st;
  if (fstatat(dir_fd_, ipc_socket_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (!S_ISSOCK(st.st_mode)) return give_up(path_ + " exists and is not a socket");
    int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    bool live = probe >= 0 && connect(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    if (probe >= 0) close(probe);
    if (live) return give_up("another desktrio already listens at " + path_);
    unlinkat(dir_fd_, ipc_socket_name, 0);  // left behind by a desktrio that ended
  }
  // The socket is bound and listening under a name of its own, and only then renamed to the
  // one clients look for: a client that finds the name is answered, never refused by a socket
  // that does not listen yet.
  std::string temp_name = "print." + std::to_string(getpid());
  std::string temp_path = dir + "/" + temp_name;
  sockaddr_un temp_addr;
  if (!ipc_socket_address(temp_path, &temp_addr, error)) return give_up(*error);
  unlinkat(dir_fd_, temp_name.c_str(), 0);  // left behind by a start of this pid that failed
  listen_fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (listen_fd_ < 0 ||
      bind(listen_fd_, reinterpret_cast<sockaddr*>(&temp_addr), sizeof temp_addr) != 0)
    return give_up(path_ + ": " + std::strerror(errno));
  // The socket is bound by its path: it must have landed in the directory opened, which is
  // the one stop() removes it from.
  if (fstatat(dir_fd_, temp_name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISSOCK(st.st_mode))
    return give_up(dir + " was replaced while desktrio started");
  socket_dev_ = st.st_dev;
  socket_ino_ = st.st_ino;
  if (fchmodat(dir_fd_, temp_name.c_str(), 0600, 0) != 0 || listen(listen_fd_, 16) != 0) {
    std::string why = path_ + ": " + std::strerror(errno);
    unlinkat(dir_fd_, temp_name.c_str(), 0);
    return give_up(why);
  }
  // Another desktrio that started meanwhile keeps the name it took.
  if (renameat2(dir_fd_, temp_name.c_str(), dir_fd_, ipc_socket_name, RENAME_NOREPLACE) != 0) {
    std::string why = errno == EEXIST ? "another desktrio already listens at " + path_
                                      : path_ + ": " + std::strerror(errno);
    unlinkat(dir_fd_, temp_name.c_str(), 0);
    return give_up(why);
  }
  shared_->wake_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (shared_->wake_fd < 0) {
    std::string why = std::string("eventfd: ") + std::strerror(errno);
    remove_socket();
    return give_up(why);
  }
  thread_ = std::thread([this] { run(); });
  return true;
}

void ipc_server::remove_socket() {
  struct stat st;
  // Only our own socket: another desktrio may listen there now, if someone removed ours.
  if (fstatat(dir_fd_, ipc_socket_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
      st.st_dev == socket_dev_ && st.st_ino == socket_ino_)
    unlinkat(dir_fd_, ipc_socket_name, 0);
}

void ipc_server::stop() {
  if (!thread_.joinable()) return;
  shared_->stopping.store(true);
  shared_->wake();
  thread_.join();
  close(listen_fd_);
  listen_fd_ = -1;
  remove_socket();
  close(dir_fd_);
  dir_fd_ = -1;
}

void ipc_server::run() {
  std::list<connection> conns;
  uint64_t next_serial = 1;
  ipc_env& env = env_;
  const ipc_server_options& opt = options_;
  std::shared_ptr<shared> sh = shared_;

  auto drop = [&](connection& c) {
    close(c.fd);
    c.fd = -1;
    auto link = c.link;
    env.post([&env, link] {
      if (link->id >= 0) env.unregister_app(link->id);
      link->id = -2;
    });
  };
  auto answer = [](connection& c, ipc_answer a) { c.out += ipc_format_answer(a); };
  auto error = [&](connection& c, std::string why) {
    answer(c, {ipc_answer::error, std::move(why)});
  };

  auto handle = [&](connection& c, std::string_view line) {
    ipc_request r;
    std::string why;
    if (!ipc_parse_request(line, &r, &why)) return error(c, why);
    if (r.kind == ipc_request::where) {
      std::optional<std::string> dos = opt.to_dos ? opt.to_dos(r.path) : std::nullopt;
      if (!dos) return error(c, ipc_not_on_drives);
      return answer(c, {ipc_answer::ok, *dos});
    }
    if (r.path.size() > ipc_max_dos_name) {
      return error(c, "the spooler keeps names of up to 71 characters");
    }
    std::optional<uint64_t> bytes = opt.dos_file_bytes ? opt.dos_file_bytes(r.path) : std::nullopt;
    if (!bytes) return error(c, "no such file on desktrio's drives");
    // The spooler would print the first 4 GiB of a larger file and take it as printed.
    if (*bytes > ipc_max_file_bytes) {
      return error(c, "the file holds " + std::to_string(*bytes) + " bytes, more than the " +
                          std::to_string(ipc_max_file_bytes) + " (4 GiB) the spooler can print");
    }
    c.pending = true;
    uint64_t serial = c.serial;
    auto link = c.link;
    auto was_queued = opt.was_queued;
    env.post([&env, sh, link, serial, r, was_queued] {
      if (link->id == -2) return;  // the connection is gone
      if (link->id == -1) {
        link->id = env.register_app([sh, serial, was_queued](const int16_t* words) {
          if (words[0] != msg_print_reply) return;
          if (!was_queued || was_queued()) {
            sh->push(serial, {ipc_answer::queued, ""});
          } else {
            sh->push(serial, {ipc_answer::dropped, "the print queue is full"});
          }
        });
        if (link->id < 0) {
          link->id = -1;
          return sh->push(serial, {ipc_answer::error, "desktrio has no application id left"});
        }
      }
      if (!env.post_print(link->id, r.path, r.copies, r.delete_after ? 1 : 0)) {
        sh->push(serial, {ipc_answer::error, "desktrio's message queue is full"});
      }
    });
  };

  while (!sh->stopping.load()) {
    std::vector<pollfd> fds;
    fds.push_back({sh->wake_fd, POLLIN, 0});
    fds.push_back({listen_fd_, POLLIN, 0});
    int64_t now = clock_monotonic_ms();
    int timeout = 1000;
    for (auto& c : conns) {
      short events = 0;
      if (!c.pending && !c.closing && c.out.size() < max_unsent) events |= POLLIN;
      if (!c.out.empty()) events |= POLLOUT;
      fds.push_back({c.fd, events, 0});
      if (!c.pending) {
        int64_t left = c.last_ms + opt.idle_timeout_ms - now;
        if (left < timeout) timeout = left < 0 ? 0 : static_cast<int>(left);
      }
    }
    if (poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) break;
    now = clock_monotonic_ms();

    if (fds[0].revents & POLLIN) {
      uint64_t n;
      ssize_t got = read(sh->wake_fd, &n, sizeof n);
      (void)got;
    }
    std::deque<shared::reply> replies;
    {
      std::lock_guard<std::mutex> lock(sh->mutex);
      replies.swap(sh->replies);
    }
    for (auto& r : replies) {
      for (auto& c : conns) {
        if (c.serial != r.serial || !c.pending) continue;
        c.pending = false;
        c.last_ms = now;
        answer(c, r.answer);
      }
    }

    // Connections in the order polled, then new ones.
    size_t i = 2;
    for (auto& c : conns) {
      short rev = fds[i++].revents;
      if (c.fd < 0) continue;
      // The peer has gone while nothing was read from it (its request pending, say): poll
      // says so at once on every turn, so it is let go now.
      if ((rev & (POLLHUP | POLLERR)) && !(rev & POLLIN)) {
        drop(c);
        continue;
      }
      if (rev & POLLIN) {
        char buf[4096];
        ssize_t n = read(c.fd, buf, sizeof buf);
        if (n <= 0) {
          if (n == 0 || (errno != EAGAIN && errno != EINTR)) drop(c);
          continue;
        }
        c.in.append(buf, static_cast<size_t>(n));
        c.last_ms = now;
      }
      while (!c.pending && !c.closing && c.out.size() < max_unsent) {
        // A line, or what has come of one so far, with its newline: at most ipc_max_line.
        size_t nl = c.in.find('\n');
        if ((nl == std::string::npos ? c.in.size() : nl) >= ipc_max_line) {
          error(c, "a request is at most 1024 bytes");
          c.closing = true;
          break;
        }
        if (nl == std::string::npos) break;
        std::string line = c.in.substr(0, nl);
        c.in.erase(0, nl + 1);
        handle(c, line);
      }
      if (!c.out.empty()) {
        ssize_t n = send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) c.out.erase(0, static_cast<size_t>(n));
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
          drop(c);
          continue;
        }
      }
      if (c.closing && c.out.empty()) {
        drop(c);
        continue;
      }
      if (!c.pending && now - c.last_ms >= opt.idle_timeout_ms) drop(c);
    }
    conns.remove_if([](const connection& c) { return c.fd < 0; });

    if (fds[1].revents & POLLIN) {
      for (;;) {
        int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) break;
        std::string why;
        if (!ipc_peer_allowed(fd, opt.uid, &why)) {
          sh->refused.fetch_add(1);
          close(fd);
          continue;
        }
        if (static_cast<int>(conns.size()) >= opt.max_connections) {
          std::string busy = ipc_format_answer({ipc_answer::error, "too many connections"});
          ssize_t n = send(fd, busy.data(), busy.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
          (void)n;
          close(fd);
          continue;
        }
        connection c;
        c.fd = fd;
        c.serial = next_serial++;
        c.last_ms = now;
        conns.push_back(std::move(c));
      }
    }
  }
  for (auto& c : conns) {
    if (c.fd >= 0) drop(c);
  }
}
