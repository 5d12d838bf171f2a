// Giving the display mode back whatever way the program ends. Nothing that talks to the display
// may run in a signal handler (a fault can come while Xlib holds its lock, and the handler would
// wait for it forever), so the desktop's configuration is kept by a small process of our own:
// started before a real mode switch, it learns the program's window, reads the screen's size and
// every CRTC's mode, then waits on a socket. Told that the mode was given back, or finding the
// socket closed (a fault, SIGKILL), it puts back what it read, then leaves. The keeper is this
// same program started again under another name, so that nothing needs installing beside it.
//
// Several programs may hold the mode at once: the desktop's configuration is the one read before
// the first of them switched, kept on the root window with the windows of the programs holding
// it, so that a program started while another has the display at 640 x 480 does not take that
// for the desktop's mode. A holder whose window is gone no longer counts.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "platform/sdl/driver.h"

#if defined(TW_SDL_X11)
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#endif

extern char **environ;

namespace sdl_driver {
namespace {

#if defined(TW_SDL_X11)
constexpr char kKeeperName[] = "tarnweave-mode-keeper";
// In the keeper's environment only: a keeper whose program is gone before it could check it
// leaves, rather than run as the program.
constexpr char kKeeperMark[] = "TW_MODE_KEEPER=1";
constexpr int kKeeperSocket = 3;  // the keeper's end, at this number in the keeper
constexpr char kReady = 'r', kGivenBack = 'g', kDone = 'd';
constexpr int kReadyMs = 5000;  // a busy machine may take a while to start it
constexpr int kMaxCrtcs = 16, kMaxOutputs = 16, kMaxHolders = 32;
constexpr char kDesktopProperty[] = "_TARNWEAVE_DESKTOP_MODE";
constexpr char kHoldersProperty[] = "_TARNWEAVE_MODE_HOLDERS";

struct Crtc {
  RRCrtc id;
  RRMode mode;
  int x, y;
  Rotation rotation;
  int output_count;
  RROutput outputs[kMaxOutputs];
};

struct Configuration {
  int width, height, mm_width, mm_height;
  int crtc_count;
  Crtc crtcs[kMaxCrtcs];
};

// The windows of the programs that hold the display's mode.
struct Holders {
  int count;
  long ids[kMaxHolders];  // format 32 properties come as longs
};

int keeper = -1;  // the program's end of the socket, while a keeper runs
pid_t keeper_pid = -1;

bool read_configuration(Display *display, Configuration &out) {
  const ::Window root = DefaultRootWindow(display);
  XRRScreenResources *resources = XRRGetScreenResourcesCurrent(display, root);
  if (resources == nullptr) return false;
  out = Configuration{DisplayWidth(display, DefaultScreen(display)),
                      DisplayHeight(display, DefaultScreen(display)),
                      DisplayWidthMM(display, DefaultScreen(display)),
                      DisplayHeightMM(display, DefaultScreen(display)),
                      0,
                      {}};
  for (int i = 0; i < resources->ncrtc && out.crtc_count < kMaxCrtcs; ++i) {
    XRRCrtcInfo *info = XRRGetCrtcInfo(display, resources, resources->crtcs[i]);
    if (info == nullptr) continue;
    Crtc &crtc = out.crtcs[out.crtc_count++];
    crtc = Crtc{resources->crtcs[i], info->mode, info->x, info->y, info->rotation, 0, {}};
    for (int o = 0; o < info->noutput && o < kMaxOutputs; ++o)
      crtc.outputs[crtc.output_count++] = info->outputs[o];
    XRRFreeCrtcInfo(info);
  }
  XRRFreeScreenResources(resources);
  // The screen's size as the server has it now, which Xlib's copy follows only on request.
  ::Window root_back = 0;
  int x = 0, y = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0;
  if (XGetGeometry(display, root, &root_back, &x, &y, &width, &height, &border, &depth) != 0) {
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
  }
  return true;
}

bool same_crtc(const Crtc &a, const Crtc &b) {
  return a.mode == b.mode && a.x == b.x && a.y == b.y && a.rotation == b.rotation;
}

// As the desktop was: CRTCs that would not fit the old screen go dark first, then the screen
// takes its old size and each CRTC its old mode. Under the caller's grab of the server.
void put_back(Display *display, const Configuration &kept) {
  Configuration now{};
  if (!read_configuration(display, now)) return;
  bool differs = now.width != kept.width || now.height != kept.height;
  for (int i = 0; i < kept.crtc_count && i < now.crtc_count; ++i)
    differs = differs || !same_crtc(kept.crtcs[i], now.crtcs[i]);
  XRRScreenResources *resources =
      differs ? XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display)) : nullptr;
  if (resources == nullptr) return;
  for (int i = 0; i < now.crtc_count; ++i) {
    if (i < kept.crtc_count && same_crtc(kept.crtcs[i], now.crtcs[i])) continue;
    XRRSetCrtcConfig(display, resources, now.crtcs[i].id, CurrentTime, 0, 0, None, RR_Rotate_0,
                     nullptr, 0);
  }
  XRRSetScreenSize(display, DefaultRootWindow(display), kept.width, kept.height, kept.mm_width,
                   kept.mm_height);
  for (int i = 0; i < kept.crtc_count; ++i) {
    const Crtc &crtc = kept.crtcs[i];
    if (i < now.crtc_count && same_crtc(crtc, now.crtcs[i])) continue;
    XRRSetCrtcConfig(display, resources, crtc.id, CurrentTime, crtc.x, crtc.y, crtc.mode,
                     crtc.rotation, const_cast<RROutput *>(crtc.outputs), crtc.output_count);
  }
  XRRFreeScreenResources(resources);
}

