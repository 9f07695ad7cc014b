// The file and character devices, and opening a device from its spec.
#include "host/printer/printer_devices.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "host/clock/clock.h"
#include "host/log/log.h"

namespace {

// While another holds a printer file's lock, how often it is tried again.
constexpr int64_t lock_retry_ms = 5;
// After a form feed a burst ends after this much idle time, or the idle time if shorter.
constexpr int64_t form_feed_idle_us = 1000 * 1000;

void nap_ms(long ms) {
  timespec ts{ms / 1000, (ms % 1000) * 1000000};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

// Writes all of a run with async-signal-safe calls, waiting up to 2 s whenever the device
// cannot take more.
bool write_all_in_signal(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};
      if (::poll(&p, 1, 2000) > 0 && (p.revents & POLLOUT)) continue;
    }
    return false;
  }
  return true;
}

// A printer that goes away while we write to it must not end the program.
void ignore_broken_pipes() {
  struct sigaction old {};
  if (sigaction(SIGPIPE, nullptr, &old) == 0 && old.sa_handler == SIG_DFL) {
    signal(SIGPIPE, SIG_IGN);
  }
}

// A printer file: added to at its end, created when missing. Non-blocking, so that a FIFO
// without a reader is refused instead of hanging start-up.
constexpr int file_flags = O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

int open_char_device(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

}  // namespace

const char* printer_line_name(printer_line line) {
  switch (line) {
    case printer_line::ready:
      return "ready";
    case printer_line::busy:
      return "busy";
    case printer_line::not_selected:
      return "offline";
    case printer_line::timeout:
      return "timeout";
    case printer_line::failed:
      return "failed";
  }
  return "failed";
}

// What the file and the character device share.

printer_fd_device::~printer_fd_device() {
  if (fd_ >= 0) ::close(fd_);
}

printer_write_result printer_fd_device::write_fd(const uint8_t* data, size_t size) {
  ssize_t n;
  do {
    n = ::write(fd_, data, size);
  } while (n < 0 && errno == EINTR);
  if (n >= 0) {
    failed_ = false;
    return {static_cast<size_t>(n), false};
  }
  if (errno == EAGAIN) return {0, false};
  return fail(errno);
}

printer_write_result printer_fd_device::fail(int err) {
  failed_ = true;
  error_ = std::strerror(err);
  return {0, true};
}

bool printer_fd_device::wait_writable(int timeout_ms) {
  if (fd_ < 0) return false;  // gone
  pollfd p{fd_, POLLOUT, 0};
  ::poll(&p, 1, timeout_ms);
  return true;
}

bool printer_fd_device::write_in_signal(const uint8_t* data, size_t size) {
  return fd_ >= 0 && write_all_in_signal(fd_, data, size);
}

// The file device.

std::unique_ptr<printer_file_device> printer_file_device::open(const std::string& path,
                                                               std::string* error,
                                                               int64_t idle_us) {
  int fd = ::open(path.c_str(), file_flags, 0666);
  if (fd < 0) {
    *error = "printer 0: cannot open " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    *error = "printer 0: " + path + " is a directory";
    return nullptr;
  }
  char real[PATH_MAX];
  std::string shown = realpath(path.c_str(), real) != nullptr ? std::string(real) : path;
  return std::unique_ptr<printer_file_device>(new printer_file_device(fd, shown, idle_us));
}

void printer_file_device::follow_path() {
  struct stat named, held;
  if (::stat(path_.c_str(), &named) == 0 && ::fstat(fd_, &held) == 0 &&
      named.st_dev == held.st_dev && named.st_ino == held.st_ino)
    return;
  int fd = ::open(path_.c_str(), file_flags, 0666);
  if (fd < 0) return;  // on into the file it has, as it would without a path to follow
  ::close(fd_);
  fd_ = fd;
}

bool printer_file_device::try_lock() {
  if (locked_) return true;
  follow_path();
  int got;
  do {
    got = ::flock(fd_, LOCK_EX | LOCK_NB);
  } while (got != 0 && errno == EINTR);
  if (got != 0 && errno == EWOULDBLOCK) {
    if (!locked_out_) line_changed();
    locked_out_ = true;
    return false;
  }
  // Taken, or locks are not to be had here (written all the same).
  if (locked_out_) line_changed();
  locked_out_ = false;
  locked_ = got == 0;
  return true;
}

void printer_file_device::unlock() {
  if (locked_) ::flock(fd_, LOCK_UN);
  locked_ = false;
}

printer_line printer_file_device::line(uint64_t next) {
  if (locked_out_) {
    int64_t now = clock_monotonic_ms();
    if (now < next_try_ms_) return printer_line::busy;
    next_try_ms_ = now + lock_retry_ms;
    if (!try_lock()) return printer_line::busy;
  }
  return printer_fd_device::line(next);
}

