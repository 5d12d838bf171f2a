// demo-fullscreen's display mode on Xvfb with a real 640 x 480 mode offered: the desktop's mode
// comes back with two programs at once and after the mode's keeper was killed; the keeper is
// only ever the keeper of the program that started it; with no window manager, the mode is
// switched again after the focus comes back and after another program changed it.

#include <dirent.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/xwindow/reference.h"
#include "tests/xwindow/xsession.h"

// After GoogleTest, whose names Xlib's macros would otherwise take.
#include <X11/Xatom.h>

namespace {

const std::string kTitle = "Tarnweave v0.01 - Vexoid win demo(Mornick)";
constexpr int kWidth = 1024, kHeight = 768;
const ScreenMode kDesktop{kWidth, kHeight, kWidth, kHeight};
const ScreenMode kSwitched{640, 480, 640, 480};

std::string read_file(const std::string &path) {
  std::ifstream file(path);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The keepers of the display mode running for this display.
std::vector<pid_t> keepers_of(const std::string &display) {
  std::vector<pid_t> found;
  DIR *proc = opendir("/proc");
  if (proc == nullptr) return found;
  while (const dirent *entry = readdir(proc)) {
    const std::string dir = std::string("/proc/") + entry->d_name;
    if (read_file(dir + "/cmdline") != std::string("tarnweave-mode-keeper") + '\0') continue;
    if (read_file(dir + "/environ").find("DISPLAY=" + display + '\0') != std::string::npos) {
      found.push_back(static_cast<pid_t>(std::stoi(entry->d_name)));
    }
  }
  closedir(proc);
  return found;
}

// The process's state letter from /proc ('Z' for a zombie), or 0 once it is gone.
char state_of(pid_t process) {
  const std::string stat = read_file("/proc/" + std::to_string(process) + "/stat");
  const size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : 0;
}

bool root_has(XSession &session, const char *name) {
  Display *d = session.connection;
  int count = 0;
  Atom *properties = XListProperties(d, DefaultRootWindow(d), &count);
  bool found = false;
  for (int i = 0; i < count && !found; ++i) {
    char *atom_name = XGetAtomName(d, properties[i]);
    found = atom_name != nullptr && std::strcmp(atom_name, name) == 0;
    if (atom_name != nullptr) XFree(atom_name);
  }
  if (properties != nullptr) XFree(properties);
  return found;
}

class Mode : public testing::Test {
 protected:
  void SetUp() override {
    if (!tool_exists("Xvfb")) GTEST_SKIP() << "needs Xvfb";
    ASSERT_TRUE(xsession_start(session_, kWidth, kHeight, 24));
    ASSERT_TRUE(add_mode(session_, 640, 480)) << "no XRandR on Xvfb";
    ASSERT_EQ(screen_mode(session_), kDesktop);
  }
  void TearDown() override {
    for (const pid_t demo : demos_)
      stop_child(demo);
    xsession_stop(session_);
  }

  std::string output_path(int n) const {
    const testing::TestInfo *test = testing::UnitTest::GetInstance()->current_test_info();
    return std::string(TW_X_OUTPUT_DIR) + "/Mode." + test->name() + "." + std::to_string(n) +
           ".demo.log";
  }

  // Starts demo-fullscreen and waits until its window shows with the display at 640 x 480.
  pid_t start(const std::vector<std::string> &extra = {}) {
    const int n = static_cast<int>(demos_.size());
    const size_t windows = windows_named(session_, kTitle).size();
    const pid_t demo =
        spawn({TW_DEMO_FULLSCREEN, "--fps", "60"}, session_.display, output_path(n), extra);
    demos_.push_back(demo);
    EXPECT_GT(demo, 0);
    bool shown = false;
    for (int i = 0; i < kAppearMs / 20 && !shown; ++i) {
      shown = windows_named(session_, kTitle).size() > windows;
      if (!shown) sleep_ms(20);
    }
    EXPECT_TRUE(shown) << read_file(output_path(n));
    EXPECT_TRUE(wait_mode(kSwitched)) << "the display mode was not switched";
    return demo;
  }

  bool wait_mode(const ScreenMode &wanted) {
    for (int i = 0; i < kEndMs / 20 && screen_mode(session_) != wanted; ++i)
      sleep_ms(20);
    return screen_mode(session_) == wanted;
  }

  // Polls until the screen's 640 x 480 corner shows something drawn, not the black that a
  // window shows before its first frame.
  bool wait_drawn() {
    Frame shot;
    for (int i = 0; i < kEndMs / 50; ++i) {
      if (screenshot(session_, DefaultRootWindow(session_.connection), 640, 480, shot) &&
          std::any_of(shot.begin(), shot.end(), [](uint32_t p) { return p != 0; })) {
        return true;
      }
      sleep_ms(50);
    }
    return false;
  }

  bool wait_no_keepers() {
    for (int i = 0; i < kEndMs / 20 && !keepers_of(session_.display).empty(); ++i)
      sleep_ms(20);
    return keepers_of(session_.display).empty();
  }

  // Ends the program with the signal and waits for it.
  void end(pid_t demo, int signal_number) {
    ASSERT_EQ(kill(demo, signal_number), 0);
    int status = -1;
    ASSERT_TRUE(wait_exit(demo, kEndMs, status)) << "still running";
    EXPECT_EQ(status, signal_number == SIGKILL ? 128 + SIGKILL : 0);
  }

  void expect_desktop_back() {
    EXPECT_TRUE(wait_mode(kDesktop)) << "left at " << screen_mode(session_).mode_width << " x "
                                     << screen_mode(session_).mode_height;
    EXPECT_TRUE(wait_no_keepers());
    // Nothing of the keepers' shared record outlives them.
    EXPECT_FALSE(root_has(session_, "_TARNWEAVE_DESKTOP_MODE"));
    EXPECT_FALSE(root_has(session_, "_TARNWEAVE_MODE_HOLDERS"));
  }

  XSession session_{-1, "", nullptr};
  std::vector<pid_t> demos_;
};

// The second program starts while the first has the display at 640 x 480: whichever ends first,
// and however, the desktop's own mode is what comes back.
TEST_F(Mode, TwoProgramsAtOnceGiveBackTheFirstOnesDesktopMode) {
  struct Case {
    const char *name;
    bool first_ends_first;
    int signal_number;
  };
  for (const Case &c :
       {Case{"first ends first", true, SIGTERM}, Case{"second ends first", false, SIGTERM},
        Case{"first killed first", true, SIGKILL}, Case{"second killed first", false, SIGKILL}}) {
    SCOPED_TRACE(c.name);
    const pid_t first = start();
    const pid_t second = start();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NO_FATAL_FAILURE(end(c.first_ends_first ? first : second, c.signal_number));
    // The second has the focus: left running, it has the display in its mode again.
    if (c.first_ends_first) {
      EXPECT_TRUE(wait_mode(kSwitched)) << "the second is not in its mode";
    }
    ASSERT_NO_FATAL_FAILURE(end(c.first_ends_first ? second : first, c.signal_number));
    expect_desktop_back();
    demos_.clear();
  }
}

// The keeper killed under the program: the program waits for it (no zombie) and starts another,
// which gives the desktop's mode back when the program is killed in its turn.
TEST_F(Mode, AKilledKeeperIsWaitedForAndReplaced) {
  const pid_t demo = start();
  ASSERT_FALSE(HasFatalFailure());
  std::vector<pid_t> keepers = keepers_of(session_.display);
  ASSERT_EQ(keepers.size(), 1u);
  const pid_t old_keeper = keepers[0];
  ASSERT_EQ(kill(old_keeper, SIGKILL), 0);
  bool replaced = false;
  for (int i = 0; i < kEndMs / 20 && !replaced; ++i) {
    keepers = keepers_of(session_.display);
    replaced = keepers.size() == 1 && keepers[0] != old_keeper && state_of(old_keeper) == 0;
    if (!replaced) sleep_ms(20);
  }
  EXPECT_TRUE(replaced) << "the old keeper is " << (state_of(old_keeper) == 'Z' ? "a zombie" : "?")
                        << ", " << keepers.size() << " keepers";
  EXPECT_EQ(screen_mode(session_), kSwitched);
  ASSERT_NO_FATAL_FAILURE(end(demo, SIGKILL));
  expect_desktop_back();
}

// demo-windowed started under the keeper's name with a socket of ours on descriptor 3 is
// demo-windowed: its window shows, and it says nothing on the socket as a keeper would.
TEST_F(Mode, AProgramStartedUnderTheKeepersNameIsNoKeeper) {
  int ends[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], 3);
  const std::string display = "DISPLAY=" + session_.display;
  char name[] = "tarnweave-mode-keeper";
  char *arguments[] = {name, nullptr};
  char *environment[] = {const_cast<char *>(display.c_str()), nullptr};
  pid_t demo = -1;
  ASSERT_EQ(posix_spawn(&demo, TW_DEMO_WINDOWED, &actions, nullptr, arguments, environment), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(ends[1]);
  demos_.push_back(demo);
  bool shown = false, spoke = false;
  for (int i = 0; i < kAppearMs / 20 && !shown && !spoke; ++i) {
    pollfd waiting{ends[0], POLLIN, 0};
    char word = 0;
    spoke = poll(&waiting, 1, 20) == 1 && read(ends[0], &word, 1) == 1;
    shown = !windows_named(session_, kTitle).empty();
  }
  close(ends[0]);
  EXPECT_FALSE(spoke) << "it answered as a keeper";
  EXPECT_TRUE(shown);
  ASSERT_NO_FATAL_FAILURE(end(demo, SIGTERM));
}

// Without a window manager, the mode given back as the focus goes (as SDL does) is switched
// again when the focus comes back, whether another client hands it back or the window that took
// it goes (the focus falls back to the root window, and the keys to the window under the
// pointer), and a mode that another program set under it is refitted: each time the program's
// window covers the 640 x 480 screen again with the demo's frames, never left in a corner.
TEST_F(Mode, TheModeIsSwitchedAgainAfterTheFocusReturnsOrAnotherProgramChangesIt) {
  // The clock pinned: every frame shown is one of the capture's at those ticks.
  constexpr uint32_t kTicks = 123456;
  const pid_t demo = start({"TARNWEAVE_TICKS=" + std::to_string(kTicks)});
  ASSERT_FALSE(HasFatalFailure());
  const std::vector<Frame> frames = capture_frames(kTicks);
  ASSERT_EQ(frames.size(), 360u) << "demo-capture gave no frames";
  const XWindow shown = windows_named(session_, kTitle).at(0);
  Display *d = session_.connection;
  const ::Window root = DefaultRootWindow(d);
  XWarpPointer(d, None, root, 0, 0, 0, 0, 100, 100);  // over the picture in either mode
  struct Case {
    const char *name;
    std::vector<std::string> command;  // run against the display, or the focus taken away
    bool handed_back;                  // and given back by the client that took it, or it goes
  };
  for (const Case &c : {Case{"the window that took the focus goes", {}, false},
                        Case{"another program's mode", {"xrandr", "-s", "1024x768"}, false},
                        Case{"the focus handed back", {}, true}}) {
    SCOPED_TRACE(c.name);
    // The program draws only while active: drawn, it has counted the focus as its own (SDL
    // counts one that stays for a moment), and taking it away is a loss.
    ASSERT_TRUE(wait_drawn()) << "never drawn";
    if (c.command.empty()) {
      const ::Window other = XCreateSimpleWindow(d, root, 0, 0, 100, 100, 0, 0, 0);
      XMapWindow(d, other);
      XSync(d, False);
      XSetInputFocus(d, other, RevertToParent, CurrentTime);
      XSync(d, False);
      EXPECT_TRUE(wait_mode(kDesktop)) << "the mode was not given back as the focus went";
      if (c.handed_back) XSetInputFocus(d, shown.id, RevertToParent, CurrentTime);
      XDestroyWindow(d, other);
      XSync(d, False);
    } else {
      ASSERT_EQ(run(c.command, session_.display), 0);
    }
    EXPECT_TRUE(wait_mode(kSwitched)) << "left at " << screen_mode(session_).mode_width << " x "
                                      << screen_mode(session_).mode_height;
    XWindow now{};
    bool covering = false;
    for (int i = 0; i < kEndMs / 20 && !covering; ++i) {
      covering = geometry(session_, shown.id, now) && now.x == 0 && now.y == 0 &&
                 now.width == 640 && now.height == 480;
      if (!covering) sleep_ms(20);
    }
    EXPECT_TRUE(covering) << now.width << "x" << now.height << "+" << now.x << "+" << now.y;
    ASSERT_TRUE(wait_drawn()) << "not drawing again";
    Frame shot;
    ASSERT_TRUE(screenshot(session_, root, 640, 480, shot));
    const Match match = best_match(frames, shot, 0xFFFFFF);
    EXPECT_EQ(match.differing, 0) << "closest is frame " << match.frame + 1;
  }
  ASSERT_NO_FATAL_FAILURE(end(demo, SIGTERM));
  expect_desktop_back();
}

}  // namespace