bool window_exists(Display *display, long id) {
  XWindowAttributes attributes{};
  return id != 0 && XGetWindowAttributes(display, static_cast<::Window>(id), &attributes) != 0;
}

// The holders on the root window whose windows still exist.
Holders live_holders(Display *display) {
  Holders holders{0, {}};
  Atom type = None;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char *data = nullptr;
  if (XGetWindowProperty(display, DefaultRootWindow(display),
                         XInternAtom(display, kHoldersProperty, False), 0, kMaxHolders, False,
                         XA_WINDOW, &type, &format, &count, &left, &data) == Success &&
      type == XA_WINDOW && format == 32) {
    const long *ids = reinterpret_cast<const long *>(data);
    for (unsigned long i = 0; i < count && holders.count < kMaxHolders; ++i) {
      if (window_exists(display, ids[i])) holders.ids[holders.count++] = ids[i];
    }
  }
  if (data != nullptr) XFree(data);
  return holders;
}

// The desktop's configuration as the first holder found it.
bool shared_desktop(Display *display, Configuration &out) {
  const Atom property = XInternAtom(display, kDesktopProperty, False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char *data = nullptr;
  const bool found =
      XGetWindowProperty(display, DefaultRootWindow(display), property, 0, (sizeof out + 3) / 4,
                         False, property, &type, &format, &count, &left, &data) == Success &&
      type == property && format == 8 && count == sizeof out;
  if (found) std::memcpy(&out, data, sizeof out);
  if (data != nullptr) XFree(data);
  return found;
}

void publish(Display *display, const Holders &holders, const Configuration *desktop) {
  const ::Window root = DefaultRootWindow(display);
  const Atom holders_atom = XInternAtom(display, kHoldersProperty, False);
  const Atom desktop_atom = XInternAtom(display, kDesktopProperty, False);
  if (holders.count == 0) {
    XDeleteProperty(display, root, holders_atom);
    XDeleteProperty(display, root, desktop_atom);
    return;
  }
  XChangeProperty(display, root, holders_atom, XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char *>(holders.ids), holders.count);
  if (desktop != nullptr) {
    XChangeProperty(display, root, desktop_atom, desktop_atom, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(desktop), sizeof *desktop);
  }
}

// The program's window joins the holders; the desktop's configuration is theirs if any other is
// still there (or this program's own, when its keeper is started again), else the screen's now.
// again: the program's earlier keeper ended under it, and the program may be gone by now too;
// the record it left is the desktop's all the same.
bool join(Display *display, long holder, bool again, Configuration &kept) {
  Holders holders = live_holders(display);
  const bool shared = (again || holders.count > 0) && shared_desktop(display, kept);
  if (!shared) {
    holders.count = 0;
    if (!read_configuration(display, kept)) return false;
  }
  bool listed = false;
  for (int i = 0; i < holders.count; ++i)
    listed = listed || holders.ids[i] == holder;
  if (!listed && holders.count < kMaxHolders) holders.ids[holders.count++] = holder;
  publish(display, holders, shared ? nullptr : &kept);
  return true;
}

void leave(Display *display, long holder) {
  Holders holders = live_holders(display);
  int kept = 0;
  for (int i = 0; i < holders.count; ++i) {
    if (holders.ids[i] != holder) holders.ids[kept++] = holders.ids[i];
  }
  holders.count = kept;
  publish(display, holders, nullptr);
}

int ignore_error(Display *, XErrorEvent *) {
  return 0;
}

[[noreturn]] int connection_lost(Display *) {
  _exit(0);  // no display, no mode to give back
}

bool read_word(int fd, void *word, size_t size) {
  ssize_t got = 0;
  do {
    got = read(fd, word, size);
  } while (got < 0 && errno == EINTR);
  return got == static_cast<ssize_t>(size);
}

// The keeper's life: the program's window, what it reads, the word that it is ready, then one
// wait; whatever ends the wait, the desktop's configuration comes back.
int keep(int socket_fd) {
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE})
    signal(signal_number, SIG_IGN);
  XSetIOErrorHandler(connection_lost);
  XSetErrorHandler(ignore_error);
  uint32_t told_by_program[2] = {0, 0};  // its window, and whether its keeper is started again
  const bool told_window = read_word(socket_fd, told_by_program, sizeof told_by_program);
  const uint32_t holder = told_by_program[0];
  Display *display = XOpenDisplay(nullptr);
  if (display == nullptr) return 1;
  Configuration kept{};
  XGrabServer(display);
  // A program gone before it said anything (killed as it started this keeper again) left the
  // record of the desktop: once its window has gone too, and no other holds the mode, the
  // desktop's mode is put back from it.
  bool joined = false;
  if (told_window) {
    joined = join(display, holder, told_by_program[1] != 0, kept);
  } else {
    bool held = live_holders(display).count != 0;
    for (int waited = 0; held && waited < kReadyMs; waited += 20) {
      XUngrabServer(display);
      usleep(20 * 1000);
      XGrabServer(display);
      held = live_holders(display).count != 0;
    }
    joined = !held && shared_desktop(display, kept);
  }
  XUngrabServer(display);
  XSync(display, False);
  if (!joined) return 1;
  // A program that ended before the word arrived leaves the mode to be put back all the same.
  char word = 0;
  const bool told = told_window && write(socket_fd, &kReady, 1) == 1 &&
                    read_word(socket_fd, &word, 1) && word == kGivenBack;
  XGrabServer(display);
  leave(display, holder);
  put_back(display, kept);
  XUngrabServer(display);
  XSync(display, False);
  if (told && write(socket_fd, &kDone, 1) != 1) {
  }
  XCloseDisplay(display);
  return 0;
}

