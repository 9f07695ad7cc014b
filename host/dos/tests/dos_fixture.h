// A drive for the tests: a fresh directory with files, subdirectories and links in and out,
// beside a directory that must stay out of reach, and a dos_host on a virtual clock.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "host/clock/clock.h"
#include "host/dos/dos_host.h"
#include "platform/abi/far.h"

namespace dos_test {

namespace fs = std::filesystem;

inline void write_file(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

inline std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// top/
//   outside/secret.txt            "secret"
//   drive/                        drive C:
//     README.TXT                  "hello, world"
//     docs/Letter.txt             "dear sir"
//     docs/sub/deep.txt           "deep"
//     inlink -> docs/Letter.txt   a link that stays inside
//     dirlink -> docs
//     outlink -> ../outside/secret.txt
//     outdir -> ../outside
//     abslink -> <absolute path of README.TXT>
//     fifo                        a named pipe
class DosDrive : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/desktrio-dos-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    top = tmpl;
    root = top / "drive";
    fs::create_directories(top / "outside");
    fs::create_directories(root / "docs" / "sub");
    write_file(top / "outside" / "secret.txt", "secret");
    write_file(root / "README.TXT", "hello, world");
    write_file(root / "docs" / "Letter.txt", "dear sir");
    write_file(root / "docs" / "sub" / "deep.txt", "deep");
    fs::create_symlink("docs/Letter.txt", root / "inlink");
    fs::create_symlink("docs", root / "dirlink");
    fs::create_symlink("../outside/secret.txt", root / "outlink");
    fs::create_symlink("../outside", root / "outdir");
    fs::create_symlink(root / "README.TXT", root / "abslink");
    ASSERT_EQ(mkfifo((root / "fifo").c_str(), 0600), 0);
    host = std::make_unique<dos_host>(clock);
    std::string error;
    ASSERT_TRUE(host->add_drive('C', root.string(), &error)) << error;
  }
  void TearDown() override {
    host.reset();
    fs::remove_all(top);
  }

  // Raises one OS call with the name at DS:DX (mapped for the call only).
  cpu_regs call_with_name(uint8_t ah, uint8_t al, const std::string& name) {
    std::string copy = name;
    cpu_regs r{};
    r.ax = reg_make(ah, al);
    r.ds = far_map(copy.data(), static_cast<uint32_t>(copy.size() + 1));
    r.dx = 0;
    host->handle(r);
    far_unmap(r.ds);
    return r;
  }
  cpu_regs open(const std::string& name, uint8_t mode = 0) {
    return call_with_name(0x3D, mode, name);
  }
  // Opens, reads up to 100 bytes and closes: the contents, or "error N" for the open.
  std::string contents(const std::string& name) {
    cpu_regs r = open(name);
    if (r.flags & cpu_carry) return "error " + std::to_string(r.ax);
    uint16_t handle = r.ax;
    char buffer[100];
    cpu_regs rd{};
    rd.ax = reg_make(0x3F, 0);
    rd.bx = handle;
    rd.cx = sizeof buffer;
    rd.ds = far_map(buffer, sizeof buffer);
    host->handle(rd);
    far_unmap(rd.ds);
    cpu_regs cl{};
    cl.ax = reg_make(0x3E, 0);
    cl.bx = handle;
    host->handle(cl);
    if (rd.flags & cpu_carry) return "read error " + std::to_string(rd.ax);
    return std::string(buffer, rd.ax);
  }

  virtual_clock clock;
  fs::path top, root;
  std::unique_ptr<dos_host> host;
};

}  // namespace dos_test
