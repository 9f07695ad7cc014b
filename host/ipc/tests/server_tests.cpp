// The print socket end to end inside one process: the server over desktrio's real drives
// (host/dos) and an environment of the test's own whose thread plays the accessory, which
// answers every message 100 with message 101 as the spooler does; desktrio-print's own
// main is the client.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/clock/clock.h"
#include "host/dos/dos_host.h"
#include "host/ipc/ipc_client.h"
#include "host/ipc/ipc_dir.h"
#include "host/ipc/ipc_server.h"

// While a test sets it, the path a client looks for, and how often it was there when the
// server began to listen: a client that came then would have been refused, and told that
// desktrio is not running. listen() below stands in for the C library's for this program.
std::atomic<const char*> listen_watch{nullptr};
std::atomic<int> found_before_listening{0};

extern "C" int listen(int fd, int backlog) noexcept {
  using listen_fn = int (*)(int, int);
  static const listen_fn real = reinterpret_cast<listen_fn>(dlsym(RTLD_NEXT, "listen"));
  if (const char* path = listen_watch.load()) {
    struct stat st;
    if (lstat(path, &st) == 0) ++found_before_listening;
  }
  return real(fd, backlog);
}

namespace {

namespace fs = std::filesystem;

class fake_env final : public ipc_env {
 public:
  struct print {
    int16_t from;
    std::string name;
    uint16_t copies;
    int16_t delete_after;
  };

  fake_env() : main_([this] { loop(); }) {}
  ~fake_env() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
    }
    cv_.notify_all();
    main_.join();
  }

  void post(std::function<void()> work) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      work_.push_back(std::move(work));
    }
    cv_.notify_all();
  }
  int16_t register_app(std::function<void(const int16_t*)> receiver) override {
    check_main();
    if (static_cast<int>(apps_.size()) >= max_apps) return -1;
    int16_t id = next_id_++;
    apps_[id] = std::move(receiver);
    return id;
  }
  void unregister_app(int16_t id) override {
    check_main();
    apps_.erase(id);
    std::lock_guard<std::mutex> lock(mutex_);
    unregistered_.push_back(id);
    cv_.notify_all();
  }
  bool post_print(int16_t from, const std::string& name, uint16_t copies,
                  int16_t delete_after) override {
    check_main();
    if (apps_.count(from) == 0) return false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      prints_.push_back({from, name, copies, delete_after});
    }
    // The accessory handles the message at its next pass and replies to the sender; one
    // that holds its replies (in a dialog, say) gives them once it is let go.
    if (reply) {
      answer(from);
    } else if (hold) {
      held_.push_back(from);
    }
    return true;
  }
  // The replies held so far are given, and the next ones at once.
  void let_go() {
    post([this] {
      hold = false;
      for (int16_t from : held_) answer(from);
      held_.clear();
      reply = true;
    });
  }

  std::vector<print> prints() {
    std::lock_guard<std::mutex> lock(mutex_);
    return prints_;
  }
  // The ids given back so far, once there are at least n of them (or after 30 s: a loaded
  // machine and a sanitizer build may keep the server's thread from its turn for long).
  std::vector<int16_t> unregistered(size_t n = 0) {
    std::unique_lock<std::mutex> lock(mutex_);
    cv_.wait_for(lock, std::chrono::seconds(30), [&] { return unregistered_.size() >= n; });
    return unregistered_;
  }
  // Waits until the accessory's thread has run everything posted so far.
  void settle() {
    std::mutex m;
    std::condition_variable done;
    bool flag = false;
    post([&] {
      std::lock_guard<std::mutex> lock(m);
      flag = true;
      done.notify_all();
    });
    std::unique_lock<std::mutex> lock(m);
    done.wait(lock, [&] { return flag; });
  }
  bool on_main() const { return std::this_thread::get_id() == main_.get_id(); }

  std::atomic<bool> reply{true};  // set by the test, read on the accessory's thread
  std::atomic<bool> hold{false};  // without reply: keep the senders for let_go()
  int max_apps = 100;
  std::atomic<int> off_main{0};

 private:
  void check_main() {
    if (!on_main()) off_main++;
  }
  void answer(int16_t from) {
    post([this, from] {
      auto it = apps_.find(from);
      int16_t words[8] = {101, 1, 0, 0, 0, 0, 0, 0};
      if (it != apps_.end()) it->second(words);
    });
  }
  void loop() {
    for (;;) {
      std::function<void()> w;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        cv_.wait(lock, [&] { return quit_ || !work_.empty(); });
        if (work_.empty()) return;
        w = std::move(work_.front());
        work_.pop_front();
      }
      w();
    }
  }

  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> work_;
  bool quit_ = false;
  std::map<int16_t, std::function<void(const int16_t*)>> apps_;
  int16_t next_id_ = 2;
  std::vector<print> prints_;
  std::vector<int16_t> held_;  // on the accessory's thread
  std::vector<int16_t> unregistered_;
  std::thread main_;
};

