// Both programs on Xvfb: every way of ending them ends with status 0 and the display as it was,
// and what they do with their command line and without a display.

#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/xwindow/xsession.h"

namespace {

const std::string kTitle = "Tarnweave v0.01 - Vexoid win demo(Mornick)";
constexpr int kWidth = 1024, kHeight = 768;

struct Ending {
  const char *name;
  const char *keys;   // pressed in the demo's window, or
  int signal_number;  // sent to the process, or (both empty) the window is asked to close
};

const Ending kEndings[] = {
    {"Escape", "Escape", 0},       {"AltF4", "alt+F4", 0},        {"Close", nullptr, 0},
    {"Sigint", nullptr, SIGINT},   {"Sigterm", nullptr, SIGTERM}, {"Sighup", nullptr, SIGHUP},
    {"Sigquit", nullptr, SIGQUIT},
};

struct Program {
  const char *name;
  const char *path;
};

const Program kPrograms[] = {{"Windowed", TW_DEMO_WINDOWED}, {"Fullscreen", TW_DEMO_FULLSCREEN}};

std::string read_file(const std::string &path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

class Endings : public testing::TestWithParam<std::tuple<Program, Ending>> {
 protected:
  void TearDown() override {
    stop_child(demo_);
    xsession_stop(session_);
  }
  XSession session_{-1, "", nullptr};
  pid_t demo_ = -1;
};

TEST_P(Endings, EndWithZeroAndTheScreenAsItWas) {
  const auto &[program, ending] = GetParam();
  if (!tool_exists("Xvfb") || !tool_exists("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
  ASSERT_TRUE(xsession_start(session_, kWidth, kHeight, 24));
  const Window root = DefaultRootWindow(session_.connection);
  std::vector<uint32_t> before, after;
  ASSERT_TRUE(screenshot(session_, root, kWidth, kHeight, before));

  demo_ = spawn({program.path, "--fps", "60"}, session_.display);
  ASSERT_GT(demo_, 0);
  XWindow window{};
  ASSERT_TRUE(wait_window(session_, kTitle, true, kAppearMs, window));
  sleep_ms(300);  // frames on the screen, the fullscreen one covering it
  if (ending.keys != nullptr) {
    run({"xdotool", "windowfocus", "--sync", std::to_string(window.id)}, session_.display);
    run({"xdotool", "key", ending.keys}, session_.display);
  } else if (ending.signal_number != 0) {
    kill(demo_, ending.signal_number);
  } else {
    send_delete(session_, window.id);
  }
  int status = -1;
  ASSERT_TRUE(wait_exit(demo_, kEndMs, status)) << "still running";
  demo_ = -1;
  EXPECT_EQ(status, 0);
  sleep_ms(100);
  EXPECT_TRUE(windows_named(session_, kTitle).empty());
  ASSERT_TRUE(screenshot(session_, root, kWidth, kHeight, after));
  EXPECT_TRUE(after == before);
  EXPECT_EQ(DisplayWidth(session_.connection, 0), kWidth);
  EXPECT_EQ(DisplayHeight(session_.connection, 0), kHeight);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, Endings, testing::Combine(testing::ValuesIn(kPrograms), testing::ValuesIn(kEndings)),
    [](const testing::TestParamInfo<std::tuple<Program, Ending>> &info) {
      return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
    });

class CommandLine : public testing::TestWithParam<Program> {
 protected:
  void TearDown() override { xsession_stop(session_); }

  // Runs the program to its end with the words given; its status, and its output in output_.
  int run_program(const std::vector<std::string> &words, const std::string &display) {
    return run_program_with(words, {display.empty() ? "DISPLAY" : "DISPLAY=" + display,
                                    "WAYLAND_DISPLAY", "ASAN_OPTIONS", "LSAN_OPTIONS"});
  }
  // The same with these changes to the environment ("NAME=value", or "NAME" to remove it).
  int run_program_with(const std::vector<std::string> &words,
                       const std::vector<std::string> &changes) {
    std::vector<std::string> argv{GetParam().path};
    argv.insert(argv.end(), words.begin(), words.end());
    const std::string path = testing::TempDir() + "demo-output.txt";
    const pid_t demo = spawn_with(argv, changes, path);
    int status = -1;
    if (demo < 0 || !wait_exit(demo, kEndMs, status)) stop_child(demo);
    output_ = read_file(path);
    return status;
  }

  XSession session_{-1, "", nullptr};
  std::string output_;
};

// The usage, or a refusal, comes before anything opens: no window ever shows.
TEST_P(CommandLine, HelpAndBadArgumentsLeaveTheDisplayAlone) {
  if (!tool_exists("Xvfb")) GTEST_SKIP() << "needs Xvfb";
  ASSERT_TRUE(xsession_start(session_, kWidth, kHeight, 24));
  const std::string program =
      std::string("demo-") + (GetParam().name[0] == 'W' ? "windowed" : "fullscreen");
  EXPECT_EQ(run_program({"--help"}, session_.display), 0);
  EXPECT_EQ(output_.rfind("usage: " + program + " [--fps N]", 0), 0u) << output_;
  EXPECT_EQ(run_program({"--fps", "fast"}, session_.display), 2);
  EXPECT_EQ(output_.rfind(program + ": --fps takes", 0), 0u) << output_;
  EXPECT_NE(output_.find("usage: "), std::string::npos);
  EXPECT_EQ(run_program({"--zoom", "3"}, session_.display), 2);
  EXPECT_TRUE(windows_named(session_, kTitle).empty());
}

// One line, naming the display; nothing from drivers that were never asked for.
TEST_P(CommandLine, NoDisplayEndsWithMinusOneAndOneLineNamingIt) {
  const std::string program =
      std::string("demo-") + (GetParam().name[0] == 'W' ? "windowed" : "fullscreen");
  EXPECT_EQ(run_program({}, ":97"), 255);
  EXPECT_EQ(output_, program + ": cannot open the X display \":97\"\n");
  EXPECT_EQ(run_program({}, ""), 255);
  EXPECT_EQ(output_,
            program + ": no display to open: neither DISPLAY nor WAYLAND_DISPLAY is set\n");
}

// A Wayland display that is not there: one line of ours saying why, none from libwayland.
TEST_P(CommandLine, AWaylandDisplayThatIsNotThereGivesOneLineSayingWhy) {
  const std::string program =
      std::string("demo-") + (GetParam().name[0] == 'W' ? "windowed" : "fullscreen");
  const std::string opening = program + ": cannot open the Wayland display \"tw-nowhere\": ";
  EXPECT_EQ(run_program_with({}, {"DISPLAY", "WAYLAND_DISPLAY=tw-nowhere", "XDG_RUNTIME_DIR",
                                  "ASAN_OPTIONS", "LSAN_OPTIONS"}),
            255);
  EXPECT_EQ(output_, opening + "XDG_RUNTIME_DIR, the folder of its socket, is not set\n");
  EXPECT_EQ(run_program_with({}, {"DISPLAY", "WAYLAND_DISPLAY=tw-nowhere", "XDG_RUNTIME_DIR=/tmp",
                                  "ASAN_OPTIONS", "LSAN_OPTIONS"}),
            255);
  EXPECT_EQ(output_, opening + "/tmp/tw-nowhere: No such file or directory\n");
  // Named beside an X display that is not there either: both in the one line.
  EXPECT_EQ(run_program_with({}, {"DISPLAY=:97", "WAYLAND_DISPLAY=tw-nowhere",
                                  "XDG_RUNTIME_DIR=/tmp", "ASAN_OPTIONS", "LSAN_OPTIONS"}),
            255);
  EXPECT_EQ(output_,
            opening + "/tmp/tw-nowhere: No such file or directory or the X display \":97\"\n");
}

INSTANTIATE_TEST_SUITE_P(Programs, CommandLine, testing::ValuesIn(kPrograms),
                         [](const testing::TestParamInfo<Program> &info) {
                           return std::string(info.param.name);
                         });

}  // namespace
