// The endings that are not the user's choice, for both programs on X: each says so in one line
// of ours (never Xlib's words) and ends with its documented status.

#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/xwindow/xsession.h"

namespace {

const std::string kTitle = "Tarnweave v0.01 - Vexoid win demo(Mornick)";

struct Program {
  const char *name;
  const char *path;
  const char *program;
};

const Program kPrograms[] = {{"Windowed", TW_DEMO_WINDOWED, "demo-windowed"},
                             {"Fullscreen", TW_DEMO_FULLSCREEN, "demo-fullscreen"}};

std::string read_file(const std::string &path) {
  std::ifstream file(path);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class Refusals : public testing::TestWithParam<Program> {
 protected:
  void TearDown() override {
    stop_child(demo_);
    xsession_stop(session_);
  }
  std::string output_path() const {
    return std::string(TW_X_OUTPUT_DIR) + "/Refusals." + GetParam().name + ".demo.log";
  }
  // Starts the program and waits for its window.
  void start(const std::vector<std::string> &changes) {
    demo_ = spawn_with({GetParam().path, "--fps", "60"}, changes, output_path());
    ASSERT_GT(demo_, 0);
    ASSERT_TRUE(wait_window(session_, kTitle, true, kAppearMs, window_))
        << read_file(output_path());
    sleep_ms(300);  // frames on the screen
  }
  int wait_end() {
    int status = -1;
    const bool ended = wait_exit(demo_, kEndMs, status);
    EXPECT_TRUE(ended) << "still running";
    if (ended) demo_ = -1;  // else TearDown stops it
    return status;
  }
  std::vector<std::string> x_environment() const {
    return {"DISPLAY=" + session_.display, "WAYLAND_DISPLAY", "ASAN_OPTIONS", "LSAN_OPTIONS"};
  }

  XSession session_{-1, "", nullptr};
  pid_t demo_ = -1;
  XWindow window_{};
};

// A display whose pixels the programs cannot draw: both say so in the same words.
TEST_P(Refusals, ADisplayOfDepth8Or30IsRefusedInOneLine) {
  if (!tool_exists("Xvfb")) GTEST_SKIP() << "needs Xvfb";
  for (const int depth : {8, 30}) {
    SCOPED_TRACE("depth " + std::to_string(depth));
    ASSERT_TRUE(xsession_start(session_, 1024, 768, depth));
    demo_ = spawn_with({GetParam().path}, x_environment(), output_path());
    EXPECT_EQ(wait_end(), 255);
    EXPECT_EQ(
        read_file(output_path()),
        std::string(GetParam().program) +
            ": cannot draw into the window on the x11 display: Unknown window pixel format\n");
    xsession_stop(session_);
  }
}

// No RANDR: nothing is said (Xlib would say that it is missing), and the program runs.
TEST_P(Refusals, NoRandrIsNoReasonForALine) {
  if (!tool_exists("Xvfb")) GTEST_SKIP() << "needs Xvfb";
  ASSERT_TRUE(xsession_start(session_, 1024, 768, 24, {"-extension", "RANDR"}));
  ASSERT_NO_FATAL_FAILURE(start(x_environment()));
  kill(demo_, SIGTERM);
  EXPECT_EQ(wait_end(), 0);
  EXPECT_EQ(read_file(output_path()), "");
}

// Another client destroying the window closes the program, as the window's close does.
TEST_P(Refusals, TheWindowDestroyedByAnotherClientIsItsClose) {
  if (!tool_exists("Xvfb")) GTEST_SKIP() << "needs Xvfb";
  ASSERT_TRUE(xsession_start(session_, 1024, 768, 24));
  ASSERT_NO_FATAL_FAILURE(start(x_environment()));
  XDestroyWindow(session_.connection, window_.id);
  XSync(session_.connection, False);
  EXPECT_EQ(wait_end(), 0);
  EXPECT_EQ(read_file(output_path()), "");
}

INSTANTIATE_TEST_SUITE_P(Programs, Refusals, testing::ValuesIn(kPrograms),
                         [](const testing::TestParamInfo<Program> &info) {
                           return std::string(info.param.name);
                         });

}  // namespace