class IpcServer : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ipc_server_tests.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    base_ = tmpl;
    drive_ = base_ + "/drive";
    outside_ = base_ + "/outside";
    run_dir_ = base_ + "/run";
    fs::create_directories(drive_ + "/DOCS");
    fs::create_directories(outside_);
    write(drive_ + "/DOCS/LETTER.TXT", "dear");
    write(drive_ + "/NOTE.TXT", "note");
    write(outside_ + "/SECRET.TXT", "secret");
    std::string why;
    ASSERT_TRUE(dos_.add_drive('C', drive_, &why)) << why;
    options_.dir = run_dir_;
    options_.to_dos = [this](const std::string& p) { return dos_.linux_to_dos(p); };
    options_.dos_file_bytes = [this](const std::string& d) { return dos_.file_bytes(d); };
  }
  void TearDown() override {
    server_.reset();
    fs::remove_all(base_);
  }
  static void write(const std::string& path, const std::string& contents) {
    std::ofstream(path) << contents;
  }
  static std::string read_file(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void start() {
    server_ = std::make_unique<ipc_server>(env_, options_);
    std::string why;
    ASSERT_TRUE(server_->start(&why)) << why;
  }
  // desktrio-print with these arguments: exit status, and what it wrote. It waits up to 30 s
  // for each answer, as no test here needs it to give up sooner.
  int print(std::vector<std::string> args, std::string* out = nullptr, std::string* err = nullptr) {
    std::vector<char*> argv;
    std::string name = "desktrio-print";
    argv.push_back(name.data());
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    char* out_buf = nullptr;
    char* err_buf = nullptr;
    size_t out_len = 0, err_len = 0;
    FILE* o = open_memstream(&out_buf, &out_len);
    FILE* e = open_memstream(&err_buf, &err_len);
    int rc = ipc_print_main(static_cast<int>(args.size() + 1), argv.data(), o, e, run_dir_, 30000);
    std::fclose(o);
    std::fclose(e);
    if (out) *out = out_buf;
    if (err) *err = err_buf;
    std::free(out_buf);
    std::free(err_buf);
    env_.settle();
    return rc;
  }
  // A raw connection to the server, for what desktrio-print never sends.
  int connect_raw() {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, server_->socket_path().c_str());
    EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    return fd;
  }
  // Everything the server writes until it closes the connection or a line ends.
  static std::string read_line(int fd) {
    std::string s;
    char c;
    while (recv(fd, &c, 1, 0) == 1) {
      s += c;
      if (c == '\n') break;
    }
    return s;
  }
  static void send_all(int fd, const std::string& s) {
    ASSERT_EQ(send(fd, s.data(), s.size(), MSG_NOSIGNAL), static_cast<ssize_t>(s.size()));
  }

  std::string base_, drive_, outside_, run_dir_;
  virtual_clock clock_;
  dos_host dos_{clock_};
  fake_env env_;
  ipc_server_options options_;
  std::unique_ptr<ipc_server> server_;
};

TEST_F(IpcServer, TheRoundTripQueuesEachFileAsTheDosNameOfItsDrive) {
  start();
  std::string out, err;
  ASSERT_EQ(print({drive_ + "/DOCS/LETTER.TXT", drive_ + "/NOTE.TXT", "--copies", "3", "--delete"},
                  &out, &err),
            0)
      << err;
  EXPECT_EQ(out, "queued C:\\DOCS\\LETTER.TXT\nqueued C:\\NOTE.TXT\n");
  auto p = env_.prints();
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0].name, "C:\\DOCS\\LETTER.TXT");
  EXPECT_EQ(p[1].name, "C:\\NOTE.TXT");
  for (auto& x : p) {
    EXPECT_EQ(x.copies, 3);
    EXPECT_EQ(x.delete_after, 1);
  }
  EXPECT_EQ(p[0].from, p[1].from) << "one application id for the connection";
  EXPECT_GE(p[0].from, 2);
  EXPECT_EQ(env_.off_main.load(), 0) << "the environment was touched off its thread";
  // The connection's id goes away with it.
  EXPECT_EQ(env_.unregistered(1), (std::vector<int16_t>{p[0].from}));
}