// Whether the socket at fd was made by the parent, and the parent is this same program: only
// then was this process started as its keeper.
bool started_by_this_program(int fd) {
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISSOCK(status.st_mode)) return false;
  ucred peer{};
  socklen_t size = sizeof peer;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.pid != getppid()) {
    return false;
  }
  char parent_path[64];
  std::snprintf(parent_path, sizeof parent_path, "/proc/%d/exe", static_cast<int>(peer.pid));
  struct stat self {
  }, parent{};
  return stat("/proc/self/exe", &self) == 0 && stat(parent_path, &parent) == 0 &&
         self.st_dev == parent.st_dev && self.st_ino == parent.st_ino;
}

// Whether the process that made the socket at fd has ended, or is ending (its program file
// already let go).
bool maker_gone(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.pid <= 0) return false;
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/exe", static_cast<int>(peer.pid));
  struct stat program {};
  return stat(path, &program) != 0;
}

bool marked_as_keeper(char **envp) {
  for (char **entry = envp; entry != nullptr && *entry != nullptr; ++entry) {
    if (std::strcmp(*entry, kKeeperMark) == 0) return true;
  }
  return false;
}

// Started by this program as its keeper, it is the keeper and nothing else: main never runs. A
// program merely started under the keeper's name, by anything else, is the program.
__attribute__((constructor)) void become_keeper(int argc, char **argv, char **envp) {
  if (argc != 1 || argv == nullptr || std::strcmp(argv[0], kKeeperName) != 0) return;
  if (!started_by_this_program(kKeeperSocket)) {
    if (!marked_as_keeper(envp)) return;
    // Its program ended before it could look: it may have switched the mode all the same.
    if (!maker_gone(kKeeperSocket)) _exit(1);
  }
  close_range(kKeeperSocket + 1, ~0U, 0);  // whatever else the program had open is not ours
  _exit(keep(kKeeperSocket));
}

