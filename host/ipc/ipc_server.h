// desktrio's end of the print socket: other programs of the same user ask it where a file
// lies on desktrio's drives and have files printed; each print request becomes a message 100
// to the accessory from an application id of the connection's own, and the accessory's reply
// (message 101) becomes the answer the program waits for.
//
// One thread listens and serves every connection; the accessory's state is touched only on
// its own thread, through what ipc_env posts there.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

// The window environment as the server needs it.
class ipc_env {
 public:
  virtual ~ipc_env() = default;
  // Any thread: runs work on the accessory's thread, in the order posted.
  virtual void post(std::function<void()> work) = 0;
  // The accessory's thread only. A new application id whose messages from the accessory
  // reach receiver (on that thread), or -1 when none is left.
  virtual int16_t register_app(std::function<void(const int16_t* words)> receiver) = 0;
  virtual void unregister_app(int16_t id) = 0;
  // Message 100 from the application, the name copied into storage the environment owns;
  // false when it could not be queued.
  virtual bool post_print(int16_t from, const std::string& dos_name, uint16_t copies,
                          int16_t delete_after) = 0;
};

struct ipc_server_options {
  std::string dir;  // empty: ipc_runtime_dir()
  uid_t uid = 0;    // the only uid served; set by ipc_server from geteuid() unless given
  bool uid_given = false;
  // Any thread: the DOS path of an existing Linux file on one of the drives, none when no
  // drive holds it.
  std::function<std::optional<std::string>(const std::string& linux_path)> to_dos;
  // Any thread: the size of the existing file the DOS path names inside its drive, none when
  // it names none.
  std::function<std::optional<uint64_t>(const std::string& dos_path)> dos_file_bytes;
  // The accessory's thread, as the reply arrives: whether the request it answers was queued
  // (the reply itself says nothing); unset means it was. desktrio's program reads it from the
  // accessory (app/print_outcome.h).
  std::function<bool()> was_queued;
  int max_connections = 16;
  int64_t idle_timeout_ms = 30000;  // a connection with nothing pending and nothing sent
};

class ipc_server {
 public:
  ipc_server(ipc_env& env, ipc_server_options options);
  ~ipc_server();
  ipc_server(const ipc_server&) = delete;
  ipc_server& operator=(const ipc_server&) = delete;

  // Prepares the directory, binds the socket and starts the thread; false with a one-line
  // reason (the directory is not private, another desktrio listens there, ...).
  bool start(std::string* error);
  // Stops the thread, closes every connection and removes the socket from the directory
  // opened at start, if it is still the socket bound there.
  void stop();
  const std::string& socket_path() const { return path_; }

  // For tests: connections refused for their uid so far.
  int refused_peers() const;

 private:
  struct shared;
  void run();
  void remove_socket();

  ipc_env& env_;
  ipc_server_options options_;
  std::string path_;
  int dir_fd_ = -1;  // the directory, as opened and checked at start
  dev_t socket_dev_ = 0;
  ino_t socket_ino_ = 0;
  int listen_fd_ = -1;
  std::shared_ptr<shared> shared_;
  std::thread thread_;
};
