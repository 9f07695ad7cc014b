// desktrio in an SDL window on an X server of the test's own (Xvfb), worked by real X input
// from xdotool as a person would work it, and read back from the server's pixels. What the
// window shows is compared, pixel for pixel, with the headless rendering of the same state.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/ui/sdl/tests/ui_process.h"
#include "host/ui/sdl/tests/ui_x11.h"

namespace {

constexpr int patience_ms = 30000;

struct rect {
  int x = 0, y = 0, w = 0, h = 0;
};

class SdlXvfb : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = ui_temp_dir();
    ASSERT_FALSE(dir_.empty());
    std::string error;
    ASSERT_TRUE(ui_start_xvfb(xvfb_, error, display_w_, display_h_)) << error;
    x11_ = std::make_unique<ui_x11>(xvfb_.display);
    ASSERT_TRUE(x11_->ok()) << "cannot reach " << xvfb_.display;
  }
  void TearDown() override {
    desktrio_.stop();
    x11_.reset();
    xvfb_.server.stop();
    // A failed test leaves its directory (the screens it read, desktrio's output) to look at.
    if (HasFailure()) {
      std::printf("kept %s\n", dir_.c_str());
    } else {
      ui_run({"rm", "-rf", dir_}, {});
    }
  }

  // The headless rendering: desktrio on a script, its snapshots and what it said.
  std::string headless(const std::string& script) {
    std::ofstream(dir_ + "/ref.txt") << script;
    ui_output r =
        // The same printer file as the window's, so that the menu bar says the same.
        ui_run(
            {DESKTRIO_BINARY, "--script", "ref.txt", "--printer", "file:" + dir_ + "/printer.out"},
            {"XDG_RUNTIME_DIR=" + dir_, "XDG_CONFIG_HOME=" + dir_}, patience_ms, dir_);
    EXPECT_EQ(r.code, 0) << r.out;
    return r.out;
  }
  env_image image(const std::string& name) {
    env_image im;
    EXPECT_TRUE(env_read_png(dir_ + "/" + name, im)) << name;
    return im;
  }

  void start_desktrio(const std::vector<std::string>& options = {}) {
    std::vector<std::string> argv{DESKTRIO_BINARY, "--ui", "sdl", "--printer",
                                  "file:" + dir_ + "/printer.out"};
    argv.insert(argv.end(), options.begin(), options.end());
    desktrio_ =
        ui_child(argv,
                 {"DISPLAY=" + xvfb_.display, "SDL_AUDIODRIVER=dummy", "XDG_RUNTIME_DIR=" + dir_,
                  "XDG_CONFIG_HOME=" + dir_, "XDG_STATE_HOME=" + dir_,
                  "LSAN_OPTIONS=suppressions=" DESKTRIO_LSAN_SUPPRESSIONS},
                 dir_, dir_ + "/desktrio.log");
    ASSERT_TRUE(desktrio_.started());
    ASSERT_TRUE(ui_poll(
        [&] {
          ui_output r = xdo({"search", "--name", "^desktrio$"});
          if (r.code != 0 || r.out.empty()) return false;
          window_ = std::stoul(r.out);
          return true;
        },
        patience_ms))
        << "no window came: " << ui_read_file(dir_ + "/desktrio.log");
    ASSERT_TRUE(ui_poll([&] { return !screen().rgb.empty(); }, patience_ms));
  }

  ui_output xdo(const std::vector<std::string>& args) {
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    return ui_run(argv, {"DISPLAY=" + xvfb_.display}, patience_ms);
  }
  // Screen coordinates, as the headless rendering has them.
  void move_to(int x, int y) {
    xdo({"mousemove", "--window", std::to_string(window_), std::to_string(x * scale_ + scale_ / 2),
         std::to_string(y * scale_ + scale_ / 2)});
  }
  void click(int x, int y) {
    move_to(x, y);
    xdo({"click", "1"});
  }

  // The screen as the window shows it now, at its scale.
  env_image screen() {
    env_image window = x11_->grab(window_);
    if (window.width < 640) return {};
    scale_ = window.width / 640;
    return ui_unscale(window, scale_);
  }
  // Waits until the window shows what the reference shows inside r, moved by dx, dy.
  bool shows(const env_image& reference, rect r, int dx = 0, int dy = 0) {
    env_image want = ui_crop(reference, r.x, r.y, r.w, r.h);
    bool same = ui_poll(
        [&] {
          last_ = screen();
          env_image got = ui_crop(last_, r.x + dx, r.y + dy, r.w, r.h);
          return !got.rgb.empty() && got.rgb == want.rgb;
        },
        patience_ms);
    if (!same) keep_last("actual.ppm");
    return same;
  }
  // The last screen read, kept for a look when a comparison fails.
  void keep_last(const std::string& name) {
    std::ofstream out(dir_ + "/" + name, std::ios::binary);
    out << "P6\n" << last_.width << " " << last_.height << "\n255\n";
    out.write(reinterpret_cast<const char*>(last_.rgb.data()),
              static_cast<std::streamsize>(last_.rgb.size()));
  }

  int display_w_ = 1600, display_h_ = 1000;
  std::string dir_;
  ui_xvfb xvfb_;
  std::unique_ptr<ui_x11> x11_;
  ui_child desktrio_;
  unsigned long window_ = 0;
  int scale_ = 1;
  env_image last_;
};