TEST_F(IpcServer, EachConnectionHasItsOwnApplicationId) {
  start();
  ASSERT_EQ(print({drive_ + "/NOTE.TXT"}), 0);
  ASSERT_EQ(print({drive_ + "/NOTE.TXT"}), 0);
  auto p = env_.prints();
  ASSERT_EQ(p.size(), 2u);
  EXPECT_NE(p[0].from, p[1].from);
  EXPECT_EQ(p[0].copies, 1);
  EXPECT_EQ(p[0].delete_after, 0);
}

TEST_F(IpcServer, ARelativePathIsTheCallersOwn) {
  start();
  auto cwd = fs::current_path();
  fs::current_path(drive_ + "/DOCS");
  std::string out;
  int rc = print({"LETTER.TXT"}, &out);
  fs::current_path(cwd);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(out, "queued C:\\DOCS\\LETTER.TXT\n");
}

TEST_F(IpcServer, AFileOutsideTheDrivesIsRefusedAndNothingIsQueued) {
  start();
  fs::create_symlink(outside_ + "/SECRET.TXT", drive_ + "/LINK.TXT");
  struct outside_case {
    std::vector<std::string> args;
    const char* says;
  };
  const outside_case cases[] = {
      {{outside_ + "/SECRET.TXT"}, "is not on any of desktrio's drives"},
      {{"--delete", outside_ + "/SECRET.TXT"}, "cannot be deleted through it"},
      {{drive_ + "/NOTE.TXT", outside_ + "/SECRET.TXT"}, "is not on any of desktrio's drives"},
      {{drive_ + "/LINK.TXT"}, "is not on any of desktrio's drives"},
      {{drive_ + "/MISSING.TXT"}, "No such file"},
      {{drive_ + "/DOCS"}, "not a regular file"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.args.back());
    std::string err;
    EXPECT_EQ(print(k.args, nullptr, &err), 1);
    EXPECT_NE(err.find(k.says), std::string::npos) << err;
  }
  EXPECT_TRUE(env_.prints().empty());
  EXPECT_TRUE(fs::exists(outside_ + "/SECRET.TXT"));
}

// A file on a drive whose name (or a directory's on the way) MS-DOS cannot hold is on the
// drive all the same: that is what is wrong with it, not where it lies.
TEST_F(IpcServer, AFileOnADriveThatNoDosNameCanHoldIsSaidSo) {
  start();
  fs::create_directories(drive_ + "/ODD|DIR");
  write(drive_ + "/A?B.TXT", "a");
  write(drive_ + "/DOCS/X*Y.TXT", "x");
  write(drive_ + "/ODD|DIR/NOTE.TXT", "n");
  for (const std::string& f :
       {drive_ + "/A?B.TXT", drive_ + "/DOCS/X*Y.TXT", drive_ + "/ODD|DIR/NOTE.TXT"}) {
    SCOPED_TRACE(f);
    std::string err;
    EXPECT_EQ(print({drive_ + "/NOTE.TXT", f}, nullptr, &err), 1);
    EXPECT_EQ(err, "desktrio-print: " + f + ": no DOS name can hold this file's name\n");
  }
  EXPECT_TRUE(env_.prints().empty()) << "nothing is queued unless every file can be named";
}

TEST_F(IpcServer, ADosNameThatTriesToLeaveItsDriveIsRefused) {
  start();
  int fd = connect_raw();
  const char* names[] = {
      "C:\\..\\outside\\SECRET.TXT",
      "C:\\DOCS\\..\\..\\outside\\SECRET.TXT",
      "C:/../outside/SECRET.TXT",
      "D:\\NOTE.TXT",
      "C:\\DOCS",
      "C:\\NOPE.TXT",
  };
  for (const char* n : names) {
    SCOPED_TRACE(n);
    send_all(fd, std::string("print 1 1 ") + n + "\n");
    EXPECT_EQ(read_line(fd), "error no such file on desktrio's drives\n");
  }
  send_all(fd, "print 1 0 C:\\DOCS\\..\\NOTE.TXT\n");
  EXPECT_EQ(read_line(fd), "queued\n") << "'..' that stays inside is fine";
  close(fd);
  env_.settle();
  ASSERT_EQ(env_.prints().size(), 1u);
  EXPECT_TRUE(fs::exists(outside_ + "/SECRET.TXT"));
}

