// Endings under stress, both programs on Xvfb with a real 640 x 480 mode to switch to: the X
// server killed under them, quit signals in bursts at every moment, faults after the mode
// switch, and the chooser opened many times with the server's resources counted.

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tests/xwindow/xsession.h"

// After GoogleTest, whose names Xlib's macros would otherwise take.
#include <X11/extensions/XRes.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

const std::string kTitle = "Tarnweave v0.01 - Vexoid win demo(Mornick)";
const std::string kChooserTitle = "Window menu";
constexpr int kWidth = 1024, kHeight = 768;
constexpr int kQuitSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

struct Program {
  const char *name;
  const char *path;
  bool fullscreen;
};

const Program kPrograms[] = {{"Windowed", TW_DEMO_WINDOWED, false},
                             {"Fullscreen", TW_DEMO_FULLSCREEN, true}};

int64_t now_ms() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

std::string read_file(const std::string &path) {
  std::ifstream file(path);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The keepers of the display mode still running for this display.
int keepers_of(const std::string &display) {
  int count = 0;
  DIR *proc = opendir("/proc");
  if (proc == nullptr) return 0;
  while (const dirent *entry = readdir(proc)) {
    const std::string dir = std::string("/proc/") + entry->d_name;
    if (read_file(dir + "/cmdline") != std::string("tarnweave-mode-keeper") + '\0') continue;
    const std::string environment = read_file(dir + "/environ");
    count += environment.find(std::string("DISPLAY=") + display + '\0') != std::string::npos;
  }
  closedir(proc);
  return count;
}

class Stress : public testing::TestWithParam<Program> {
 protected:
  void SetUp() override {
    if (!tool_exists("Xvfb")) GTEST_SKIP() << "needs Xvfb";
    // A fault's core would only fill the disk.
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    ASSERT_TRUE(xsession_start(session_, kWidth, kHeight, 24));
    ASSERT_TRUE(add_mode(session_, 640, 480)) << "no XRandR on Xvfb";
    desktop_ = screen_mode(session_);
    ASSERT_EQ(desktop_, (ScreenMode{kWidth, kHeight, kWidth, kHeight}));
    ASSERT_TRUE(
        screenshot(session_, DefaultRootWindow(session_.connection), kWidth, kHeight, before_));
  }
  void TearDown() override {
    stop_child(demo_);
    xsession_stop(session_);
  }

  std::string output_path() const {
    const testing::TestInfo *test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    for (char &c : name) {
      if (c == '/') c = '-';
    }
    return std::string(TW_X_OUTPUT_DIR) + "/" + name + ".demo.log";
  }

  // Starts the program; a failure ends the test. Once its window shows, the fullscreen one has
  // switched the display to 640 x 480.
  void start(const std::vector<std::string> &extra = {}) {
    demo_ = spawn({GetParam().path, "--fps", "60"}, session_.display, output_path(), extra);
    ASSERT_GT(demo_, 0);
    XWindow window{};
    ASSERT_TRUE(wait_window(session_, kTitle, true, kAppearMs, window)) << read_file(output_path());
    window_ = window.id;
    if (GetParam().fullscreen) {
      const ScreenMode switched{640, 480, 640, 480};
      for (int i = 0; i < kAppearMs / 20 && screen_mode(session_) != switched; ++i)
        sleep_ms(20);
      ASSERT_EQ(screen_mode(session_), switched) << "the display mode was not switched";
    }
    sleep_ms(300);  // frames on the screen
  }

  // The program ended by itself with this status.
  void expect_end(int expected) {
    int status = -1;
    ASSERT_TRUE(wait_exit(demo_, kEndMs, status)) << "still running";
    demo_ = -1;
    EXPECT_EQ(status, expected) << read_file(output_path());
  }

  // The display as it was before the program: its mode, no window left, the same pixels, and no
  // keeper of the mode left running.
  void expect_display_as_it_was() {
    ScreenMode now = screen_mode(session_);
    for (int i = 0; i < kEndMs / 20 && now != desktop_; ++i) {
      sleep_ms(20);
      now = screen_mode(session_);
    }
    EXPECT_EQ(now, desktop_) << "left at " << now.mode_width << " x " << now.mode_height;
    sleep_ms(100);
    EXPECT_TRUE(windows_named(session_, kTitle).empty());
    std::vector<uint32_t> after;
    ASSERT_TRUE(
        screenshot(session_, DefaultRootWindow(session_.connection), kWidth, kHeight, after));
    EXPECT_TRUE(after == before_);
    for (int i = 0; i < kEndMs / 20 && keepers_of(session_.display) != 0; ++i)
      sleep_ms(20);
    EXPECT_EQ(keepers_of(session_.display), 0);
  }

  // count quit signals, of all four kinds in turn, spread over about spread_ms.
  void burst(int count, int spread_ms) {
    for (int i = 0; i < count; ++i) {
      kill(demo_, kQuitSignals[i % 4]);
      if (spread_ms > 0) sleep_ms(spread_ms / count);
    }
  }

  XSession session_{-1, "", nullptr};
  pid_t demo_ = -1;
  Window window_ = 0;
  ScreenMode desktop_{};
  std::vector<uint32_t> before_;
};

// The X server killed under the program ends it well within a second, with one line that says
// so and status 1: nothing hangs on the dead connection, nothing aborts in it.
TEST_P(Stress, TheServerKilledEndsItWithinASecond) {
  ASSERT_NO_FATAL_FAILURE(start());
  XCloseDisplay(session_.connection);  // the test's own connection would end the test
  session_.connection = nullptr;
  ASSERT_EQ(kill(session_.server, SIGKILL), 0);
  const int64_t killed = now_ms();
  waitpid(session_.server, nullptr, 0);
  session_.server = -1;
  int status = -1;
  ASSERT_TRUE(wait_exit(demo_, kEndMs, status)) << "still running";
  const int64_t took = now_ms() - killed;
  demo_ = -1;
  EXPECT_EQ(status, 1);
  EXPECT_LT(took, 1000);
  const std::string program = GetParam().fullscreen ? "demo-fullscreen" : "demo-windowed";
  EXPECT_EQ(read_file(output_path()),
            program + ": lost the connection to the X display \"" + session_.display + "\"\n");
  for (int i = 0; i < kEndMs / 20 && keepers_of(session_.display) != 0; ++i)
    sleep_ms(20);
  EXPECT_EQ(keepers_of(session_.display), 0) << "the mode's keeper outlived the display";
}

// Quit signals in a burst as the program starts, from the moment it has its handlers: one clean
// ending with status 0, the display as it was.
TEST_P(Stress, ABurstOfQuitSignalsAtTheStartEndsItCleanly) {
  demo_ = spawn({GetParam().path, "--fps", "60"}, session_.display, output_path());
  ASSERT_GT(demo_, 0);
  bool caught = false;
  for (int i = 0; i < kAppearMs && !caught; ++i) {
    caught = true;
    for (const int signal_number : kQuitSignals)
      caught = caught && catches(demo_, signal_number);
    if (!caught) sleep_ms(1);
  }
  ASSERT_TRUE(caught) << "the quit signals were never taken";
  burst(40, 150);
  ASSERT_NO_FATAL_FAILURE(expect_end(0));
  expect_display_as_it_was();
}

// The same burst while the program runs.
TEST_P(Stress, ABurstOfQuitSignalsWhileRunningEndsItCleanly) {
  ASSERT_NO_FATAL_FAILURE(start());
  burst(40, 200);
  ASSERT_NO_FATAL_FAILURE(expect_end(0));
  expect_display_as_it_was();
}

// Signals that keep coming while the program gives the display back do not cut that short.
TEST_P(Stress, QuitSignalsDuringTheEndingDoNotCutItShort) {
  ASSERT_NO_FATAL_FAILURE(start());
  kill(demo_, SIGTERM);
  int status = -1;
  bool ended = false;
  for (int i = 0; i < kEndMs && !ended; ++i) {
    kill(demo_, kQuitSignals[i % 4]);
    sleep_ms(1);
    ended = wait_exit(demo_, 0, status);
  }
  ASSERT_TRUE(ended) << "still running";
  demo_ = -1;
  EXPECT_EQ(status, 0) << read_file(output_path());
  expect_display_as_it_was();
}

// A fault after the mode switch, wherever the program is (in Xlib waiting for the server, as
// like as not): it ends by that signal at once, and the display's mode comes back.
TEST_P(Stress, FaultsEndItByTheirSignalAndTheModeComesBack) {
  // The sanitizers' own handlers would report these signals and end with 1 instead.
  const std::vector<std::string> plain_faults{
      "ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0"};
  for (const int signal_number : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGKILL}) {
    SCOPED_TRACE(strsignal(signal_number));
    ASSERT_NO_FATAL_FAILURE(start(plain_faults));
    ASSERT_EQ(kill(demo_, signal_number), 0);
    ASSERT_NO_FATAL_FAILURE(expect_end(128 + signal_number));
    expect_display_as_it_was();
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, Stress, testing::ValuesIn(kPrograms),
                         [](const testing::TestParamInfo<Program> &info) {
                           return std::string(info.param.name);
                         });

class StressWindowed : public Stress {};

// Right click on the demo's window, as a user would, through XTest.
void right_click(Display *d, int x, int y) {
  XTestFakeMotionEvent(d, 0, x, y, 0);
  XTestFakeButtonEvent(d, 3, True, 0);
  XTestFakeButtonEvent(d, 3, False, 0);
  XFlush(d);
}

void press(Display *d, KeySym key) {
  const KeyCode code = XKeysymToKeycode(d, key);
  XTestFakeKeyEvent(d, code, True, 0);
  XTestFakeKeyEvent(d, code, False, 0);
  XFlush(d);
}

// Opens the chooser over the window and closes it with Escape; false if it did not come or go.
bool open_and_close_chooser(XSession &session, const XWindow &window) {
  right_click(session.connection, window.x + window.width / 2, window.y + window.height / 2);
  XWindow chooser{};
  if (!wait_window(session, kChooserTitle, true, kAppearMs, chooser)) return false;
  press(session.connection, XK_Escape);
  for (int i = 0; i < kAppearMs / 5; ++i) {
    if (windows_named(session, kChooserTitle).empty()) return true;
    sleep_ms(5);
  }
  return false;
}

// What the X server holds for the client that owns this window: resources by type, and the
// bytes of its pixmaps.
struct ServerShare {
  std::map<std::string, int> resources;
  unsigned long pixmap_bytes;
  bool operator==(const ServerShare &) const = default;
};

bool server_share(Display *d, Window owned, ServerShare &out) {
  int clients = 0;
  XResClient *list = nullptr;
  if (XResQueryClients(d, &clients, &list) == 0) return false;
  XID base = 0;
  bool found = false;
  for (int i = 0; i < clients && !found; ++i) {
    found = (owned & ~list[i].resource_mask) == list[i].resource_base;
    if (found) base = list[i].resource_base;
  }
  XFree(list);
  if (!found) return false;
  int types = 0;
  XResType *counts = nullptr;
  if (XResQueryClientResources(d, base, &types, &counts) == 0) return false;
  out.resources.clear();
  for (int i = 0; i < types; ++i) {
    char *name = XGetAtomName(d, counts[i].resource_type);
    out.resources[name != nullptr ? name : "?"] = static_cast<int>(counts[i].count);
    if (name != nullptr) XFree(name);
  }
  XFree(counts);
  return XResQueryClientPixmapBytes(d, base, &out.pixmap_bytes) != 0;
}

std::string describe(const ServerShare &share) {
  std::string text = std::to_string(share.pixmap_bytes) + " pixmap bytes;";
  for (const auto &[type, count] : share.resources)
    text += " " + type + " " + std::to_string(count);
  return text;
}

// The chooser opened a hundred times leaves the server holding what it held after the first
// opening: resources of every type, and pixmap bytes.
TEST_P(StressWindowed, TheChooserOpenedManyTimesLeavesTheServerAsItWas) {
  ASSERT_NO_FATAL_FAILURE(start());
  XWindow window{};
  ASSERT_TRUE(geometry(session_, window_, window));
  int event = 0, error = 0, major = 0, minor = 0;
  ASSERT_TRUE(XResQueryExtension(session_.connection, &event, &error));
  ASSERT_TRUE(XTestQueryExtension(session_.connection, &event, &error, &major, &minor));
  ASSERT_TRUE(open_and_close_chooser(session_, window));
  ServerShare first{}, last{};
  ASSERT_TRUE(server_share(session_.connection, window_, first));
  for (int i = 0; i < 100; ++i)
    ASSERT_TRUE(open_and_close_chooser(session_, window)) << "opening " << i + 2;
  ASSERT_TRUE(server_share(session_.connection, window_, last));
  EXPECT_EQ(last, first) << "after one: " << describe(first) << "\nafter 101: " << describe(last);
  kill(demo_, SIGTERM);
  ASSERT_NO_FATAL_FAILURE(expect_end(0));
}

// Quit signals while the chooser is open end the program as cleanly as at any other moment.
TEST_P(StressWindowed, ABurstOfQuitSignalsWhileChoosingEndsItCleanly) {
  ASSERT_NO_FATAL_FAILURE(start());
  XWindow window{};
  ASSERT_TRUE(geometry(session_, window_, window));
  right_click(session_.connection, window.x + window.width / 2, window.y + window.height / 2);
  XWindow chooser{};
  ASSERT_TRUE(wait_window(session_, kChooserTitle, true, kAppearMs, chooser));
  burst(40, 100);
  ASSERT_NO_FATAL_FAILURE(expect_end(0));
  EXPECT_TRUE(windows_named(session_, kChooserTitle).empty());
  expect_display_as_it_was();
}

INSTANTIATE_TEST_SUITE_P(Program, StressWindowed, testing::Values(kPrograms[0]),
                         [](const testing::TestParamInfo<Program> &) {
                           return std::string("Windowed");
                         });

}  // namespace
