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

class IpcDir : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ipc_dir_tests.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    base_ = tmpl;
  }
  void TearDown() override { fs::remove_all(base_); }
  std::string base_;
};

TEST_F(IpcDir, AMissingDirectoryIsMadePrivate) {
  std::string dir = base_ + "/desktrio";
  std::string why;
  ASSERT_TRUE(ipc_prepare_dir(dir, geteuid(), &why)) << why;
  struct stat st;
  ASSERT_EQ(lstat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(ipc_prepare_dir(dir, geteuid(), &why)) << "an existing private one is fine";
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
    fs::remove_all(dir);
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    ASSERT_EQ(chmod(dir.c_str(), k.mode), 0);
    if (k.other_owner) {
      if (geteuid() != 0) GTEST_SKIP() << "needs root to give a directory away";
      ASSERT_EQ(chown(dir.c_str(), 65534, 65534), 0);
    }
    std::string why;
    EXPECT_EQ(ipc_prepare_dir(dir, geteuid(), &why), k.ok) << why;
    if (!k.ok) {
      EXPECT_FALSE(why.empty());
    }
  }
}

TEST_F(IpcDir, RefusesALinkOrAFile) {
  std::string real = base_ + "/real";
  ASSERT_EQ(mkdir(real.c_str(), 0700), 0);
  std::string link = base_ + "/link";
  ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
  std::string why;
  EXPECT_FALSE(ipc_prepare_dir(link, geteuid(), &why)) << "a link to a private directory";
  std::string file = base_ + "/file";
  FILE* f = std::fopen(file.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_FALSE(ipc_prepare_dir(file, geteuid(), &why));
}

TEST(IpcRuntimeDir, UsesTheSessionsRuntimeDirectoryElseOneOfTheUsersOwnInTmp) {
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  std::string keep = saved ? saved : "";
  setenv("XDG_RUNTIME_DIR", "/tmp", 1);
  EXPECT_EQ(ipc_runtime_dir(), "/tmp/desktrio");
  EXPECT_EQ(ipc_socket_path(), "/tmp/desktrio/print.sock");
  std::string fallback = "/tmp/desktrio-" + std::to_string(geteuid());
  setenv("XDG_RUNTIME_DIR", "relative/dir", 1);
  EXPECT_EQ(ipc_runtime_dir(), fallback);
  setenv("XDG_RUNTIME_DIR", "/no/such/directory", 1);
  EXPECT_EQ(ipc_runtime_dir(), fallback);
  unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(ipc_runtime_dir(), fallback);
  if (saved) setenv("XDG_RUNTIME_DIR", keep.c_str(), 1);
}

TEST(IpcPeer, OnlyOurOwnUid) {
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  std::string why;
  EXPECT_TRUE(ipc_peer_allowed(sv[0], geteuid(), &why)) << why;
  EXPECT_FALSE(ipc_peer_allowed(sv[0], geteuid() + 1, &why));
  EXPECT_NE(why.find("uid"), std::string::npos);
  close(sv[0]);
  close(sv[1]);
  EXPECT_FALSE(ipc_peer_allowed(-1, geteuid(), &why)) << "no socket, no credentials";
}

}  // namespace