// "window 1 " Calculator " 240 66 154 229" in what the headless run said.
rect window_of(const std::string& said, const std::string& title) {
  rect r;
  std::istringstream in(said);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("window ", 0) != 0 || line.find(title) == std::string::npos) continue;
    std::istringstream rest(line.substr(line.rfind('"') + 1));
    rest >> r.x >> r.y >> r.w >> r.h;
  }
  return r;
}

TEST_F(SdlXvfb, CalculatorFromTheDeskMenuTypedClickedDraggedAndClosed) {
  std::string said = headless(
      "snapshot start.png\n"
      "menu Calculator\n"
      "show windows\n"
      "snapshot open.png\n"
      "type 1/3=\n"
      "show calc\n"
      "snapshot final.png\n");
  ASSERT_NE(said.find("calc display=\".3333333333333\""), std::string::npos) << said;
  const rect calc = window_of(said, " Calculator ");
  ASSERT_GT(calc.w, 0) << said;
  const env_image start = image("start.png"), open = image("open.png"), final = image("final.png");

  start_desktrio();
  EXPECT_EQ(scale_, 2) << "twice the screen fits Xvfb's 1600x1000";
  const rect whole{0, 0, 640, 400};
  ASSERT_TRUE(shows(start, whole)) << "the desktop as it starts";

  // The desk menu, and its entry.
  ui_point desk = ui_find_text(last_, "Desk");
  ASSERT_GE(desk.x, 0);
  click(desk.x + 16, desk.y + 8);
  ui_point entry;
  ASSERT_TRUE(ui_poll(
      [&] {
        last_ = screen();
        entry = ui_find_text(last_, "Calculator");
        return entry.x >= 0;
      },
      patience_ms));
  click(entry.x + 40, entry.y + 8);
  ASSERT_TRUE(shows(open, calc)) << "the calculator opened as headless opens it";

  // 1 and / typed, 3 and = clicked on the calculator's keys.
  xdo({"windowfocus", "--sync", std::to_string(window_)});
  xdo({"type", "--delay", "40", "1/"});
  env_image panel = ui_crop(open, calc.x, calc.y, calc.w, calc.h);
  ui_point three = ui_find_text(panel, "3"), equals = ui_find_text(panel, "=");
  ASSERT_GE(three.x, 0);
  ASSERT_GE(equals.x, 0);
  click(calc.x + three.x + 4, calc.y + three.y + 8);
  click(calc.x + equals.x + 4, calc.y + equals.y + 8);
  EXPECT_TRUE(shows(final, calc)) << "the display shows .3333333333333 as headless does; see "
                                  << dir_ << "/actual.ppm";

  // Dragged by its title: 64 to the right, 48 down (the window keeps to its grid).
  const int dx = 64, dy = 48;
  const int tx = calc.x + calc.w - 24, ty = calc.y + 10;
  move_to(tx, ty);
  xdo({"mousedown", "1"});
  for (int step = 1; step <= 4; step++) move_to(tx + dx * step / 4, ty + dy * step / 4);
  xdo({"mouseup", "1"});
  EXPECT_TRUE(shows(final, calc, dx, dy)) << "the window moved whole";

  // Closed by its close box: the desktop shows there again.
  click(calc.x + dx + 10, calc.y + dy + 10);
  rect moved{calc.x + dx, calc.y + dy, calc.w, calc.h};
  EXPECT_TRUE(shows(start, moved)) << "the window closed";

  // Closing desktrio's own window quits it cleanly.
  x11_->ask_to_close(window_);
  EXPECT_EQ(desktrio_.wait_for(patience_ms), 0) << ui_read_file(dir_ + "/desktrio.log");
}