// The X window of an SDL window, 0 where it has none.
uint32_t x_window_of(SDL_Window *window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
    return 0;
  }
  return static_cast<uint32_t>(info.info.x11.window);
}

// Whether the keeper has gone: it says nothing unasked, so anything to read is its end.
bool keeper_gone() {
  pollfd waiting{keeper, POLLIN, 0};
  return poll(&waiting, 1, 0) == 1;
}

void forget_keeper() {
  close(keeper);
  keeper = -1;
  if (keeper_pid > 0) waitpid(keeper_pid, nullptr, 0);  // its socket closed: it has ended
  keeper_pid = -1;
}
#endif

}  // namespace

void keep_display_mode(SDL_Window *window) {
#if defined(TW_SDL_X11)
  const char *driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "x11") != 0) return;
  bool again = false;
  if (keeper >= 0) {
    if (!keeper_gone()) return;
    forget_keeper();
    again = true;
  }
  const uint32_t told[2] = {x_window_of(window), again ? 1u : 0u};
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  // Its own session: the terminal's Ctrl+C or hang-up, sent to the program's whole group, must
  // not take the keeper with it. Its signals as a new program's, and only its socket inherited.
  sigset_t defaults;
  sigemptyset(&defaults);
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
    sigaddset(&defaults, signal_number);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF);
  posix_spawn_file_actions_adddup2(&actions, ends[1], kKeeperSocket);
  // Nothing of the program's output either: whoever reads it to its end must not wait for us.
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_RDWR, 0);
  char name[sizeof kKeeperName];
  std::memcpy(name, kKeeperName, sizeof name);
  char *arguments[] = {name, nullptr};
  char mark[sizeof kKeeperMark];
  std::memcpy(mark, kKeeperMark, sizeof mark);
  std::vector<char *> environment;
  for (char **entry = environ; *entry != nullptr; ++entry)
    environment.push_back(*entry);
  environment.push_back(mark);
  environment.push_back(nullptr);
  pid_t child = -1;
  const bool started = posix_spawn(&child, "/proc/self/exe", &actions, &attributes, arguments,
                                   environment.data()) == 0;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(ends[1]);
  if (!started) {
    close(ends[0]);
    return;
  }
  keeper = ends[0];
  keeper_pid = child;
  // The switch waits until the keeper has read the desktop as it is; no keeper, no waiting.
  pollfd ready{keeper, POLLIN, 0};
  char word = 0;
  if (write(keeper, told, sizeof told) != sizeof told || poll(&ready, 1, kReadyMs) != 1 ||
      read(keeper, &word, 1) != 1 || word != kReady) {
    kill(keeper_pid, SIGKILL);
    forget_keeper();
  }
#else
  (void)window;
#endif
}

void watch_display_mode_keeper(SDL_Window *window) {
#if defined(TW_SDL_X11)
  // A keeper that ended under the program (killed) is waited for and another one started: the
  // new one takes the desktop's configuration from the root window, where this program's window
  // still holds it.
  if (keeper >= 0 && keeper_gone()) keep_display_mode(window);
#else
  (void)window;
#endif
}

void display_mode_given_back() {
#if defined(TW_SDL_X11)
  if (keeper < 0) return;
  // The keeper puts the desktop's configuration back (another program's switch may have made
  // SDL's own idea of it wrong) and says so; the program ends only once it is back.
  if (write(keeper, &kGivenBack, 1) == 1) {
    pollfd done{keeper, POLLIN, 0};
    char word = 0;
    if (poll(&done, 1, kReadyMs) != 1 || read(keeper, &word, 1) != 1 || word != kDone) {
      kill(keeper_pid, SIGKILL);
    }
  } else {
    kill(keeper_pid, SIGKILL);
  }
  forget_keeper();
#endif
}

}  // namespace sdl_driver