TEST_F(IpcServer, GarbageIsAnsweredAndTheConnectionStaysUsable) {
  start();
  int fd = connect_raw();
  const std::string garbage[] = {
      "hello\n",
      "\n",
      std::string("where /a\0b\n", 11),
      "print 1 0\n",
      "print 70000 0 C:\\A\n",
      "\x01\x02\x03\xff\n",
      "where C:\\NOTE.TXT\n",
  };
  for (const auto& g : garbage) {
    send_all(fd, g);
    std::string answer = read_line(fd);
    EXPECT_EQ(answer.rfind("error ", 0), 0u) << answer;
  }
  send_all(fd, "where " + drive_ + "/NOTE.TXT\n");
  EXPECT_EQ(read_line(fd), "ok C:\\NOTE.TXT\n");
  close(fd);
  EXPECT_TRUE(env_.prints().empty());
}

TEST_F(IpcServer, AnOversizedRequestIsRefusedAndTheConnectionClosed) {
  start();
  for (size_t size : {size_t(1024), size_t(5000), size_t(1 << 20)}) {
    SCOPED_TRACE(size);
    int fd = connect_raw();
    std::string big = "where /" + std::string(size, 'a');
    // The server may close before everything is sent; that is its answer too.
    send(fd, big.data(), big.size(), MSG_NOSIGNAL);
    EXPECT_EQ(read_line(fd), "error a request is at most 1024 bytes\n");
    EXPECT_EQ(read_line(fd), "") << "closed";
    close(fd);
  }
  // A line of exactly 1024 bytes with its '\n' is still a request.
  int fd = connect_raw();
  send_all(fd, "where /" + std::string(1024 - 8, 'a') + "\n");
  EXPECT_EQ(read_line(fd), "error no file there on any of desktrio's drives\n");
  close(fd);
}

TEST_F(IpcServer, ANameLongerThanTheSpoolerKeepsIsRefusedBeforeItIsSent) {
  std::string deep = drive_;
  std::string dos = "C:";
  for (int i = 0; i < 8; i++) {
    deep += "/DIRECTORY";
    dos += "\\DIRECTORY";
  }
  fs::create_directories(deep);
  write(deep + "/A.TXT", "a");
  start();
  std::string err;
  EXPECT_EQ(print({deep + "/A.TXT"}, nullptr, &err), 1);
  EXPECT_NE(err.find("longer than the 71 characters"), std::string::npos) << err;
  int fd = connect_raw();
  send_all(fd, "print 1 0 " + dos + "\\A.TXT\n");
  EXPECT_EQ(read_line(fd), "error the spooler keeps names of up to 71 characters\n");
  close(fd);
  EXPECT_TRUE(env_.prints().empty());
}

TEST_F(IpcServer, AFileLargerThanTheSpoolerPrintsWholeIsRefused) {
  // Sparse files: 5 GiB, and exactly 4 GiB, which is printed whole.
  const uint64_t four_gib = uint64_t(1) << 32;
  fs::resize_file(fs::path(drive_) / "NOTE.TXT", 5 * four_gib / 4);
  write(drive_ + "/EXACT.TXT", "");
  fs::resize_file(fs::path(drive_) / "EXACT.TXT", four_gib);
  start();
  int fd = connect_raw();
  for (const char* flags : {"1 1", "3 0"}) {
    SCOPED_TRACE(flags);
    send_all(fd, std::string("print ") + flags + " C:\\NOTE.TXT\n");
    EXPECT_EQ(read_line(fd),
              "error the file holds 5368709120 bytes, more than the 4294967296 (4 GiB) the "
              "spooler can print\n");
  }
  send_all(fd, "print 1 1 C:\\EXACT.TXT\n");
  EXPECT_EQ(read_line(fd), "queued\n");
  close(fd);
  std::string err;
  EXPECT_EQ(print({"--delete", drive_ + "/NOTE.TXT"}, nullptr, &err), 1);
  EXPECT_NE(err.find("5368709120 bytes is more than the 4 GiB"), std::string::npos) << err;
  env_.settle();
  auto p = env_.prints();
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].name, "C:\\EXACT.TXT");
  EXPECT_EQ(fs::file_size(drive_ + "/NOTE.TXT"), 5 * four_gib / 4);
}

