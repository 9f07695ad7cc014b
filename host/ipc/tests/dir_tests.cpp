// The socket's directory must be private and ours; the peer must run as us.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/ipc/ipc_dir.h"

namespace {

namespace fs = std::filesystem;

// Each test works under a fresh directory of its own, removed afterwards with everything in it.
class IpcDir : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
    char tmpl[] = "/tmp/ipc_dir_tests.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    base_ = tmpl;
  }
  void TearDown() override { fs::remove_all(base_); }
  std::string base_;
};

// Opens the directory as the server does; whether it could.
bool open_dir(const std::string& dir, std::string* why) {
  // Zero is a valid descriptor, so only a negative one means refusal. The descriptor is closed at
  // once because the tests need only the verdict.
  int fd = ipc_open_dir(dir, geteuid(), why);
  if (fd >= 0) close(fd);
  return fd >= 0;
}

TEST_F(IpcDir, AMissingDirectoryIsMadePrivateWithItsParents) {
  // Nothing below base_ exists yet, so one call has to make four levels: home, .local, state and
  // desktrio.
  std::string dir = base_ + "/home/.local/state/desktrio";
  std::string why;
  ASSERT_TRUE(open_dir(dir, &why)) << why;
  struct stat st;
  ASSERT_EQ(lstat(dir.c_str(), &st), 0);
  // The last directory must have exactly 0700, while for a parent the mask 077 looks only at the
  // bits of group and others.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(lstat((base_ + "/home/.local").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u) << "a parent made for it is private too";
  EXPECT_TRUE(open_dir(dir, &why)) << "an existing private one is fine";
}

TEST_F(IpcDir, RefusesADirectoryOthersCouldUse) {
  struct dir_case {
    const char* what;
    mode_t mode;
    bool other_owner;
    bool ok;
  };
  // clang-format off
  const dir_case cases[] = {
    {"private",            0700, false, true},
    {"group may enter",    0710, false, false},
    {"others may read",    0704, false, false},
    {"world-writable",     0777, false, false},
    {"sticky like /tmp",   01777, false, false},
    {"another user's",     0700, true,  false},
  };
  // clang-format on
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    std::string dir = base_ + "/d";
    // Every case reuses the same name, so the directory left by the one before, with its mode, has
    // to go first.
    fs::remove_all(dir);
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    // chmod sets the mode exactly, where mkdir would filter it through the umask: 0777 under a
    // umask of 022 would come out as 0755.
    ASSERT_EQ(chmod(dir.c_str(), k.mode), 0);
    if (k.other_owner) {
      // The skip returns from the whole test, not just this case, so the case that needs root
      // stands last in the table.
      if (geteuid() != 0) GTEST_SKIP() << "needs root to give a directory away";
      // The mode stays 0700 here, so only the owner can be the reason for the refusal.
      ASSERT_EQ(chown(dir.c_str(), 65534, 65534), 0);
    }
    std::string why;
    EXPECT_EQ(open_dir(dir, &why), k.ok) << why;
    if (!k.ok) {
      EXPECT_FALSE(why.empty());
    }
  }
}

