// The input a program gets in a real X window on Xvfb, sent by xdotool to the key tester
// (examples/keys.c): exactly the keys, characters, buttons, wheel and pointer positions sent, in
// frame pixels at zoom 1 and 2 and with the window stretched, the title naming the last key and
// the screenshot every key that came; with the close reported, Escape, the window's close and
// SIGTERM return from main with the screenshot saved. A handler of the program's own for SIGTERM
// stays its own.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "draw/framebuffer.h"
#include "draw/text.h"
#include "tests/xwindow/keyboard.h"
#include "tests/xwindow/xsession.h"

namespace {

const std::string kTitle = "Tarnweave keys";

std::vector<std::string> lines_of(const std::string &path) {
  std::ifstream file(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);)
    lines.push_back(line);
  return lines;
}

// What the tester says of the window itself comes when the desktop decides; what is compared is
// the input.
bool about_input(const std::string &line) {
  return line.rfind("active", 0) != 0 && line.rfind("client", 0) != 0 && line != "open" &&
         line.rfind("saved ", 0) != 0;
}

// Whether the tester's screenshot has exactly this text on its line of what was typed, as the
// drawing library writes it there.
bool shows_typed(const Frame &shot, const char *typed) {
  constexpr int32_t kRow = 378;
  static uint32_t line[640 * TEXT_CELL_HEIGHT];
  const PixelView view = {line, 640, TEXT_CELL_HEIGHT, 640};
  buffer_clear(view);
  draw_text(view, 8, 0, "typed:", 0x00A0A0A0);
  draw_text(view, 8 + text_width("typed: "), 0, typed, 0x00FFFFFF);
  return std::equal(std::begin(line), std::end(line), shot.begin() + kRow * 640);
}

class InputX : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!tool_exists("Xvfb") || !tool_exists("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    output_ = std::string(TW_X_OUTPUT_DIR) + "/" + test->name() + ".keys.log";
    file_ = std::string(TW_X_OUTPUT_DIR) + "/" + test->name() + ".keys.png";
    unlink(file_.c_str());
    ASSERT_TRUE(xsession_start(session_, 1024, 768, 24));
    std::vector<std::string> argv{TW_KEYS, file_};
    std::string title = kTitle;
    if (std::string(test->name()).find("OwnHandler") != std::string::npos) {
      argv = {TW_OWN_SIGTERM};
      title = "Tarnweave own handler";
    }
    program_ = spawn(argv, session_.display, output_);
    ASSERT_GT(program_, 0);
    ASSERT_TRUE(wait_window(session_, title, true, kAppearMs, window_));
    run({"xdotool", "windowfocus", "--sync", std::to_string(window_.id)}, session_.display);
    settle();
  }
  void TearDown() override {
    stop_child(program_);
    xsession_stop(session_);
  }

  // Lets what is on its way arrive, then forgets it.
  void settle() {
    sleep_ms(300);
    seen_ = lines_of(output_).size();
  }

  // Runs xdotool with these arguments and expects exactly these input lines, in any order
  // within the step (one flip may bring a press and a release together).
  void step(std::vector<std::string> xdotool, std::vector<std::string> expected) {
    xdotool.insert(xdotool.begin(), "xdotool");
    ASSERT_EQ(run(xdotool, session_.display), 0);
    std::vector<std::string> got;
    for (int i = 0; i < kAppearMs / 20; ++i) {
      const std::vector<std::string> lines = lines_of(output_);
      got.clear();
      for (size_t k = seen_; k < lines.size(); ++k) {
        if (about_input(lines[k])) got.push_back(lines[k]);
      }
      if (got.size() >= expected.size()) break;
      sleep_ms(20);
    }
    sleep_ms(100);  // nothing more may come
    const std::vector<std::string> lines = lines_of(output_);
    got.clear();
    for (size_t k = seen_; k < lines.size(); ++k) {
      if (about_input(lines[k])) got.push_back(lines[k]);
    }
    seen_ = lines.size();
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected) << "after xdotool " << xdotool[1];
  }

  // Ctrl+digit, the tester's zoom, with Ctrl let go only once the tester has the new client
  // size (a command's modifier must be held as its flip ends).
  void zoom(const char *digit, int width, int height) {
    run({"xdotool", "keydown", "ctrl", "key", digit}, session_.display);
    expect_client(width, height);
    run({"xdotool", "keyup", "ctrl"}, session_.display);
    settle();
  }

  // Waits for the tester to report this client size, then lets the desktop's crossing events go.
  void expect_client(int width, int height) {
    const std::string line = "client " + std::to_string(width) + " " + std::to_string(height);
    bool found = false;
    for (int i = 0; i < kAppearMs / 20 && !found; ++i) {
      const std::vector<std::string> lines = lines_of(output_);
      found = std::find(lines.begin() + static_cast<long>(seen_), lines.end(), line) != lines.end();
      if (!found) sleep_ms(20);
    }
    EXPECT_TRUE(found) << "no " << line;
    settle();
  }

  // The tester ended with status 0 after the ending line, its screenshot saved after the close,
  // before main returned.
  void expect_ended_with(const std::string &last) {
    int status = -1;
    ASSERT_TRUE(wait_exit(program_, kEndMs, status)) << "still running";
    program_ = -1;
    EXPECT_EQ(status, 0);
    const std::vector<std::string> printed = lines_of(output_);
    ASSERT_GE(printed.size(), 2u);
    EXPECT_EQ(printed[printed.size() - 2], last);
    EXPECT_EQ(printed.back(), "saved " + file_);
    ASSERT_TRUE(read_frame(file_, shot_)) << "no screenshot " << file_;
  }

  // Whether the title is this now.
  bool titled(const std::string &title) {
    for (int i = 0; i < kAppearMs / 20; ++i) {
      if (!windows_named(session_, title).empty()) return true;
      sleep_ms(20);
    }
    return false;
  }

  std::string id() const { return std::to_string(window_.id); }

  XSession session_{-1, "", nullptr};
  pid_t program_ = -1;
  XWindow window_{};
  std::string output_, file_;
  size_t seen_ = 0;
  Frame shot_;
};