TEST_F(IpcServer, ARequestTheSpoolerDroppedIsNotReportedAsQueued) {
  // The accessory drops the request for NOTE.TXT; the probe is asked as each reply arrives.
  options_.was_queued = [this] {
    EXPECT_TRUE(env_.on_main());
    return env_.prints().back().name != "C:\\NOTE.TXT";
  };
  start();
  std::string out, err;
  EXPECT_EQ(print({drive_ + "/DOCS/LETTER.TXT", drive_ + "/NOTE.TXT"}, &out, &err), 1);
  EXPECT_EQ(out, "queued C:\\DOCS\\LETTER.TXT\n");
  EXPECT_NE(err.find("NOTE.TXT was not queued: the print queue is full"), std::string::npos) << err;
}

TEST_F(IpcServer, NoApplicationIdLeftIsAnError) {
  env_.max_apps = 0;
  start();
  std::string err;
  EXPECT_EQ(print({drive_ + "/NOTE.TXT"}, nullptr, &err), 1);
  EXPECT_NE(err.find("no application id left"), std::string::npos) << err;
}

TEST_F(IpcServer, WithoutDesktrioTheClientSaysSo) {
  std::string err;
  EXPECT_EQ(print({drive_ + "/NOTE.TXT"}, nullptr, &err), 1);
  EXPECT_NE(err.find("desktrio is not running"), std::string::npos) << err;
  // A socket left behind by a desktrio that ended is no server either.
  start();
  std::string path = server_->socket_path();
  server_.reset();
  ASSERT_FALSE(fs::exists(path)) << "the socket goes with its server";
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, path.c_str());
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  close(fd);
  EXPECT_EQ(print({drive_ + "/NOTE.TXT"}, nullptr, &err), 1);
  EXPECT_NE(err.find("desktrio is not running"), std::string::npos) << err;
  // And a new desktrio takes its place.
  start();
  EXPECT_EQ(print({drive_ + "/NOTE.TXT"}), 0);
}

TEST_F(IpcServer, AtTheEndTheSocketGoesFromTheDirectoryOpenedAtTheStart) {
  // The directory is swapped for a link to another one holding a print.sock while desktrio
  // runs: the end removes desktrio's own socket, and leaves the other.
  start();
  std::string other = base_ + "/other";
  fs::create_directories(other);
  write(other + "/print.sock", "not desktrio's");
  fs::rename(run_dir_, base_ + "/moved");
  fs::create_directory_symlink(other, run_dir_);
  server_.reset();
  EXPECT_EQ(read_file(other + "/print.sock"), "not desktrio's");
  EXPECT_FALSE(fs::exists(base_ + "/moved/print.sock")) << "its own socket was left behind";
  // Nor does it take a socket that is no longer its own: another desktrio's, say, after
  // someone removed the first one's.
  fs::remove(run_dir_);
  fs::rename(base_ + "/moved", run_dir_);
  start();
  fs::remove(run_dir_ + "/print.sock");
  ipc_server second(env_, options_);
  std::string why;
  ASSERT_TRUE(second.start(&why)) << why;
  server_.reset();
  EXPECT_TRUE(fs::exists(run_dir_ + "/print.sock")) << "the second desktrio's socket went";
  EXPECT_EQ(print({drive_ + "/NOTE.TXT"}), 0) << "the second one still serves";
}

TEST_F(IpcServer, WithoutARuntimeDirectoryBothEndsMeetInTheUsersStateDirectory) {
  const char* names[] = {"XDG_RUNTIME_DIR", "XDG_STATE_HOME"};
  std::string kept[2];
  bool had[2];
  for (int i = 0; i < 2; i++) {
    const char* v = std::getenv(names[i]);
    had[i] = v != nullptr;
    if (v) kept[i] = v;
  }
  unsetenv("XDG_RUNTIME_DIR");
  setenv("XDG_STATE_HOME", (base_ + "/state").c_str(), 1);
  options_.dir.clear();
  start();
  EXPECT_EQ(server_->socket_path(), base_ + "/state/desktrio/print.sock");
  run_dir_.clear();  // desktrio-print looks where the environment says, as desktrio does
  std::string err;
  EXPECT_EQ(print({drive_ + "/NOTE.TXT"}, nullptr, &err), 0) << err;
  // A directory too deep for a socket's address: both ends say so.
  std::string deep = base_ + "/" + std::string(100, 'd');
  setenv("XDG_STATE_HOME", deep.c_str(), 1);
  ipc_server far(env_, options_);
  std::string why;
  EXPECT_FALSE(far.start(&why));
  EXPECT_NE(why.find("too long for a socket"), std::string::npos) << why;
  EXPECT_EQ(print({drive_ + "/NOTE.TXT"}, nullptr, &err), 1);
  EXPECT_NE(err.find("too long for a socket"), std::string::npos) << err;
  for (int i = 0; i < 2; i++) {
    if (had[i]) {
      setenv(names[i], kept[i].c_str(), 1);
    } else {
      unsetenv(names[i]);
    }
  }
}

