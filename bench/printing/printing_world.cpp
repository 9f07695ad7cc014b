// desktrio's host in the benchmark's process, the texts and the kept times.
#include "bench/printing/printing_world.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "host/vectors/vectors.h"
#include "platform/os.h"
#include "shell/shell.h"
#include "spooler/spooler.h"
#include "spooler/tests/expand_tabs.h"

// Hosts the desktop and printer 0 inside the benchmark's process, on a scratch directory under
// /tmp, and checks what comes out. the_world() builds one shared world on first use: texts and
// drive, then the printer, the core with its idle hooks, and last the interrupt vectors and
// acc_startup(). After that the calling thread drives everything through acc_pass(), while the
// hooks poll the port that writes out.prn. Keys may come from another thread and cross over
// through the front end's mutex. Apart from that world, bench_run() starts separate programs and
// bench_keep() gathers their times.
extern char** environ;

namespace fs = std::filesystem;

void bench_frontend::present(const env_screen&, const env_region&) {
  // Only the first redraw after a key sets the time; later ones leave it alone until type() resets
  // it.
  if (typed_us_ >= 0 && shown_us_ < 0) shown_us_ = clock_monotonic_us();
}

bool bench_frontend::wait(env_core& core, int64_t deadline_us) {
  std::unique_lock<std::mutex> lock(mutex_);
  auto ready = [&] { return pending_ != 0 || woken_; };
  // INT64_MAX means no deadline. As a timeout it would overflow when wait_for turns it into
  // nanoseconds.
  if (deadline_us == INT64_MAX) {
    cv_.wait(lock, ready);
  } else {
    int64_t left = deadline_us - clock_monotonic_us();
    if (left > 0) cv_.wait_for(lock, std::chrono::microseconds(left), ready);
  }
  // Cleared under the lock, so a wake() that came before the wait still ends it at once.
  woken_ = false;
  // take() locks the same mutex, which is not recursive, so it must be free by now.
  lock.unlock();
  take(core);
  return true;
}

void bench_frontend::wake() {
  std::lock_guard<std::mutex> lock(mutex_);
  woken_ = true;
  cv_.notify_all();
}

void bench_frontend::type(uint16_t key) {
  std::lock_guard<std::mutex> lock(mutex_);
  shown_us_ = -1;
  typed_us_ = clock_monotonic_us();
  // There is one slot: a key typed before the last was taken replaces it, and 0 stands for no key.
  pending_ = key;
  cv_.notify_all();
}

void bench_frontend::take(env_core& core) {
  uint16_t key = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    key = pending_;
    pending_ = 0;
  }
  // Called with the mutex released, so the core may call wake() from here without a deadlock.
  if (key != 0) core.input_key(key);
}

// The seed is fixed, so the same n gives the same text; n must be at least 2. For n = 40 the first
// line is "item 16254", "north", "15.00", an empty column and "ok", 28 bytes with its CR LF. A
// second would not fit, so ten x and a CR LF fill the rest.
std::string bench_text(size_t n) {
  std::string s;
  s.reserve(n);
  unsigned x = 12345;
  for (;;) {
    x = x * 1103515245u + 12345u;
    std::string line = "item " + std::to_string(x % 100000) + '\t' +
                       ((x >> 8) % 3 == 0 ? "north" : "south-east") + '\t' +
                       std::to_string((x >> 4) % 1000) + ".00\t\tok\r\n";
    if (s.size() + line.size() + 2 > n) break;
    s += line;
  }
  s.append(n - s.size() - 2, 'x');
  s += "\r\n";
  return s;
}

namespace {

void write_file(const std::string& path, const std::string& bytes, int copies = 1) {
  std::ofstream out(path, std::ios::binary);
  for (int i = 0; i < copies; i++) out << bytes;
}

}  // namespace

world::world() {
  char tmpl[] = "/tmp/bench_printing.XXXXXX";
  dir = mkdtemp(tmpl);
  fs::create_directories(dir + "/c");
  std::string text = bench_text(16u << 20);
  big = {"C:\\BIG.TXT", dir + "/c/BIG.TXT", expand_tabs(text), 1};
  write_file(big.linux_path, text);
  std::ofstream(dir + "/expanded.prn", std::ios::binary) << big.unit_expanded << '\f';
  std::string why;
  dos.add_drive('C', dir + "/c", &why);
  open_printer();
  env_config config;
  config.effects = false;
  const char* bare_env = std::getenv("DESKTRIO_BENCH_BARE");
  const bool bare = bare_env != nullptr && bare_env[0] == '1';
  if (!bare) config.spin.hooks_each_pass = false;
  core = std::make_unique<env_core>(clock, config);
  core->set_frontend(&frontend);
  // The port is opened anew for each run, so the hooks reach it through the world.
  if (bare) {
    // Open the port before the first pass: the hook uses it unchecked.
    core->add_idle_hook([this](int64_t) { port->poll(); });
  } else {
    core->add_idle_hook([this](int64_t now_us) { port->poll(now_us); },
                        [this] { return port->next_poll_us(); });
    core->set_spin_progress([this] { return port->accepted(); });
  }
  sender = core->register_app("bench", [](const env_message&) {});
  core->install();
  dos_install(&dos);
  vectors_install({.xol = env_trap, .dos = dos_int21, .printer = printer_int17});
  acc_startup();
}

