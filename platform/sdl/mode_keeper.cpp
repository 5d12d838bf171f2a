// Giving the display mode back whatever way the program ends. Nothing that talks to the display
// may run in a signal handler (a fault can come while Xlib holds its lock, and the handler would
// wait for it forever), so the desktop's configuration is kept by a small process of our own:
// started before a real mode switch, it reads the screen's size and every CRTC's mode, then
// waits on a socket. Told that the mode was given back, it leaves; if the program ends any other
// way (a fault, SIGKILL), the socket closes and it puts back what it read, then leaves. The
// keeper is this same program started again under another name, so that nothing needs
// installing beside it.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <initializer_list>

#include "platform/sdl/backend.h"

#if defined(TW_SDL_X11)
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#endif

extern char **environ;

namespace sdl_backend {
namespace {

#if defined(TW_SDL_X11)
constexpr char kKeeperName[] = "tarnweave-mode-keeper";
constexpr int kKeeperSocket = 3;  // the keeper's end, at this number in the keeper
constexpr char kReady = 'r', kGivenBack = 'g';
constexpr int kReadyMs = 5000;  // a busy machine may take a while to start it
constexpr int kMaxCrtcs = 16, kMaxOutputs = 16;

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

int keeper = -1;  // the program's end of the socket, while a keeper runs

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
  return true;
}

bool same_crtc(const Crtc &a, const Crtc &b) {
  return a.mode == b.mode && a.x == b.x && a.y == b.y && a.rotation == b.rotation;
}

// As the desktop was: CRTCs that would not fit the old screen go dark first, then the screen
// takes its old size and each CRTC its old mode.
void put_back(Display *display, const Configuration &kept) {
  Configuration now{};
  XGrabServer(display);
  if (read_configuration(display, now)) {
    bool differs = now.width != kept.width || now.height != kept.height;
    for (int i = 0; i < kept.crtc_count && i < now.crtc_count; ++i)
      differs = differs || !same_crtc(kept.crtcs[i], now.crtcs[i]);
    XRRScreenResources *resources =
        differs ? XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display)) : nullptr;
    if (resources != nullptr) {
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
  }
  XUngrabServer(display);
  XSync(display, False);
}

int ignore_error(Display *, XErrorEvent *) {
  return 0;
}

[[noreturn]] int connection_lost(Display *) {
  _exit(0);  // no display, no mode to give back
}

// The keeper's life: what it reads, the word that it is ready, then one wait.
int keep(int socket_fd) {
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE})
    signal(signal_number, SIG_IGN);
  XSetIOErrorHandler(connection_lost);
  XSetErrorHandler(ignore_error);
  Display *display = XOpenDisplay(nullptr);
  Configuration kept{};
  if (display == nullptr || !read_configuration(display, kept)) return 1;
  // Only the kept configuration's own connection stays open while waiting.
  if (write(socket_fd, &kReady, 1) != 1) return 1;
  char word = 0;
  ssize_t got = 0;
  do {
    got = read(socket_fd, &word, 1);
  } while (got < 0 && errno == EINTR);
  if (got == 1 && word == kGivenBack) return 0;
  put_back(display, kept);
  XCloseDisplay(display);
  return 0;
}

bool is_socket(int fd) {
  struct stat status {};
  return fstat(fd, &status) == 0 && S_ISSOCK(status.st_mode);
}

// Started under the keeper's name with its socket at kKeeperSocket, the program is the keeper
// and nothing else: main never runs.
__attribute__((constructor)) void become_keeper(int argc, char **argv, char **) {
  if (argc != 1 || argv == nullptr || std::strcmp(argv[0], kKeeperName) != 0) return;
  if (!is_socket(kKeeperSocket)) _exit(1);
  close_range(kKeeperSocket + 1, ~0U, 0);  // whatever else the program had open is not ours
  _exit(keep(kKeeperSocket));
}
#endif

}  // namespace

void keep_display_mode() {
#if defined(TW_SDL_X11)
  const char *driver = SDL_GetCurrentVideoDriver();
  if (keeper >= 0 || driver == nullptr || std::strcmp(driver, "x11") != 0) return;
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
  pid_t child = -1;
  const bool started =
      posix_spawn(&child, "/proc/self/exe", &actions, &attributes, arguments, environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(ends[1]);
  // The switch waits until the keeper has read the desktop as it is; no keeper, no waiting.
  pollfd ready{ends[0], POLLIN, 0};
  char word = 0;
  if (!started || poll(&ready, 1, kReadyMs) != 1 || read(ends[0], &word, 1) != 1 ||
      word != kReady) {
    close(ends[0]);
    return;
  }
  keeper = ends[0];  // the keeper ends by itself once the program is gone
#endif
}

void display_mode_given_back() {
#if defined(TW_SDL_X11)
  if (keeper < 0) return;
  if (write(keeper, &kGivenBack, 1) != 1) {
  }
  close(keeper);
  keeper = -1;
#endif
}

}  // namespace sdl_backend