TEST_F(IpcServer, TheSocketIsFoundOnlyOnceItListens) {
  // Another program may run desktrio-print at any moment while desktrio starts.
  std::string path = ipc_socket_path_in(run_dir_);
  listen_watch = path.c_str();
  start();
  listen_watch = nullptr;
  EXPECT_EQ(found_before_listening.load(), 0) << path << " was there before it listened";
  EXPECT_EQ(print({drive_ + "/NOTE.TXT"}), 0);
  // A second desktrio refused leaves nothing of its own in the directory.
  ipc_server second(env_, options_);
  std::string why;
  EXPECT_FALSE(second.start(&why));
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(run_dir_)) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"print.sock"});
}

TEST_F(IpcServer, ASecondServerDoesNotTakeOverALiveSocket) {
  start();
  ipc_server second(env_, options_);
  std::string why;
  EXPECT_FALSE(second.start(&why));
  EXPECT_NE(why.find("another desktrio"), std::string::npos) << why;
  EXPECT_EQ(print({drive_ + "/NOTE.TXT"}), 0) << "the first one still serves";
}

TEST_F(IpcServer, RefusesToListenInADirectoryOthersCanEnter) {
  fs::create_directories(run_dir_);
  chmod(run_dir_.c_str(), 0755);
  ipc_server s(env_, options_);
  std::string why;
  EXPECT_FALSE(s.start(&why));
  EXPECT_NE(why.find("open to other users"), std::string::npos) << why;
  // Nor will the client talk through it.
  chmod(run_dir_.c_str(), 0700);
  start();
  chmod(run_dir_.c_str(), 0755);
  std::string err;
  EXPECT_EQ(print({drive_ + "/NOTE.TXT"}, nullptr, &err), 1);
  EXPECT_NE(err.find("will not use"), std::string::npos) << err;
  EXPECT_TRUE(env_.prints().empty());
}

TEST_F(IpcServer, APeerOfAnotherUidIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run a child as another user";
  start();
  // Open the way on purpose: the uid check must hold whatever the file modes say.
  chmod(base_.c_str(), 0711);
  chmod(run_dir_.c_str(), 0711);
  chmod(server_->socket_path().c_str(), 0666);
  std::string path = server_->socket_path();
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(10);
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path.c_str());
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) _exit(11);
    std::string req = "print 1 1 C:\\NOTE.TXT\n";
    send(fd, req.data(), req.size(), MSG_NOSIGNAL);
    char c;
    // Refused: closed without a word (reset, since the request was never read).
    _exit(recv(fd, &c, 1, 0) <= 0 ? 0 : 12);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(server_->refused_peers(), 1);
  env_.settle();
  EXPECT_TRUE(env_.prints().empty());
  chmod(run_dir_.c_str(), 0700);
  EXPECT_EQ(print({drive_ + "/NOTE.TXT"}), 0) << "our own uid is still served";
}

TEST_F(IpcServer, TooManyConnectionsAreTurnedAway) {
  options_.max_connections = 2;
  start();
  int a = connect_raw(), b = connect_raw();
  send_all(a, "where " + drive_ + "/NOTE.TXT\n");
  EXPECT_EQ(read_line(a), "ok C:\\NOTE.TXT\n");
  send_all(b, "where " + drive_ + "/NOTE.TXT\n");
  EXPECT_EQ(read_line(b), "ok C:\\NOTE.TXT\n");
  int c = connect_raw();
  EXPECT_EQ(read_line(c), "error too many connections\n");
  close(c);
  close(a);
  close(b);
}