TEST_F(InputX, KeysAndCharactersArriveExactly) {
  step({"key", "a"}, {"down 65", "text a", "up 65"});
  EXPECT_TRUE(titled("Tarnweave keys: A 0x41"));
  step({"key", "shift+b"}, {"down 16", "down 66", "text B", "up 66", "up 16"});
  step({"key", "7"}, {"down 55", "text 7", "up 55"});
  step({"key", "Return", "Tab", "BackSpace", "space"},
       {"down 13", "up 13", "down 9", "up 9", "down 8", "up 8", "down 32", "text  ", "up 32"});
  step({"key", "Left", "Up", "Right", "Down"},
       {"down 37", "up 37", "down 38", "up 38", "down 39", "up 39", "down 40", "up 40"});
  step({"key", "ctrl+F5"}, {"down 17", "down 116", "up 116", "up 17"});
  step({"key", "F12"}, {"down 123", "up 123"});
  EXPECT_TRUE(titled("Tarnweave keys: F12 0x7B"));
  step({"key", "F10"}, {"down 121", "up 121"});
  step({"key", "alt"}, {"down 18", "up 18"});
  step({"key", "z"}, {"down 90", "text z", "up 90"});
  step({"key", "alt+x"}, {"down 18", "down 88", "up 88", "up 18"});
  step({"keydown", "q"}, {"down 81", "text q"});
  step({"keyup", "q"}, {"up 81"});
  // The tester ends at the press: the release comes within its last flip, or to no one.
  ASSERT_EQ(run({"xdotool", "key", "Escape"}, session_.display), 0);
  expect_ended_with("escape");
  const std::vector<std::string> lines = lines_of(output_);
  std::vector<std::string> last;
  for (size_t k = seen_; k < lines.size(); ++k) {
    if (about_input(lines[k]) && lines[k] != "up 27") last.push_back(lines[k]);
  }
  EXPECT_EQ(last, (std::vector<std::string>{"down 27", "escape"}));
  EXPECT_TRUE(shows_typed(shot_, "aB7 zq"));
}

// A key held repeats at the X server's rate (after 660 ms): repeats, one press. Then every key of
// the keyboard in one go, each by its virtual key.
TEST_F(InputX, EveryKeyArrivesByItsCodeAndAHeldKeySaysItRepeats) {
  ASSERT_EQ(run({"xdotool", "keydown", "BackSpace"}, session_.display), 0);
  sleep_ms(1200);
  ASSERT_EQ(run({"xdotool", "keyup", "BackSpace"}, session_.display), 0);
  // Until the key's release has come: on a busy machine that is the frame after the next.
  std::vector<std::string> printed, held;
  for (int i = 0; i < kAppearMs / 20; ++i) {
    printed = lines_of(output_);
    held.clear();
    for (size_t k = seen_; k < printed.size(); ++k) {
      if (about_input(printed[k])) held.push_back(printed[k]);
    }
    if (!held.empty() && held.back() == "up 8") break;
    sleep_ms(20);
  }
  seen_ = printed.size();
  ASSERT_GE(held.size(), 3u);
  EXPECT_EQ(held.front(), "down 8");
  EXPECT_EQ(held.back(), "up 8");
  for (size_t i = 1; i + 1 < held.size(); ++i)
    EXPECT_EQ(held[i], "repeat 8");

  ASSERT_TRUE(type_keyboard(session_));
  expect_ended_with("escape");
  const std::vector<std::string> all = lines_of(output_);
  EXPECT_EQ(keyboard_difference({all.begin() + static_cast<long>(seen_), all.end()}), "");
  EXPECT_EQ(keyboard_unseen(shot_), "");
}