printer_write_result printer_file_device::write(const uint8_t* data, size_t size) {
  if (!try_lock()) {
    next_try_ms_ = clock_monotonic_ms() + lock_retry_ms;
    return {0, false};
  }
  printer_write_result r = write_fd(data, size);
  if (r.taken > 0) {
    wrote_ = true;
    last_was_form_feed_ = data[r.taken - 1] == 0x0C;
  }
  return r;
}

// At exit the burst waits for the lock as it would for a slow device.
bool printer_file_device::wait_writable(int timeout_ms) {
  int64_t deadline = clock_monotonic_ms() + timeout_ms;
  while (!try_lock()) {
    if (clock_monotonic_ms() >= deadline) return true;
    nap_ms(lock_retry_ms);
  }
  // What is left of the wait, at most timeout_ms.
  int left_ms = static_cast<int>(std::max<int64_t>(deadline - clock_monotonic_ms(), 0));
  return printer_fd_device::wait_writable(left_ms);
}

bool printer_file_device::write_in_signal(const uint8_t* data, size_t size) {
  int64_t deadline = clock_monotonic_ms() + 2000;
  while (!try_lock()) {
    if (clock_monotonic_ms() >= deadline) return false;
    nap_ms(lock_retry_ms);
  }
  return printer_fd_device::write_in_signal(data, size);
}

// The burst ends, and the lock goes, once the file has had nothing for the idle time.
void printer_file_device::poll(int64_t now_us) {
  if (wrote_) {
    wrote_ = false;
    last_write_us_ = now_us;
  }
  if (locked_ && now_us >= next_poll_us()) unlock();
}

int64_t printer_file_device::next_poll_us() const {
  if (!locked_) return std::numeric_limits<int64_t>::max();
  if (wrote_) return 0;  // poll() has yet to see the latest write
  int64_t idle = last_was_form_feed_ ? std::min(idle_us_, form_feed_idle_us) : idle_us_;
  return last_write_us_ + idle;
}

size_t printer_file_device::finish(int) {
  unlock();
  return 0;
}

std::string printer_file_device::label() const {
  return "file " + path_.substr(path_.rfind('/') + 1);
}

std::string printer_file_device::line_reason() const {
  return locked_out_ ? "another program is printing to the file" : "";
}

// The character device.

std::unique_ptr<printer_char_device> printer_char_device::open(const std::string& path,
                                                               std::string* error) {
  int fd = open_char_device(path);
  if (fd < 0) {
    *error = "printer 0: cannot open the device " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !(S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) {
    ::close(fd);
    *error = "printer 0: " + path + " is not a character device (use file:" + path + " for a file)";
    return nullptr;
  }
  ignore_broken_pipes();
  return std::unique_ptr<printer_char_device>(new printer_char_device(fd, path));
}

printer_write_result printer_char_device::fail(int err) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  return printer_fd_device::fail(err);
}

printer_write_result printer_char_device::write(const uint8_t* data, size_t size) {
  if (fd_ < 0) {
    fd_ = open_char_device(path_);
    if (fd_ < 0) return fail(errno);
  }
  pollfd p{fd_, POLLOUT, 0};
  if (::poll(&p, 1, 0) < 0) return {0, false};
  if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) return fail(EIO);
  if (!(p.revents & POLLOUT)) return {0, false};
  return write_fd(data, size);
}

// Opening from a spec.

void printer_report_loss(uint64_t lost, const std::string& to, const std::string& why) {
  log_say("printer 0: " + std::to_string(lost) + " bytes could not be delivered to " + to +
          (why.empty() ? "" : ": " + why));
}

std::unique_ptr<printer_device> printer_open(const std::string& spec, std::string* error,
                                             const printer_open_options& options) {
  auto after = [&](const char* prefix) { return spec.substr(std::strlen(prefix)); };
  if (spec.rfind("file:", 0) == 0) {
    if (after("file:").empty()) {
      *error = "printer 0: file: needs a path, as in file:desktrio.prn";
      return nullptr;
    }
    return printer_file_device::open(after("file:"), error, options.idle_us);
  }
  if (spec.rfind("device:", 0) == 0) {
    if (after("device:").empty()) {
      *error = "printer 0: device: needs a path, as in device:/dev/usb/lp0";
      return nullptr;
    }
    return printer_char_device::open(after("device:"), error);
  }
#ifndef DESKTRIO_NO_CUPS  // the page's build has no print server
  if (spec == "cups" || spec.rfind("cups:", 0) == 0) {
    printer_cups_settings settings;
    settings.queue = spec == "cups" ? "" : after("cups:");
    if (spec != "cups" && settings.queue.empty()) {
      *error = "printer 0: cups: needs a queue, as in cups:Office (or cups for the default one)";
      return nullptr;
    }
    settings.idle_us = options.idle_us;
    settings.format = options.format;
    return printer_cups_device::open(settings, error);
  }
#endif
  *error =
      "printer 0: unknown printer '" + spec + "' (use file:PATH, device:PATH, cups or cups:QUEUE)";
  return nullptr;
}