TEST_F(IpcDir, RefusesALinkOrAFile) {
  // The target would pass by itself, so the refusal has to come from the link.
  std::string real = base_ + "/real";
  ASSERT_EQ(mkdir(real.c_str(), 0700), 0);
  std::string link = base_ + "/link";
  ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
  std::string why;
  EXPECT_FALSE(open_dir(link, &why)) << "a link to a private directory";
  EXPECT_FALSE(ipc_check_dir(link, geteuid(), &why)) << "nor will the client use one";
  std::string file = base_ + "/file";
  FILE* f = std::fopen(file.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_FALSE(open_dir(file, &why));
  EXPECT_NE(why.find("is not a directory"), std::string::npos) << why;
}

// The runtime directory wins if it is absolute and exists; otherwise an absolute state directory
// is taken, then .local/state under an absolute home. With none of these the result is empty: a
// home of "h" gives no directory at all.
TEST(IpcRuntimeDir, TheSessionsRuntimeDirectoryElseTheStateDirectoryInTheUsersHome) {
  struct env_case {
    const char* runtime;  // null: unset
    const char* state;
    const char* home;
    const char* dir;
  };
  // clang-format off
  const env_case cases[] = {
    {"/tmp",               "/s",       "/h",     "/tmp/desktrio"},
    {"relative/dir",       "/s",       "/h",     "/s/desktrio"},
    {"/no/such/directory", "/s",       "/h",     "/s/desktrio"},
    {nullptr,              "/s",       "/h",     "/s/desktrio"},
    {nullptr,              "relative", "/h",     "/h/.local/state/desktrio"},
    {nullptr,              nullptr,    "/h",     "/h/.local/state/desktrio"},
    {nullptr,              nullptr,    "h",      ""},
    {nullptr,              nullptr,    nullptr,  ""},
  };
  // clang-format on
  const char* names[] = {"XDG_RUNTIME_DIR", "XDG_STATE_HOME", "HOME"};
  // The values are copied, since the pointer getenv returns may not survive the setenv calls
  // below. had tells a variable that was unset from one set to an empty string.
  std::string kept[3];
  bool had[3];
  for (int i = 0; i < 3; i++) {
    const char* v = std::getenv(names[i]);
    had[i] = v != nullptr;
    if (v) kept[i] = v;
  }
  for (const auto& k : cases) {
    const char* values[] = {k.runtime, k.state, k.home};
    for (int i = 0; i < 3; i++) {
      // All three variables are set or removed for every case, so nothing carries over from the
      // previous row or the caller's environment.
      if (values[i]) {
        setenv(names[i], values[i], 1);
      } else {
        unsetenv(names[i]);
      }
    }
    EXPECT_EQ(ipc_runtime_dir(), k.dir)
        << (k.runtime ? k.runtime : "-") << " " << (k.state ? k.state : "-") << " "
        << (k.home ? k.home : "-");
    // rfind from position 0 can match only at the start, so this is a prefix test; "/tmp/desktrio"
    // of the first row passes because no dash follows.
    EXPECT_EQ(ipc_runtime_dir().rfind("/tmp/desktrio-", 0), std::string::npos)
        << "never a directory in /tmp that another user could make first";
  }
  // The environment belongs to the whole process, so it is put back for later tests. The loop
  // above uses EXPECT, not ASSERT, so a failed case still gets here.
  for (int i = 0; i < 3; i++) {
    if (had[i]) {
      setenv(names[i], kept[i].c_str(), 1);
    } else {
      unsetenv(names[i]);
    }
  }
}

TEST(IpcSocketAddress, APathTooLongForASocketIsRefusedClearly) {
  sockaddr_un addr;
  std::string why;
  // The slash and the a's come to one byte less than sun_path, leaving room for the closing NUL.
  // With 108 bytes in sun_path, 107 fit and the extra 'a' below is one too many.
  std::string fits = "/" + std::string(sizeof addr.sun_path - 2, 'a');
  EXPECT_TRUE(ipc_socket_address(fits, &addr, &why));
  EXPECT_EQ(std::string(addr.sun_path), fits);
  EXPECT_FALSE(ipc_socket_address(fits + "a", &addr, &why));
  EXPECT_NE(why.find("too long for a socket (107 bytes at most)"), std::string::npos) << why;
  EXPECT_NE(why.find("XDG_RUNTIME_DIR"), std::string::npos) << why;
}

TEST(IpcPeer, OnlyOurOwnUid) {
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  std::string why;
  EXPECT_TRUE(ipc_peer_allowed(sv[0], geteuid(), &why)) << why;
  // Asking for a uid one higher than our own tests a mismatch without a second user or root.
  EXPECT_FALSE(ipc_peer_allowed(sv[0], geteuid() + 1, &why));
  EXPECT_NE(why.find("uid"), std::string::npos);
  close(sv[0]);
  close(sv[1]);
  EXPECT_FALSE(ipc_peer_allowed(-1, geteuid(), &why)) << "no socket, no credentials";
}

}  // namespace
