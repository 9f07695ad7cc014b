// A test fixture that runs the real desktrio binary headless on a script, in a fresh
// directory of its own (drive C:), and compares its snapshots with the images kept in
// app/tests/expected.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

std::string read_file(const std::filesystem::path& p);
void write_file(const std::filesystem::path& p, const std::string& text);

struct run_result {
  int code = -1;
  std::string out, err;
};

class Desktrio : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs desktrio in the test's directory (drive C:) with the script, printer_option_ and the
  // options. Its configuration and state live in the test's directory too, and it reaches
  // the CUPS server cups_server_ (none: a socket where no server listens).
  run_result run(const std::string& script, const std::string& options = "",
                 bool from_stdin = false);
  run_result run_args(const std::string& args);
  std::string printed();
  // The variables desktrio runs with, for a shell command.
  std::string environment() const;

  // The snapshot matches the image kept in the repository. When it does not (or there is
  // none yet), the new one is left beside it as NAME.png.actual, to look at and keep.
  void expect_image(const std::string& snapshot, const std::string& expected_name);

  std::filesystem::path dir_;
  std::string printer_option_ = "--printer file:printer.out";
  std::string cups_server_;

  // Runs the shell command, which leaves desktrio's output in out.txt and err.txt.
  run_result run_command(const std::string& cmd);
};
