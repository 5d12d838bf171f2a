// The conformance suite on real displays: each in-process binary of a driver that shows X or
// Wayland windows runs its whole table once per display, with the display named to its probe
// (TW_CONFORMANCE_DISPLAY), on an Xvfb and on a weston inside one that this test starts.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/xwindow/xsession.h"

namespace {

struct Binary {
  const char *name;
  const char *path;
};

// The binaries of the drivers that show windows of each kind.
const std::vector<Binary> kOnX = {TW_CONFORMANCE_ON_X};
const std::vector<Binary> kOnWayland = {TW_CONFORMANCE_ON_WAYLAND};

// Twice the frame's size and a frame around it, for the zoom's client area; the output a little
// smaller than the X screen, for the pointer to come in from (xsession.h).
constexpr int kScreenWidth = 1600, kScreenHeight = 1200;
constexpr int kOutputWidth = 1500, kOutputHeight = 1100;
// The whole table, each death test a process of its own, on a machine that may be busy.
constexpr int kTableMs = 180000;

// The table's output, its skips named otherwise: ctest takes GoogleTest's mark of a skip
// anywhere in a test's output for the test's own.
std::string table_output(const std::string &path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  std::string output = text.str();
  const std::string mark = "[  SKIPPED ]";
  for (size_t at = output.find(mark); at != std::string::npos; at = output.find(mark, at))
    output.replace(at, mark.size(), "[  skipped ]");
  return output;
}

// Runs every binary's table with these changes to the environment; each must end with 0.
void run_tables(const std::vector<Binary> &binaries, const char *display,
                const std::vector<std::string> &environment) {
  for (const Binary &binary : binaries) {
    std::vector<std::string> changes = environment;
    changes.push_back(std::string("TW_CONFORMANCE_DISPLAY=") + display);
    // Each death test starts afresh in a process of its own: a forked child would share the
    // parent's connection to the display, and the two would talk over each other on it.
    const std::string output =
        std::string(TW_OUTPUT_DIR) + "/" + binary.name + "-" + display + ".log";
    const pid_t table =
        spawn_with({binary.path, "--gtest_death_test_style=threadsafe"}, changes, output);
    ASSERT_GT(table, 0) << binary.name;
    int status = -1;
    const bool ended = wait_exit(table, kTableMs, status);
    if (!ended) stop_child(table);
    EXPECT_TRUE(ended && status == 0)
        << binary.name << " on " << display << (ended ? "" : ", still running") << ":\n"
        << table_output(output);
  }
}

TEST(OnRealDisplays, TheTablePassesOnX) {
  if (kOnX.empty()) GTEST_SKIP() << "no driver here shows X windows";
  if (!tool_exists("Xvfb")) GTEST_SKIP() << "needs Xvfb";
  XSession session{-1, "", nullptr};
  ASSERT_TRUE(xsession_start(session, kScreenWidth, kScreenHeight, 24));
  // The fullscreen presenter's mode, which a real display would offer.
  EXPECT_TRUE(add_mode(session, 640, 480));
  run_tables(kOnX, "x11",
             {"DISPLAY=" + session.display, "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "ASAN_OPTIONS",
              "LSAN_OPTIONS"});
  xsession_stop(session);
}

TEST(OnRealDisplays, TheTablePassesOnWayland) {
  if (kOnWayland.empty()) GTEST_SKIP() << "no driver here shows Wayland windows";
  if (!tool_exists("Xvfb") || !tool_exists("weston")) GTEST_SKIP() << "needs Xvfb and weston";
  XSession session{-1, "", nullptr};
  ASSERT_TRUE(xsession_start(session, kScreenWidth, kScreenHeight, 24));
  WaylandSession wayland{-1, "", "", 0};
  if (!wayland_start(session, wayland, kOutputWidth, kOutputHeight,
                     std::string(TW_OUTPUT_DIR) + "/weston.log")) {
    wayland_stop(wayland);
    xsession_stop(session);
    FAIL() << "weston did not start";
  }
  std::vector<std::string> environment = wayland_environment(wayland);
  // Without libdecor's decorations: with them, SDL 2.26 crashes in libdecor as a process
  // destroys its second window, which a program, one window a run, never makes (the programs'
  // own Wayland tests in tests/xwindow run with them).
  // Nor are leaks looked for there: SDL's Wayland start keeps strings to the end, and the
  // modules it loads are gone by then, so that no suppression can name them. The same table's
  // runs on X and on the dummy video look for ours.
  environment.insert(environment.end(),
                     {"SDL_VIDEODRIVER", "ASAN_OPTIONS", "LSAN_OPTIONS=detect_leaks=0",
                      "SDL_VIDEO_WAYLAND_ALLOW_LIBDECOR=0"});
  run_tables(kOnWayland, "wayland", environment);
  wayland_stop(wayland);
  xsession_stop(session);
}

}  // namespace