TEST_F(IpcServer, ARequestInPiecesIsOneRequest) {
  start();
  int fd = connect_raw();
  const std::string line = "where " + drive_ + "/NOTE.TXT\n";
  for (char c : line) send_all(fd, std::string(1, c));
  EXPECT_EQ(read_line(fd), "ok C:\\NOTE.TXT\n");
  // Two requests in one piece, the second cut in two.
  const std::string two = "print 1 0 C:\\NOTE.TXT\nprint 2 0 C:\\DOCS\\LET";
  send_all(fd, two);
  EXPECT_EQ(read_line(fd), "queued\n");
  send_all(fd, "TER.TXT\n");
  EXPECT_EQ(read_line(fd), "queued\n");
  close(fd);
  env_.settle();
  auto p = env_.prints();
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[1].name, "C:\\DOCS\\LETTER.TXT");
  EXPECT_EQ(p[1].copies, 2);
}

TEST_F(IpcServer, APeerThatLeavesInTheMiddleOfALineAsksForNothing) {
  start();
  for (int i = 0; i < 10; i++) {
    int fd = connect_raw();
    send_all(fd, "print 1 1 C:\\NOTE.TXT");
    close(fd);
  }
  EXPECT_EQ(print({drive_ + "/NOTE.TXT"}), 0) << "still served";
  ASSERT_EQ(env_.prints().size(), 1u);
  EXPECT_EQ(env_.prints()[0].delete_after, 0);
}

TEST_F(IpcServer, APeerThatLeavesWhileItsRequestIsPendingIsLetGo) {
  // The accessory takes the requests but has not answered yet (it is busy in a dialog, say)
  // when the peers hang up: their connections and application ids go at once, and the
  // server goes on serving.
  env_.reply = false;
  options_.max_connections = 4;
  start();
  std::vector<int> fds;
  for (int i = 0; i < 4; i++) {
    int fd = connect_raw();
    send_all(fd, "print 1 0 C:\\NOTE.TXT\n");
    fds.push_back(fd);
  }
  // The server's thread reads them when it gets its turn: under load that can take a while.
  for (int i = 0; i < 10000 && env_.prints().size() < 4; i++) {
    env_.settle();
    usleep(1000);
  }
  ASSERT_EQ(env_.prints().size(), 4u);
  for (int fd : fds) close(fd);
  EXPECT_EQ(env_.unregistered(4).size(), 4u) << "the connections were kept";
  env_.reply = true;
  EXPECT_EQ(print({drive_ + "/NOTE.TXT"}), 0) << "the places they held are free again";
}

// The spooler takes a request only when the accessory comes round to it, which an alert or
// the file picker left open on the desktop puts off for as long as it stays. desktrio-print
// then says it waits, and waits: the file is queued once the dialog goes, and giving up
// would have said "not queued" of a file that prints all the same.
TEST_F(IpcServer, AClientWhoseFileTheSpoolerHasNotTakenYetSaysSoAndWaits) {
  env_.reply = false;
  env_.hold = true;
  start();
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  FILE* e = fdopen(pipe_fds[1], "w");
  char* out_buf = nullptr;
  size_t out_len = 0;
  FILE* o = open_memstream(&out_buf, &out_len);
  int rc = -1;
  std::thread client([&] {
    std::string name = "desktrio-print", file = drive_ + "/NOTE.TXT";
    char* argv[] = {name.data(), file.data(), nullptr};
    rc = ipc_print_main(2, argv, o, e, run_dir_, 30000, 50);
    std::fclose(e);
  });
  // What it says while it waits, read as it says it.
  std::string said;
  char c;
  while (said.find('\n') == std::string::npos && read(pipe_fds[0], &c, 1) == 1) said += c;
  EXPECT_EQ(said, "desktrio-print: " + drive_ +
                      "/NOTE.TXT: waiting for the Print Spooler to take it (an alert or "
                      "dialog may be open on desktrio's desktop)\n");
  env_.let_go();
  client.join();
  while (read(pipe_fds[0], &c, 1) == 1) said += c;
  close(pipe_fds[0]);
  std::fclose(o);
  EXPECT_EQ(rc, 0) << said;
  EXPECT_EQ(std::string(out_buf, out_len), "queued C:\\NOTE.TXT\n");
  std::free(out_buf);
  EXPECT_EQ(env_.prints().size(), 1u) << "asked once";
}

