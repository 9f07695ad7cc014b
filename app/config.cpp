/*
 * Keeps the printer choice between runs in a small text file. Reading takes in the whole file, up
 * to a size limit, and hands the text to the parser, which checks the value with the parser of the
 * command line's --printer. Both clear the result first and fill it only once the whole text has
 * passed, so a refused file leaves an empty configuration and one line in error. Writing builds
 * the text anew from the configuration, so comments added by hand do not survive it.
 */
#include "app/config.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "app/options.h"
#include "app/whole_file.h"

namespace {

// A configuration that desktrio wrote is a few lines; a larger file is something else.
constexpr size_t most_bytes = 64 * 1024;

// The carriage return counts as a blank, so lines ending in CR LF parse too. The result is a view
// into the caller's text and lives no longer than that.
std::string_view trim(std::string_view s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// Lines count from 1; 0 means the fault is the whole file's, and the message then names the path
// alone. The result is false, so that a caller can return it directly.
bool refuse(std::string* error, const std::string& path, size_t line, const std::string& why) {
  *error =
      path + (line > 0 ? ":" + std::to_string(line) : "") + ": " + why + "; the file is ignored";
  return false;
}

}  // namespace

std::string app_config_path() {
  // A relative XDG_CONFIG_HOME is passed over, as an unset one is, and HOME decides.
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') return std::string(config) + "/desktrio/desktrio.conf";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/')
    return std::string(home) + "/.config/desktrio/desktrio.conf";
  return {};
}

bool app_config_parse(const std::string& text, const std::string& path, app_config& out,
                      std::string* error) {
  out = app_config{};
  if (text.find('\0') != std::string::npos) return refuse(error, path, 0, "not a text file");
  app_config got;
  bool printer_seen = false;
  size_t line_no = 0;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string_view line = trim(std::string_view(text).substr(at, end - at));
    // After a last line without a line feed this is one past the size, which ends the loop.
    at = end + 1;
    line_no++;
    if (line.empty() || line[0] == '#') continue;
    size_t eq = line.find('=');
    if (eq == std::string_view::npos)
      return refuse(error, path, line_no, "not a line of key = value");
    std::string key(trim(line.substr(0, eq)));
    std::string_view value = trim(line.substr(eq + 1));
    if (key != "printer") return refuse(error, path, line_no, "unknown key '" + key + "'");
    if (printer_seen) return refuse(error, path, line_no, "printer is given twice");
    printer_seen = true;
    app_options parsed;
    std::string why;
    // The parser words its messages for the command line, so the dashes come off: "--printer
    // takes" becomes "printer takes".
    if (!app_parse_printer(value, parsed, why))
      return refuse(error, path, line_no, why.rfind("--", 0) == 0 ? why.substr(2) : why);
    // desktrio writes a file's or a device's path whole; a relative one would name a
    // different file from every directory desktrio is started in.
    if ((parsed.printer_kind == "file" || parsed.printer_kind == "device") &&
        parsed.printer_path[0] != '/')
      return refuse(error, path, line_no,
                    "printer takes an absolute path, not '" + std::string(value) + "'");
    // The value is kept as written; the parsed options served only to check it.
    got.printer = std::string(value);
  }
  out = got;
  return true;
}

bool app_config_read(const std::string& path, app_config& out, std::string* error) {
  out = app_config{};
  if (path.empty()) return true;
  // Without O_NONBLOCK, opening a FIFO would wait for a writer before fstat could refuse it.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0 && errno == ENOENT) return true;
  if (fd < 0) return refuse(error, path, 0, std::string("cannot read it: ") + std::strerror(errno));
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return refuse(error, path, 0, "not a plain file");
  }
  std::string text;
  char buffer[4096];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Kept before close, which may change errno.
      int err = errno;
      ::close(fd);
      return refuse(error, path, 0, std::string("cannot read it: ") + std::strerror(err));
    }
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
    // Exactly 65536 bytes still pass; one more is refused.
    if (text.size() > most_bytes) {
      ::close(fd);
      return refuse(error, path, 0, "larger than a configuration can be");
    }
  }
  ::close(fd);
  return app_config_parse(text, path, out, error);
}

bool app_config_write(const std::string& path, const app_config& config, std::string* error) {
  if (path.empty()) {
    *error = "there is no home directory to keep it in";
    return false;
  }
  // A bare name or a file directly under the root has no directory to make.
  size_t slash = path.rfind('/');
  if (slash != std::string::npos && slash > 0 && !app_make_dirs(path.substr(0, slash), error))
    return false;
  std::string text = "# desktrio's settings, kept by desktrio: key = value\n";
  if (!config.printer.empty()) text += "printer = " + config.printer + "\n";
  std::string temp = path + ".new";
  app_write_failure failed = app_write_whole(AT_FDCWD, temp, path, text, false);
  if (failed != app_write_failure::none) {
    *error = "cannot write " + (failed == app_write_failure::temp ? temp : path) + ": " +
             std::strerror(errno);
    return false;
  }
  return true;
}

// Started in /home/me, "file:out/../p.txt" becomes "file:/home/me/p.txt". An absolute path, a kind
// without a path and a cups spec come back unchanged.
std::string app_config_printer_spec(const std::string& spec) {
  for (const char* kind : {"file:", "device:"}) {
    size_t n = std::strlen(kind);
    if (spec.rfind(kind, 0) != 0 || spec.size() == n || spec[n] == '/') continue;
    std::error_code ignored;
    std::filesystem::path full = std::filesystem::absolute(spec.substr(n), ignored);
    return kind + full.lexically_normal().string();
  }
  return spec;
}
