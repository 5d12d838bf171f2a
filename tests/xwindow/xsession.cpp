/*
 * Runs X and Wayland servers as child processes, starts programs against them and reads back what
 * the server or kernel shows: windows, pixels, modes, caught signals. A session struct carries the
 * server's pid and connection from its start function to the calls that follow, and the matching
 * stop function ends the process and resets the struct. Programs are launched through spawn_with,
 * which builds the child's environment; ends are collected through wait_exit and stop_child.
 * Waiting is done by polling against a deadline from now_ms. A Wayland session on X needs a
 * started X session under it, while the seatless one stands alone.
 */
#include "tests/xwindow/xsession.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

// POSIX leaves it to the program to declare environ.
extern char **environ;

namespace {

// The monotonic clock keeps deadlines steady when the wall clock is set. 2 s and 345678901 ns give
// 2345.
int64_t now_ms() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// The '=' must follow the name at once, so "DISPLAY" matches "DISPLAY=:1" but not "DISPLAY_X=1".
// The size check comes first and keeps entry[name.size()] within the entry.
bool starts_with_name(const std::string &entry, const std::string &name) {
  return entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 &&
         entry[name.size()] == '=';
}

// The environment of the tests with each setting of `changes` made: "NAME=value" sets NAME,
// a bare "NAME" removes it.
std::vector<std::string> environment_with(const std::vector<std::string> &changes) {
  std::vector<std::string> result;
  for (char **entry = environ; *entry != nullptr; ++entry) {
    bool changed = false;
    for (const std::string &change : changes) {
      // For a bare name, find gives npos and substr then takes the whole string, so both forms of
      // a change drop the inherited entry.
      changed = changed || starts_with_name(*entry, change.substr(0, change.find('=')));
    }
    if (!changed) result.emplace_back(*entry);
  }
  for (const std::string &change : changes) {
    if (change.find('=') != std::string::npos) result.push_back(change);
  }
  return result;
}

// Counts the zero bits below the mask: 0xF800 gives 11. A mask of 0 gives 0 instead of looping
// forever.
int channel_shift(unsigned long mask) {
  int shift = 0;
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

// Counts the set bits, which is the channel's width: 0xF800 gives 5.
int channel_bits(unsigned long mask) {
  int bits = 0;
  for (; mask != 0; mask >>= 1)
    bits += static_cast<int>(mask & 1);
  return bits;
}

// A window that went away between two requests is no reason to end the test program.
int ignore_errors(Display *, XErrorEvent *) {
  // Xlib ignores this value. Its default handler would exit; with this one the failed call reports
  // through its own result, such as zero or a null image.
  return 0;
}

}  // namespace

void sleep_ms(int milliseconds) {
  // 1500 ms becomes 1 s and 500000000 ns, as tv_nsec must stay below one second. A signal can end
  // the sleep early, and the rest is not made up.
  timespec t{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  nanosleep(&t, nullptr);
}

// Returns the child's pid, which the caller has to reap, or -1. argv needs at least the program's
// name, since args[0] is what gets looked up on PATH.
pid_t spawn_with(const std::vector<std::string> &argv, const std::vector<std::string> &changes,
                 const std::string &output) {
  std::vector<std::string> env = environment_with(changes);
  // These pointers lead into the strings of argv and env, so neither may change or go away before
  // posix_spawnp has returned.
  std::vector<char *> args, envp;
  for (const std::string &a : argv)
    args.push_back(const_cast<char *>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string &e : env)
    envp.push_back(const_cast<char *>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The actions run in the child in the order they were added: the file must be open as descriptor
  // 1 before it can be copied to 2. Sharing one open file gives both streams one offset, so they
  // don't overwrite each other. Earlier contents of the file are lost.
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  // The quit signals start at their defaults, whatever this test inherited (nohup ignores
  // SIGHUP): a program takes only those it finds so.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
    sigaddset(&defaults, signal_number);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  // Without this flag the set of default signals would have no effect.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t child = -1;
  if (posix_spawnp(&child, args[0], &actions, &attributes, args.data(), envp.data()) != 0) {
    // After a failure the pid variable's content is unspecified, so it is put back to -1.
    child = -1;
  }
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return child;
}

pid_t spawn(const std::vector<std::string> &argv, const std::string &display,
            const std::string &output, const std::vector<std::string> &extra) {
  // DISPLAY replaced (or removed), no Wayland to fall to, and the sanitizers' options as they
  // come by default: the programs name the libraries' leaks themselves and must end with their
  // own statuses. extra adds or replaces variables.
  std::vector<std::string> changes{display.empty() ? "DISPLAY" : "DISPLAY=" + display,
                                   "WAYLAND_DISPLAY", "ASAN_OPTIONS", "LSAN_OPTIONS"};
  // Bare names remove inherited entries only, so an ASAN_OPTIONS=value in extra still reaches the
  // program despite the bare ASAN_OPTIONS before it.
  changes.insert(changes.end(), extra.begin(), extra.end());
  return spawn_with(argv, changes, output);
}

// Looks before it checks the clock, so a timeout of 0 is a single check without waiting. False
// also comes when waitpid fails, for example for a child already reaped; status is then left as it
// was.
bool wait_exit(pid_t child, int timeout_ms, int &status) {
  const int64_t end = now_ms() + timeout_ms;
  for (;;) {
    int raw = 0;
    const pid_t done = waitpid(child, &raw, WNOHANG);
    if (done == child) {
      // A child ended by a signal is reported as a shell does it: SIGTERM (15) gives 143.
      status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
      return true;
    }
    if (done < 0 || now_ms() >= end) return false;
    sleep_ms(5);
  }
}

void stop_child(pid_t child) {
  // kill would take 0 as the whole process group and -1 as every process it may signal, so a
  // failed spawn's pid must stop here.
  if (child <= 0) return;
  int status = 0;
  // Reaps a child that has already ended; its pid must not be signalled after that, as the system
  // may reuse it.
  if (wait_exit(child, 0, status)) return;
  kill(child, SIGKILL);
  // Can block without a timeout because SIGKILL cannot be caught or ignored.
  waitpid(child, nullptr, 0);
}

int run(const std::vector<std::string> &argv, const std::string &display) {
  const pid_t child = spawn(argv, display);
  int status = -1;
  // A command still running after 60 s is killed and counts as failed. One that dies by a signal
  // gives 128 plus the signal's number, not -1.
  if (child < 0 || !wait_exit(child, 60000, status)) {
    stop_child(child);
    return -1;
  }
  return status;
}

std::string make_temporary_folder(const char *name) {
  const char *tmpdir = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp") + "/" + name + "-XXXXXX";
  // mkdtemp replaces the X's inside the string itself, so pattern holds the real name afterwards.
  return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

bool tool_exists(const char *name) {
  const char *path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    const size_t end = dirs.find(':', start);
    // With "/a:/b" the first round takes "/a" and moves start to 3; the second finds no colon,
    // takes the rest and ends the loop.
    const std::string dir = dirs.substr(start, end == std::string::npos ? end : end - start);
    if (access((dir + "/" + name).c_str(), X_OK) == 0) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

bool xsession_start(XSession &session, int width, int height, int depth,
                    const std::vector<std::string> &extra) {
  // Reset before anything can fail, so that xsession_stop can handle whatever state a failure
  // leaves. A session still running must be stopped first, or its pid and connection are lost.
  session = XSession{-1, "", nullptr};
  if (!tool_exists("Xvfb")) return false;
  int pipe_fds[2];
  // Plain pipe leaves the descriptors open across exec, which Xvfb needs to write to the number it
  // is given.
  if (pipe(pipe_fds) != 0) return false;
  const std::string screen =
      std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
  // -displayfd: Xvfb picks a free display number itself and tells it through the pipe.
  const std::string fd = std::to_string(pipe_fds[1]);
  std::vector<std::string> arguments{"Xvfb", "-displayfd", fd,          "-screen",
                                     "0",    screen,       "-nolisten", "tcp"};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  session.server = spawn(arguments, "");
  // Our copy of the write end has to go: only when no writer is left does read report the end of
  // the pipe, so a server that dies or never started is noticed at once and not after kAppearMs.
  close(pipe_fds[1]);
  std::string number;
  pollfd waiting{pipe_fds[0], POLLIN, 0};
  const int64_t end = now_ms() + kAppearMs;
  while (now_ms() < end && poll(&waiting, 1, 100) >= 0) {
    char c = 0;
    // No event within the 100 ms: go round again to check the deadline.
    if ((waiting.revents & (POLLIN | POLLHUP)) == 0) continue;
    // Reads byte by byte up to the newline: "12" and a newline make the display ":12". End of file
    // stops the loop too.
    if (read(pipe_fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(pipe_fds[0]);
  if (number.empty()) {
    xsession_stop(session);
    return false;
  }
  session.display = ":" + number;
  // The handler holds for the whole process, not just for this connection.
  XSetErrorHandler(ignore_errors);
  session.connection = XOpenDisplay(session.display.c_str());
  if (session.connection == nullptr) {
    xsession_stop(session);
    return false;
  }
  return true;
}

void xsession_stop(XSession &session) {
  // The connection is closed while the server still runs; Xlib treats a lost server as fatal and
  // would end the test program.
  if (session.connection != nullptr) XCloseDisplay(session.connection);
  session.connection = nullptr;
  if (session.server > 0) {
    kill(session.server, SIGTERM);
    int status = 0;
    // Three seconds to end by itself after SIGTERM, then SIGKILL. Setting server to -1 below makes
    // a second call harmless.
    if (!wait_exit(session.server, 3000, status)) stop_child(session.server);
  }
  session.server = -1;
}

// True only for a viewable window, one mapped along with all its ancestors. out is filled in for
// an unmapped window too, and has_class is left to the caller. x and y are relative to the parent,
// so inside a window manager's frame they count from the frame.
bool geometry(XSession &session, Window id, XWindow &out) {
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(session.connection, id, &attributes) == 0) return false;
  out.id = id;
  out.x = attributes.x;
  out.y = attributes.y;
  out.width = attributes.width;
  out.height = attributes.height;
  return attributes.map_state == IsViewable;
}

namespace {

std::string name_of(Display *d, Window id) {
  char *window_name = nullptr;
  XTextProperty text{};
  std::string title;
  if (XGetWMName(d, id, &text) != 0 && text.value != nullptr) {
    // The property's bytes are taken as they are, by count, with no conversion from their
    // encoding.
    title.assign(reinterpret_cast<const char *>(text.value), text.nitems);
    XFree(text.value);
  } else if (XFetchName(d, id, &window_name) != 0 && window_name != nullptr) {
    title = window_name;
    XFree(window_name);
  }
  return title;
}

// The windows named so under parent, and under the frames a window manager puts around them.
void find_named(XSession &session, Window parent, const std::string &name, int depth,
                std::vector<XWindow> &found) {
  Display *d = session.connection;
  Window root = 0, up = 0, *children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(d, parent, &root, &up, &children, &count) == 0) return;
  for (unsigned int i = 0; i < count; ++i) {
    if (name_of(d, children[i]) != name) {
      // depth counts the levels still to search. From the root with 3, that is its children, their
      // children and one level more. A window whose name matches is not searched further.
      if (depth > 1) find_named(session, children[i], name, depth - 1, found);
      continue;
    }
    XWindow window{};
    // Windows that are unmapped, or gone since the tree was read, are left out.
    if (!geometry(session, children[i], window)) continue;
    XClassHint hint{};
    window.has_class = XGetClassHint(d, children[i], &hint) != 0;
    if (window.has_class) {
      // Xlib allocates both strings and leaves them to the caller to free.
      XFree(hint.res_name);
      XFree(hint.res_class);
    }
    found.push_back(window);
  }
  if (children != nullptr) XFree(children);
}

}  // namespace

std::vector<XWindow> windows_named(XSession &session, const std::string &name) {
  std::vector<XWindow> found;
  XSync(session.connection, False);
  find_named(session, DefaultRootWindow(session.connection), name, 3, found);
  return found;
}

bool wait_window(XSession &session, const std::string &name, bool has_class, int timeout_ms,
                 XWindow &found) {
  const int64_t end = now_ms() + timeout_ms;
  // Searches at least once, even with a timeout of 0. XQueryTree lists siblings from bottom to
  // top, so among several matching siblings the lowest is taken; found is untouched on failure.
  do {
    for (const XWindow &window : windows_named(session, name)) {
      if (window.has_class == has_class) {
        found = window;
        return true;
      }
    }
    sleep_ms(20);
  } while (now_ms() < end);
  return false;
}

namespace {

// The property holds at least one item of this type.
bool has_property(Display *d, Window id, Atom property, Atom type) {
  Atom actual = 0;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char *data = nullptr;
  // Reads one 32-bit unit at most. When the property is missing or has another type the call still
  // returns Success, with no items, hence the checks on type and count.
  const bool present = XGetWindowProperty(d, id, property, 0, 1, False, type, &actual, &format,
                                          &count, &left, &data) == Success &&
                       actual == type && count > 0;
  // Xlib can hand back a buffer even when there are no items.
  if (data != nullptr) XFree(data);
  return present;
}

}  // namespace

bool wait_window_manager(XSession &session, int timeout_ms) {
  Display *d = session.connection;
  const Window root = DefaultRootWindow(d);
  const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
  // One deadline covers both phases: time spent waiting for the check property is missing from the
  // wait for an answer.
  const int64_t end = now_ms() + timeout_ms;
  while (!has_property(d, root, check, XA_WINDOW)) {
    if (now_ms() >= end) return false;
    sleep_ms(20);
  }
  // The check comes early in a manager's start-up. What it reads from the display before its
  // event loop runs (openbox: a window's map request) can wait there until some later event
  // wakes it; it is ready once it answers a request of ours, asked again until it does.
  const Atom request = XInternAtom(d, "_NET_REQUEST_FRAME_EXTENTS", False);
  const Atom extents = XInternAtom(d, "_NET_FRAME_EXTENTS", False);
  // Never mapped, so it stays invisible and unmanaged; it is only there for the manager to set the
  // extents on.
  const Window probe = XCreateSimpleWindow(d, root, 0, 0, 1, 1, 0, 0, 0);
  bool answered = false;
  while (!answered && now_ms() < end) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = probe;
    event.xclient.message_type = request;
    event.xclient.format = 32;
    // Sent to the root with these two masks, the message reaches the client that selected
    // substructure redirection there, which is the window manager.
    XSendEvent(d, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(d);
    // Up to five looks 20 ms apart, then the request is sent again, in case the manager was not
    // yet listening.
    for (int i = 0; i < 5 && !answered; ++i) {
      sleep_ms(20);
      answered = has_property(d, probe, extents, XA_CARDINAL);
    }
  }
  XDestroyWindow(d, probe);
  XSync(d, False);
  return answered;
}

bool screenshot(XSession &session, Window id, int width, int height, std::vector<uint32_t> &out) {
  // The rectangle must lie within the window, and on screen for a viewable one; otherwise the
  // server refuses and the image is null.
  XImage *image = XGetImage(session.connection, id, 0, 0, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  const unsigned long masks[3] = {image->red_mask, image->green_mask, image->blue_mask};
  out.assign(static_cast<size_t>(width) * height, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      uint32_t rgb = 0;
      for (int c = 0; c < 3; ++c) {
        const uint32_t value = static_cast<uint32_t>((pixel & masks[c]) >> channel_shift(masks[c]));
        // Each round pushes the earlier channels up by 8 bits, so red ends on top. With 5-6-5
        // masks, pixel 0xFFFF gives 31 << 3 = 0xF8, 63 << 2 = 0xFC and 0xF8, together 0xF8FCF8.
        // Channels may have 8 bits at most, as the shift would go negative beyond that.
        rgb = (rgb << 8) | ((value << (8 - channel_bits(masks[c]))) & 0xFF);
      }
      out[static_cast<size_t>(y) * width + x] = rgb;
    }
  }
  XDestroyImage(image);
  return true;
}

void send_delete(XSession &session, Window id) {
  Display *d = session.connection;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = id;
  event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty mask the server delivers the event to the client that created the window. It is
  // a request: the program may answer with a dialog or stay open.
  XSendEvent(d, id, False, NoEventMask, &event);
  XFlush(d);
}

// Only makes the mode available on the first output; the current mode does not change.
bool add_mode(XSession &session, int width, int height) {
  Display *d = session.connection;
  int event_base = 0, error_base = 0;
  if (!XRRQueryExtension(d, &event_base, &error_base)) return false;
  const Window root = DefaultRootWindow(d);
  XRRScreenResources *resources = XRRGetScreenResourcesCurrent(d, root);
  if (resources == nullptr || resources->noutput == 0) {
    if (resources != nullptr) XRRFreeScreenResources(resources);
    return false;
  }
  // The usual timings of 640 x 480 at 60 Hz; Xvfb shows nothing of them but the size.
  std::string name = std::to_string(width) + "x" + std::to_string(height);
  XRRModeInfo mode{};
  mode.width = static_cast<unsigned>(width);
  mode.height = static_cast<unsigned>(height);
  // For 640 x 480 the totals below are 800 and 525, and 25175000 / (800 * 525) is about 59.94 Hz.
  mode.dotClock = 25175000;
  mode.hSyncStart = mode.width + 16;
  mode.hSyncEnd = mode.width + 112;
  mode.hTotal = mode.width + 160;
  mode.vSyncStart = mode.height + 10;
  mode.vSyncEnd = mode.height + 12;
  mode.vTotal = mode.height + 45;
  // Points into name, which must live until XRRCreateMode has sent it.
  mode.name = name.data();
  mode.nameLength = static_cast<unsigned>(name.size());
  const RRMode id = XRRCreateMode(d, root, &mode);
  XRRAddOutputMode(d, resources->outputs[0], id);
  XRRFreeScreenResources(resources);
  XSync(d, False);
  return id != None;
}

ScreenMode screen_mode(XSession &session) {
  Display *d = session.connection;
  ScreenMode result{0, 0, 0, 0};
  Window root = 0;
  int x = 0, y = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0;
  // Asks the server for the root's size, since the one Xlib stores with the connection can be out
  // of date after a mode switch.
  if (XGetGeometry(d, DefaultRootWindow(d), &root, &x, &y, &width, &height, &border, &depth)) {
    result.screen_width = static_cast<int>(width);
    result.screen_height = static_cast<int>(height);
  }
  XRRScreenResources *resources = XRRGetScreenResourcesCurrent(d, DefaultRootWindow(d));
  if (resources == nullptr) return result;
  // The first CRTC stands for the screen. Sizes that cannot be read stay 0.
  if (resources->ncrtc > 0) {
    XRRCrtcInfo *crtc = XRRGetCrtcInfo(d, resources, resources->crtcs[0]);
    if (crtc != nullptr) {
      result.mode_width = static_cast<int>(crtc->width);
      result.mode_height = static_cast<int>(crtc->height);
      XRRFreeCrtcInfo(crtc);
    }
  }
  XRRFreeScreenResources(resources);
  return result;
}

bool catches(pid_t process, int signal_number) {
  std::ifstream status("/proc/" + std::to_string(process) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("SigCgt:", 0) == 0) {
      // The mask is hexadecimal with signal n at bit n - 1: SIGTERM (15) is bit 14, 0x4000. stoull
      // skips the tab after the colon. For a process that is gone the file does not open and the
      // answer is false.
      return ((std::stoull(line.substr(7), nullptr, 16) >> (signal_number - 1)) & 1) != 0;
    }
  }
  return false;
}

namespace {

// Weston's window: the one viewable window on the X display, where no window manager runs.
Window only_window(XSession &session) {
  Window root = 0, parent = 0, *children = nullptr, found = 0;
  unsigned int count = 0;
  if (XQueryTree(session.connection, DefaultRootWindow(session.connection), &root, &parent,
                 &children, &count) == 0) {
    return 0;
  }
  for (unsigned int i = 0; i < count; ++i) {
    XWindow window{};
    // Being viewable also matters to focus_output, as X refuses the focus to a window that is not.
    // With several, the topmost would win.
    if (geometry(session, children[i], window)) found = children[i];
  }
  if (children != nullptr) XFree(children);
  return found;
}

// Weston's X11 back end takes the keyboard from its surfaces when its window loses the X focus,
// and gives it back when the focus returns only if it reads the FocusIn and the KeymapNotify
// after it in one go. Xvfb writes them apart, and on two busy processors weston read them in
// separate wake-ups (strace): the demo got wl_keyboard.leave and no enter after it, and every
// key went nowhere. So the focus moves to weston's window once, while no program has a surface
// there, and stays.
bool focus_output(XSession &session, WaylandSession &wayland) {
  wayland.output = only_window(session);
  if (wayland.output == 0) return false;
  XSetInputFocus(session.connection, wayland.output, RevertToParent, CurrentTime);
  Window focus = 0;
  int revert = 0;
  // Asking back needs a round trip, so the focus request has been handled by the time the answer
  // comes.
  XGetInputFocus(session.connection, &focus, &revert);
  return focus == wayland.output;
}

}  // namespace

// After false the compositor may still run and its folder exist, both recorded in wayland, so
// wayland_stop is needed then as well.
bool wayland_start(XSession &session, WaylandSession &wayland, int width, int height,
                   const std::string &log) {
  wayland = WaylandSession{-1, "", "", 0};
  if (!tool_exists("weston")) return false;
  wayland.runtime_dir = make_temporary_folder("tw-wayland");  // 0700, as a runtime folder must be
  if (wayland.runtime_dir.empty()) return false;
  // Drops the colon: display ":12" gives "tw-wayland-12".
  wayland.socket = "tw-wayland-" + session.display.substr(1);
  const Window root = DefaultRootWindow(session.connection);
  // Pixman renders in software: the test machine has no GPU. No idle time: weston would blank
  // its output after five minutes of no input.
  wayland.compositor = spawn_with(
      {"weston", "--backend=x11-backend.so", "--use-pixman", "--no-config", "--idle-time=0",
       "--socket=" + wayland.socket, "--width=" + std::to_string(width),
       "--height=" + std::to_string(height)},
      {"DISPLAY=" + session.display, "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR=" + wayland.runtime_dir},
      log);
  if (wayland.compositor <= 0) return false;
  // Ready once the shell has drawn its desktop over the black output.
  const int64_t end = now_ms() + kAppearMs;
  std::vector<uint32_t> shot;
  while (now_ms() < end) {
    int status = 0;
    if (wait_exit(wayland.compositor, 0, status)) {
      // wait_exit has reaped it, so wayland_stop must not signal this pid any more.
      wayland.compositor = -1;
      return false;
    }
    // The shot is the root's leftmost column, one pixel wide, so index height / 2 is its middle
    // pixel: 240 for a height of 480. It stays 0 while the output is black. The socket is checked
    // first, which spares the screenshot until weston listens.
    if (access((wayland.runtime_dir + "/" + wayland.socket).c_str(), F_OK) == 0 &&
        screenshot(session, root, 1, height, shot) && shot[static_cast<size_t>(height / 2)] != 0) {
      return focus_output(session, wayland);
    }
    sleep_ms(50);
  }
  return false;
}

bool wayland_start_seatless(WaylandSession &wayland, const std::string &log) {
  wayland = WaylandSession{-1, "", "", 0};
  if (!tool_exists("weston")) return false;
  wayland.runtime_dir = make_temporary_folder("tw-wayland");
  if (wayland.runtime_dir.empty()) return false;
  // A fixed name is enough, as each session has a runtime folder of its own.
  wayland.socket = "tw-seatless";
  wayland.compositor =
      spawn_with({"weston", "--backend=headless-backend.so", "--no-config", "--idle-time=0",
                  "--socket=" + wayland.socket},
                 {"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR=" + wayland.runtime_dir}, log);
  if (wayland.compositor <= 0) return false;
  const int64_t end = now_ms() + kAppearMs;
  while (now_ms() < end) {
    // With no X window to look at, the socket is the only sign of readiness here.
    if (access((wayland.runtime_dir + "/" + wayland.socket).c_str(), F_OK) == 0) {
      sleep_ms(200);  // listening once the socket is there; its globals a moment later
      return true;
    }
    sleep_ms(50);
  }
  return false;
}

void wayland_stop(WaylandSession &wayland) {
  if (wayland.compositor > 0) {
    kill(wayland.compositor, SIGTERM);
    int status = 0;
    if (!wait_exit(wayland.compositor, 3000, status)) stop_child(wayland.compositor);
  }
  wayland.compositor = -1;
  if (!wayland.runtime_dir.empty()) {
    // rmdir removes only an empty folder, and a killed weston leaves its socket and lock file
    // behind. Files already gone just make unlink fail. This comes after the compositor has ended,
    // so it no longer uses them.
    unlink((wayland.runtime_dir + "/" + wayland.socket).c_str());
    unlink((wayland.runtime_dir + "/" + wayland.socket + ".lock").c_str());
    rmdir(wayland.runtime_dir.c_str());
  }
  wayland.runtime_dir.clear();
}

// Fits spawn_with, or the extra of spawn with an empty display: a bare "DISPLAY" does not cancel a
// "DISPLAY=:1" in the same list.
std::vector<std::string> wayland_environment(const WaylandSession &wayland) {
  return {"DISPLAY", "WAYLAND_DISPLAY=" + wayland.socket, "XDG_RUNTIME_DIR=" + wayland.runtime_dir};
}