// The keyboard pointer moves the window's own pointer a cell at a time and clicks where it is:
// the Clock opened by F10 is closed by a click on its close box, with keys alone.
TEST_F(SdlXvfb, TheKeyboardPointerMovesThePointerAndClicksTheCloseBox) {
  const env_image start = [&] {
    headless("snapshot start.png\n");
    return image("start.png");
  }();
  start_desktrio();
  ASSERT_TRUE(shows(start, {0, 0, 640, 400}));
  move_to(4, 8);  // the top left cell
  xdo({"windowfocus", "--sync", std::to_string(window_)});
  for (const char* k : {"F10", "Down", "Return"}) xdo({"key", "--delay", "40", k});
  // Its title shows, and the menu that listed it has gone.
  ASSERT_TRUE(ui_poll(
      [&] {
        env_image now = screen();
        return ui_find_text(now, "Clock").x >= 0 && ui_find_text(now, "Calculator").x < 0;
      },
      patience_ms))
      << "the Clock opened";
  // The close box's cell: 3 across, 1 down.
  for (const char* k : {"F9", "Right", "Right", "Right", "Down"}) xdo({"key", "--delay", "40", k});
  auto pointer_at = [&] {
    ui_output win = xdo({"getwindowgeometry", "--shell", std::to_string(window_)});
    ui_output at = xdo({"getmouselocation", "--shell"});
    auto value = [](const std::string& out, const std::string& name) {
      size_t i = out.find(name + "=");
      return i == std::string::npos ? -1 : std::stoi(out.substr(i + name.size() + 1));
    };
    return ui_point{(value(at.out, "X") - value(win.out, "X")) / scale_,
                    (value(at.out, "Y") - value(win.out, "Y")) / scale_};
  };
  EXPECT_TRUE(ui_poll(
      [&] {
        ui_point p = pointer_at();
        return p.x == 28 && p.y == 24;
      },
      patience_ms))
      << "the pointer in the middle of the cell at column 3, row 1";
  xdo({"key", "space"});
  EXPECT_TRUE(shows(start, {0, 0, 640, 400})) << "the Clock closed by its close box";
}

TEST_F(SdlXvfb, TheWindowsIconIsTheOneInstalledForLaunchers) {
  start_desktrio();
  const env_image shown = x11_->icon(window_);
  ASSERT_EQ(shown.width, 32);
  ASSERT_EQ(shown.height, 32);
  for (int side : {32, 64, 128}) {
    const std::string size = std::to_string(side) + "x" + std::to_string(side);
    env_image file;
    ASSERT_TRUE(env_read_png(DESKTRIO_ICONS "/" + size + "/desktrio.png", file)) << size;
    EXPECT_EQ(file.width, side);
    EXPECT_EQ(ui_unscale(file, side / 32).rgb, shown.rgb) << size;
  }
}

// A display of the size most desktops have.
class SdlXvfbFullHd : public SdlXvfb {
 protected:
  SdlXvfbFullHd() {
    display_w_ = 1920;
    display_h_ = 1080;
  }
};

TEST_F(SdlXvfbFullHd, AScaleTooLargeForTheDisplayIsLoweredToTheLargestThatFits) {
  start_desktrio({"--scale", "8"});
  EXPECT_EQ(scale_, 2) << "1280x800 fits 1920x1080, 1920x1200 does not";
  ui_output geometry = xdo({"getwindowgeometry", "--shell", std::to_string(window_)});
  for (const char* line : {"X=320\n", "Y=140\n", "WIDTH=1280\n", "HEIGHT=800\n"}) {
    EXPECT_NE(geometry.out.find(line), std::string::npos) << line << " in " << geometry.out;
  }
  EXPECT_GE(ui_find_text(screen(), "Desk").x, 0) << "the menu bar shows";
  const std::string log = ui_read_file(dir_ + "/desktrio.log");
  const std::string said =
      "desktrio: --scale 8 does not fit the display (1920x1080); the window shows each pixel 2 "
      "times over\n";
  size_t at = log.find(said);
  EXPECT_NE(at, std::string::npos) << log;
  EXPECT_EQ(log.find(said, at + 1), std::string::npos) << "said once: " << log;
}

}  // namespace