TEST_F(InputX, ThePointerAndTheButtonsAreInFramePixelsAtEveryZoomAndStretch) {
  step({"mousemove", "--window", id(), "100", "50"}, {"move 100 50"});
  step({"click", "1"}, {"press 0 100 50", "release 0 100 50"});
  step({"click", "3"}, {"press 1 100 50", "release 1 100 50"});
  step({"click", "2"}, {"press 2 100 50", "release 2 100 50"});
  step({"click", "4"}, {"wheel 1"});
  step({"click", "5", "click", "5"}, {"wheel -1", "wheel -1"});
  // A drag: held while it moves.
  step({"mousedown", "1"}, {"press 0 100 50"});
  step({"mousemove", "--window", id(), "200", "120"}, {"move 200 120"});
  step({"mouseup", "1"}, {"release 0 200 120"});

  // Zoom 2: the client area is twice the frame's, each frame pixel 2 x 2 screen pixels.
  zoom("2", 1280, 960);
  ASSERT_TRUE(geometry(session_, window_.id, window_));
  step({"mousemove", "--window", id(), "201", "101"}, {"move 100 50"});
  // The window hangs off the 1024 x 768 screen, centred: the last point on the screen.
  step({"mousemove", "--window", id(), "1151", "863"}, {"move 575 431"});
  step({"click", "1"}, {"press 0 575 431", "release 0 575 431"});

  // Stretched to 1000 x 300 by the user: the frame pixel under the pointer's pixel centre.
  zoom("1", 640, 480);
  run({"xdotool", "windowsize", id(), "1000", "300"}, session_.display);
  expect_client(1000, 300);
  step({"mousemove", "--window", id(), "500", "150"}, {"move 320 240"});
  step({"mousemove", "--window", id(), "800", "1"}, {"move 512 2"});
  send_delete(session_, window_.id);
  expect_ended_with("close");
}

TEST_F(InputX, AQuitSignalIsACloseTheProgramAnswers) {
  ASSERT_EQ(kill(program_, SIGTERM), 0);
  expect_ended_with("close");
}

// A handler the program installed itself stays its own: the presenter does not take it back.
TEST_F(InputX, AQuitSignalWithAnOwnHandlerIsTheProgramsOwn) {
  ASSERT_EQ(kill(program_, SIGTERM), 0);
  int status = -1;
  ASSERT_TRUE(wait_exit(program_, kEndMs, status)) << "still running";
  program_ = -1;
  EXPECT_EQ(status, 3);
  const std::vector<std::string> printed = lines_of(output_);
  ASSERT_FALSE(printed.empty());
  EXPECT_EQ(printed.back(), "sigterm");
}

// Fullscreen on Xvfb the mode is the desktop's, 1280 x 1024, with the 640 x 480 picture scaled
// by 2 between bars of 32 rows: the pointer comes in the mode's pixels through that fit.
TEST(InputFullscreenX, ThePointerIsInTheFramesPixelsThroughTheScaledPicture) {
  if (!tool_exists("Xvfb") || !tool_exists("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
  XSession session{-1, "", nullptr};
  ASSERT_TRUE(xsession_start(session, 1280, 1024, 24));
  const std::string output = std::string(TW_X_OUTPUT_DIR) + "/InputFullscreenX.keys.log";
  const std::string shot = std::string(TW_X_OUTPUT_DIR) + "/InputFullscreenX.keys.png";
  pid_t probe = spawn({TW_KEYS_FULLSCREEN, shot}, session.display, output);
  ASSERT_GT(probe, 0);
  XWindow window{};
  bool covering = false;
  for (int i = 0; i < 250 && !covering; ++i) {
    covering = wait_window(session, kTitle, true, 20, window) && window.width == 1280 &&
               window.height == 1024;
  }
  ASSERT_TRUE(covering);
  sleep_ms(300);
  // The client area is the display's mode, the desktop's here, not the frame's.
  EXPECT_TRUE(lines_of(output).size() >= 2 && lines_of(output)[1] == "client 1280 1024");
  struct Point {
    int x, y;
    const char *line;
  };
  for (const Point &p : {Point{101, 33, "move 50 0"}, Point{1279, 991, "move 639 479"},
                         Point{5, 10, "move 2 -11"}}) {
    run({"xdotool", "mousemove", std::to_string(p.x), std::to_string(p.y)}, session.display);
    bool found = false;
    for (int i = 0; i < kAppearMs / 20 && !found; ++i) {
      const std::vector<std::string> lines = lines_of(output);
      found = !lines.empty() && lines.back() == p.line;
      if (!found) sleep_ms(20);
    }
    EXPECT_TRUE(found) << "no " << p.line << " for the screen's (" << p.x << ", " << p.y << ")";
  }
  run({"xdotool", "windowfocus", "--sync", std::to_string(window.id)}, session.display);
  run({"xdotool", "key", "Escape"}, session.display);
  int status = -1;
  EXPECT_TRUE(wait_exit(probe, kEndMs, status));
  EXPECT_EQ(status, 0);
  xsession_stop(session);
}

}  // namespace