world::~world() {
  // The vectors go first, while the core, the DOS host and the port they lead to still exist.
  vectors_clear();
  fs::remove_all(dir);
}

const bench_file& world::small() {
  if (!small_) {
    std::string text = bench_text(1u << 20);
    small_ = std::make_unique<bench_file>(
        bench_file{"C:\\SMALL.TXT", dir + "/c/SMALL.TXT", expand_tabs(text), 1});
    write_file(small_->linux_path, text);
    for (int i = 1; i <= 12; i++) write_file(dir + "/c/TWELVE" + std::to_string(i) + ".TXT", text);
  }
  return *small_;
}

const bench_file& world::huge() {
  if (!huge_) {
    huge_ = std::make_unique<bench_file>(
        bench_file{"C:\\HUGE.TXT", dir + "/c/HUGE.TXT", big.unit_expanded, 16});
    // The world keeps only the expanded form of the big text, so the raw bytes are read back from
    // its file.
    std::ifstream in(big.linux_path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    write_file(huge_->linux_path, text, 16);
  }
  return *huge_;
}

void world::open_printer() {
  // The old port is unhooked before it is destroyed, and its file removed before a new one is
  // opened.
  printer_install(nullptr);
  port.reset();
  fs::remove(printer_file());
  std::string why;
  auto file = printer_file_device::open(printer_file(), &why);
  auto scripted = std::make_unique<printer_scripted_device>(std::move(file));
  // The port owns the device, so this pointer is good only until the next open_printer().
  line = scripted.get();
  port = std::make_unique<printer_port>(clock, std::move(scripted));
  printer_install(port.get());
}

void world::request(const std::string& name) {
  env_message m{};
  m[0] = msg_print_file;
  m[6] = 1;
  core->post_message(sender, m, name);
}

// There is no time limit, so a stalled printer must be set to ready before waiting for the spooler
// to empty.
void world::pass_until(const std::function<bool()>& done) {
  while (!done()) acc_pass();
}

void world::open_calculator() {
  if (calc_wh != 0) return;
  core->choose_menu("Calculator");
  while (calc_wh == 0) acc_pass();
}

world& the_world() {
  static world w;
  return w;
}

bool bench_printed(const std::string& path, const std::vector<const bench_file*>& files) {
  std::ifstream in(path, std::ios::binary);
  std::string chunk;
  for (const bench_file* f : files) {
    // One unit is held at a time, so sixteen copies of 16 MiB need no 256 MiB buffer.
    chunk.resize(f->unit_expanded.size());
    for (int i = 0; i < f->copies; i++) {
      if (!in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()))) return false;
      if (chunk != f->unit_expanded) return false;
    }
    if (in.get() != '\f') return false;
  }
  // Bytes left over after the last form feed make the check fail too.
  return in.get() == std::char_traits<char>::eof();
}

int bench_run(std::vector<std::string> args, const std::string& out,
              const std::vector<std::string>& env) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The extra settings replace the environment's own of the same names.
  auto name_of = [](const std::string& e) { return e.substr(0, e.find('=') + 1); };
  std::vector<std::string> env_strings;
  for (char** e = environ; *e != nullptr; e++) {
    std::string entry(*e);
    bool replaced = false;
    for (const std::string& x : env) replaced = replaced || name_of(x) == name_of(entry);
    if (!replaced) env_strings.push_back(entry);
  }
  env_strings.insert(env_strings.end(), env.begin(), env.end());
  std::vector<char*> envp;
  // Pointers are taken only once the list is complete, since a growing vector would move its
  // strings.
  for (auto& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const std::string err = out + ".err";
  posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid;
  int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

namespace {

std::map<std::string, std::vector<double>>& kept() {
  static std::map<std::string, std::vector<double>> times;
  return times;
}

}  // namespace

void bench_keep(const std::string& name, double seconds) { kept()[name].push_back(seconds); }

double bench_median(const std::string& name) {
  auto it = kept().find(name);
  if (it == kept().end() || it->second.empty()) return -1;
  // Sorts a copy, so the kept times stay in run order. With an even count the upper middle is
  // taken: 1, 2, 3, 4 gives 3.
  std::vector<double> t = it->second;
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}
