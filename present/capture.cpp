#include "present/capture.h"
#include "present/capture_pacing.h"
#include "present/capture_program.h"

#include <signal.h>
#if defined(_WIN32)
#include <process.h>
#else
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "image/png_file.h"
#include "present/decimal.h"
#include "present/input.h"
#include "present/input_state.h"
#include "present/presenter.h"
#include "present/window.h"

namespace {

constexpr int32_t kMaxPixels = 640 * 480;

struct CaptureState {
  bool configured;
  CaptureSettings settings;
  int32_t width, height;
  uint32_t frame;
  uint32_t skipped;  // the frames before the first flip, which the program never drew
};

CaptureState state;

#if defined(_WIN32)
// The C runtime's signals: Ctrl+C and Ctrl+Break at the console.
constexpr int kQuitSignals[] = {SIGINT, SIGTERM, SIGBREAK};
#else
constexpr int kQuitSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
#endif

// SIGINT, SIGTERM, SIGHUP and SIGQUIT end a capture where it stands: the frames written stay,
// the one being written goes, and the status is 128 + the signal's number, as a shell reports
// a program that the signal ended. Only async-signal-safe calls here.
void on_quit_signal(int signal_number) {
  png_file_abandon();
  _exit(128 + signal_number);
}

// A signal the program handles or ignores already stays the program's.
void take_quit_signals() {
#if defined(_WIN32)
  for (const int signal_number : kQuitSignals) {
    const auto previous = signal(signal_number, on_quit_signal);
    if (previous != SIG_DFL && previous != SIG_ERR) signal(signal_number, previous);
  }
#else
  struct sigaction action {};
  action.sa_handler = on_quit_signal;
  sigemptyset(&action.sa_mask);
  for (const int signal_number : kQuitSignals)
    sigaddset(&action.sa_mask, signal_number);
  for (const int signal_number : kQuitSignals) {
    struct sigaction current {};
    if (sigaction(signal_number, nullptr, &current) != 0) continue;
    if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL) {
      sigaction(signal_number, &action, nullptr);
    }
  }
#endif
}

// A program that never configured the presenter is told through the environment.
bool settings_from_environment(CaptureSettings &settings) {
  settings = CaptureSettings{1, 1, "frames"};
  const char *frames = std::getenv("TARNWEAVE_CAPTURE_FRAMES");
  if (frames != nullptr &&
      !capture_parse_frames(frames, &settings.first_frame, &settings.last_frame)) {
    std::fprintf(stderr, "%s: TARNWEAVE_CAPTURE_FRAMES is not N or A-B: %s\n",
                 capture_program_name(), frames);
    return false;
  }
  const char *directory = std::getenv("TARNWEAVE_CAPTURE_DIR");
  if (directory != nullptr && *directory != '\0') settings.directory = directory;
  return true;
}

}  // namespace

const char *capture_program_name() {
#if defined(__GLIBC__) || defined(__EMSCRIPTEN__)
  const char *name = program_invocation_short_name;
#elif defined(_WIN32)
  const char *name = __argv != nullptr && __argv[0] != nullptr ? __argv[0] : nullptr;
  for (const char *c = name; c != nullptr && *c != '\0'; ++c) {
    if (*c == '\\' || *c == '/') name = c + 1;
  }
#else
  const char *name = nullptr;
#endif
  return name != nullptr && *name != '\0' ? name : "capture";
}

void capture_configure(CaptureSettings settings) {
  state.settings = settings;
  state.configured = true;
  take_quit_signals();
}

void capture_start_at(uint32_t frame) {
  state.skipped = frame > 0 ? frame - 1 : 0;
}

bool capture_probe_directory(const char *directory) {
  char name[4096];
  if (std::snprintf(name, sizeof name, "%s/.demo-capture-probe", directory) >= int{sizeof name}) {
    errno = ENAMETOOLONG;
    return false;
  }
  return png_file_probe(name);
}

bool capture_parse_frames(const char *text, uint32_t *first, uint32_t *last) {
  const char *end = text + std::strlen(text);
  const char *dash = std::strchr(text, '-');
  uint32_t a = 1, b = 0;
  if (dash == nullptr) {
    if (!decimal_parse(text, end, UINT32_MAX, b)) return false;
  } else if (!decimal_parse(text, dash, UINT32_MAX, a) ||
             !decimal_parse(dash + 1, end, UINT32_MAX, b)) {
    return false;
  }
  if (a == 0 || b < a) return false;
  *first = a;
  *last = b;
  return true;
}

int32_t screen_open(const char *title, int32_t width, int32_t height) {
  // The same titles as the other presenters take, though none is shown.
  if (title == nullptr || std::strlen(title) > 255) return 0;
  if (width < 1 || height < 1 || width > SCREEN_MAX_FRAME_SIDE || height > SCREEN_MAX_FRAME_SIDE ||
      width > kMaxPixels / height) {
    return 0;
  }
  if (!state.configured && !settings_from_environment(state.settings)) return 0;
  take_quit_signals();
  state.width = width;
  state.height = height;
  state.frame = state.skipped;
  // Nothing is ever pressed; nothing takes the program's attention away either.
  input_open(width, height, width, height, true);
  capture_pacing_open(state.frame);
  return 1;
}

int32_t screen_flip(const uint32_t *pixels) {
  const CaptureSettings &settings = state.settings;
  input_publish();
  // Not open, no frame, or past the last frame with the close asked for: nothing is written.
  if (state.width == 0 || pixels == nullptr || screen_close_requested() != 0) return 0;
  ++state.frame;
  capture_pacing_frame();
  if (state.frame >= settings.first_frame) {
    char path[4096];
    std::snprintf(path, sizeof path, "%s/frame-%04u.png", settings.directory,
                  static_cast<unsigned>(state.frame));
    if (!capture_write_png(path, pixels, state.width, state.height)) {
      std::fprintf(stderr, "%s: cannot write %s: %s\n", capture_program_name(), path,
                   png_file_replaced()
                       ? "its temporary file was replaced before it was renamed into place"
                       : std::strerror(errno));
      std::exit(1);
    }
  }
  if (state.frame >= settings.last_frame) {
    // The program that answers the close ends itself.
    if (input_close_reported()) {
      input_request_close();
      return 1;
    }
    screen_close();
    std::exit(0);
  }
  return 1;
}

// Frames are written at their own size: there is nothing to zoom.
// No window: nothing to zoom, name, point at or cover.
int32_t screen_zoom(int32_t) {
  return 0;
}

int32_t screen_set_title(const char *) {
  return 0;
}

int32_t screen_show_cursor(int32_t) {
  return 0;
}

int32_t screen_set_fullscreen(int32_t) {
  return 0;
}

void screen_close() {
  state.width = state.height = 0;
  input_closed();
  capture_pacing_closed();
}