TEST_F(IpcServer, APeerThatDoesNotReadItsAnswersIsNotReadEither) {
  // Requests answered at once pile up their answers when the peer never reads them; the
  // server stops reading from it instead of keeping them all.
  start();
  int fd = connect_raw();
  ASSERT_EQ(fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK), 0);
  std::string chunk;
  for (int i = 0; i < 1000; i++) chunk += "hello\n";
  size_t sent = 0, at = 0;
  bool stalled = false;
  while (sent < (size_t(8) << 20)) {
    ssize_t n = send(fd, chunk.data() + at, chunk.size() - at, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<size_t>(n);
      at = (at + static_cast<size_t>(n)) % chunk.size();
      continue;
    }
    ASSERT_TRUE(n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) << std::strerror(errno);
    pollfd p{fd, POLLOUT, 0};
    if (poll(&p, 1, 500) == 0) {
      stalled = true;
      break;
    }
  }
  EXPECT_TRUE(stalled) << sent << " bytes were taken from a peer that reads nothing";
  // Once the peer reads, every request is answered, in order.
  ASSERT_EQ(fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK), 0);
  timeval limit{10, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  std::string answers;
  std::thread reader([&] {
    char buf[65536];
    const std::string last = "ok C:\\NOTE.TXT\n";
    for (;;) {
      ssize_t n = recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      answers.append(buf, static_cast<size_t>(n));
      if (answers.size() >= last.size() &&
          answers.compare(answers.size() - last.size(), last.size(), last) == 0)
        break;
    }
  });
  send_all(fd, chunk.substr(at) + "where " + drive_ + "/NOTE.TXT\n");
  reader.join();
  size_t lines = (sent + chunk.size() - at) / 6;
  const std::string refused = "error unknown request\n";
  ASSERT_EQ(answers.size(), lines * refused.size() + std::strlen("ok C:\\NOTE.TXT\n"));
  EXPECT_EQ(answers.compare(0, refused.size(), refused), 0);
  close(fd);
}

TEST_F(IpcServer, TurnedAwayTheClientSaysWhyAndBlamesNoFile) {
  options_.max_connections = 1;
  start();
  int held = connect_raw();
  send_all(held, "where " + drive_ + "/NOTE.TXT\n");
  ASSERT_EQ(read_line(held), "ok C:\\NOTE.TXT\n");
  for (int i = 0; i < 20; i++) {
    std::string err;
    EXPECT_EQ(print({drive_ + "/NOTE.TXT"}, nullptr, &err), 1);
    EXPECT_EQ(err.find("not on any of desktrio's drives"), std::string::npos) << err;
    // It reads the answer, or finds the connection closed before it could ask.
    EXPECT_TRUE(err.find("too many connections") != std::string::npos ||
                err.find("desktrio closed the connection") != std::string::npos)
        << err;
  }
  close(held);
  EXPECT_TRUE(env_.prints().empty());
}

TEST_F(IpcServer, AnIdleConnectionIsClosed) {
  options_.idle_timeout_ms = 50;
  start();
  int fd = connect_raw();
  EXPECT_EQ(read_line(fd), "") << "closed after the idle time";
  close(fd);
}

TEST_F(IpcServer, CommandLine) {
  struct cli_case {
    std::vector<std::string> args;
    int rc;
    const char* says;  // in the output (rc 0) or the errors
  };
  // clang-format off
  const cli_case cases[] = {
    {{"--help"},                    0, "usage: desktrio-print"},
    {{"--version"},                 0, "desktrio-print "},
    {{},                            2, "no file named"},
    {{"--copies"},                  2, "desktrio-print: --copies needs a value (try --help)\n"},
    {{"--copies", "0", "x"},        2, "--copies takes a number from 1 to 65535, not '0' (try --help)\n"},
    {{"--copies", "65536", "x"},    2, "--copies takes a number from 1 to 65535, not '65536' (try"},
    {{"--copies", "2x", "x"},       2, "--copies takes a number from 1 to 65535, not '2x' (try"},
    {{"--copies=", "x"},            2, "--copies takes a number from 1 to 65535, not '' (try"},
    {{"--copies", "-3", "x"},       2, "--copies takes a number from 1 to 65535, not '-3' (try"},
    {{"--frobnicate", "x"},         2, "unknown option '--frobnicate' (try --help)\n"},
  };
  // clang-format on
  for (const auto& k : cases) {
    SCOPED_TRACE(k.args.empty() ? "(none)" : k.args[0]);
    std::string out, err;
    EXPECT_EQ(print(k.args, &out, &err), k.rc);
    EXPECT_NE((k.rc == 0 ? out : err).find(k.says), std::string::npos) << out << err;
  }
  start();
  std::string out;
  EXPECT_EQ(print({"--copies=2", "--", drive_ + "/NOTE.TXT"}, &out), 0);
  EXPECT_EQ(env_.prints().at(0).copies, 2);
}

}  // namespace
