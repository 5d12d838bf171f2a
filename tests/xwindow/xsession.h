#pragma once

// A real X display for the tests: Xvfb started on a free display number, programs started
// inside it, and what can be seen of their windows.

#include <X11/Xlib.h>
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

// Upper bounds for a window to appear (or take a new size) and for a program to end once told
// to. The test machine may be busy building other things: generous, as polling returns as soon
// as the thing happens.
inline constexpr int kAppearMs = 60000;
inline constexpr int kEndMs = 15000;

struct XSession {
  pid_t server;
  std::string display;  // ":N"
  Display *connection;
};

// Starts Xvfb with one screen of width x height at the given depth, and the server's arguments
// of extra; false when it cannot run.
bool xsession_start(XSession &session, int width, int height, int depth,
                    const std::vector<std::string> &extra = {});
void xsession_stop(XSession &session);

// Starts a program with DISPLAY set to the session's display (or unset when display is empty),
// its output and errors into the file named output, and the variables NAME=VALUE of extra added
// to its environment (or replacing what is there).
pid_t spawn(const std::vector<std::string> &argv, const std::string &display,
            const std::string &output = "/dev/null", const std::vector<std::string> &extra = {});
// Starts a program in the tests' environment with these settings changed: "NAME=value" sets
// NAME, a bare "NAME" removes it.
pid_t spawn_with(const std::vector<std::string> &argv, const std::vector<std::string> &changes,
                 const std::string &output = "/dev/null");
// Waits up to timeout_ms for the child to end; true with its exit status, false if it runs on.
bool wait_exit(pid_t child, int timeout_ms, int &status);
// Ends a child that is still running and reaps it.
void stop_child(pid_t child);
// Runs a command to its end; its exit status, or -1.
int run(const std::vector<std::string> &argv, const std::string &display);

bool tool_exists(const char *name);
// A new folder of its owner's alone (0700), named NAME-XXXXXX under TMPDIR (else /tmp), so that a
// run that keeps its temporary files together removes these with the rest; "" if none was made.
std::string make_temporary_folder(const char *name);

struct XWindow {
  Window id;
  int x, y, width, height;
  bool has_class;  // windows of SDL's own carry the program's class; its message boxes don't
};

// Top-level windows with exactly this name, inside a window manager's frames too.
std::vector<XWindow> windows_named(XSession &session, const std::string &name);
// Polls until a top-level window with the name (and the class flag) is viewable.
bool wait_window(XSession &session, const std::string &name, bool has_class, int timeout_ms,
                 XWindow &found);
bool geometry(XSession &session, Window id, XWindow &out);
// Polls until a window manager says on the root window that it manages the screen
// (_NET_SUPPORTING_WM_CHECK) and then answers requests (_NET_REQUEST_FRAME_EXTENTS): a window
// mapped before then may wait for it to be managed.
bool wait_window_manager(XSession &session, int timeout_ms);

// The window's pixels from (0, 0) as 0x00RRGGBB with the display's channel bits, each channel
// widened to 8 bits by shifting (a 5-bit channel c becomes c << 3).
bool screenshot(XSession &session, Window id, int width, int height, std::vector<uint32_t> &out);

// Asks the window to close, as a window manager's close button does.
void send_delete(XSession &session, Window id);

void sleep_ms(int milliseconds);

// Offers a width x height mode on the screen's output through XRandR, as a real display would:
// the programs can then switch to it. It lasts as long as the session's connection.
bool add_mode(XSession &session, int width, int height);
// The screen's size and its CRTC's mode, as the server has them now.
struct ScreenMode {
  int screen_width, screen_height, mode_width, mode_height;
  bool operator==(const ScreenMode &) const = default;
};
ScreenMode screen_mode(XSession &session);

// Whether the process has its own handler for the signal yet (SigCgt in /proc).
bool catches(pid_t process, int signal_number);

// A Wayland compositor for the programs: weston's X11 back end inside the X session, one output
// of width x height at the screen's top left corner, its socket in a runtime folder of its own.
// Weston follows the X pointer only once it has entered its window: leave the X screen a little
// larger than the output, for the pointer to come in from.
struct WaylandSession {
  pid_t compositor;
  std::string socket;
  std::string runtime_dir;
  Window output;  // weston's window on the X display, which holds the X focus
};

// Starts weston, waits until its shell has drawn the desktop and gives its window the X focus
// for good, before any program's surface can have weston's keyboard; false when it cannot run.
// Its output goes into the file named log. Nothing may move the X focus after: weston's keyboard
// can be lost on its return (see wayland_start).
bool wayland_start(XSession &session, WaylandSession &wayland, int width, int height,
                   const std::string &log);
// Weston's headless back end instead: a compositor with no seat (no keyboard, no pointer), as a
// kiosk without input devices has; ready once its socket is there.
bool wayland_start_seatless(WaylandSession &wayland, const std::string &log);
void wayland_stop(WaylandSession &wayland);
// The environment changes that give a program the Wayland display alone: DISPLAY unset.
std::vector<std::string> wayland_environment(const WaylandSession &wayland);
