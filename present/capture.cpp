#if defined(_WIN32)
#define _CRT_RAND_S  // rand_s, Windows' randomness from the system
#endif

#include "present/capture.h"
#include "present/capture_pacing.h"
#include "present/capture_program.h"

#if defined(TW_CAPTURE_LIBPNG)
#include <png.h>
#else
#include "present/png_stored.h"
#endif

#include <fcntl.h>
#include <signal.h>
#if defined(_WIN32)
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#else
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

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
  uint8_t rgb[kMaxPixels * 3];
};

CaptureState state;

#if defined(_WIN32)
// Windows' own names: no links to follow there, the C runtime's signals (Ctrl+C and Ctrl+Break
// at the console), and randomness from the C runtime.
constexpr int kCreateFlags = _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT;
constexpr int kQuitSignals[] = {SIGINT, SIGTERM, SIGBREAK};
int open_new(const char *path) {
  return _open(path, kCreateFlags, _S_IREAD | _S_IWRITE);
}
void remove_file(const char *path) {
  _unlink(path);
}
bool random_bytes(uint8_t *bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    unsigned int value = 0;
    if (rand_s(&value) != 0) return false;
    bytes[i] = static_cast<uint8_t>(value);
  }
  return true;
}
// A file open here cannot be renamed or removed by another process: the name is still ours.
bool still_ours(const char *, int) {
  return true;
}
#else
constexpr int kCreateFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
constexpr int kQuitSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
int open_new(const char *path) {
  return open(path, kCreateFlags, 0666);
}
void remove_file(const char *path) {
  unlink(path);
}
bool random_bytes(uint8_t *bytes, size_t count) {
  return getentropy(bytes, count) == 0;
}
// Whether name is still the file open at fd: a regular file, the same device and inode. In a
// folder that others can write, the name can be swapped for a link or another file at any time;
// while fd stays open its inode cannot be handed to another file. Under node, emscripten's dup
// shares node's descriptor, which the stream's close closes: there is nothing to hold the file
// by, and the names go unchecked (fd is -1), as on Windows.
bool still_ours(const char *name, int fd) {
  if (fd < 0) return true;
  struct stat written {
  }, named{};
  return fstat(fd, &written) == 0 && lstat(name, &named) == 0 && S_ISREG(named.st_mode) &&
         named.st_dev == written.st_dev && named.st_ino == written.st_ino;
}
#endif

// Removes name where it is still the file open at fd, and nothing put in its place.
void remove_if_ours(const char *name, int fd) {
  if (still_ours(name, fd)) remove_file(name);
}

// The temporary file being written, for the quit signals to remove: its name is complete
// whenever pending is set.
char pending_path[4096];
volatile sig_atomic_t pending;
// The descriptor that holds it once written, for the handler to check the name against: -1
// until then.
volatile sig_atomic_t pending_fd = -1;
// Whether the last write failed because its temporary file was no longer the one written.
bool replaced;

// SIGINT, SIGTERM, SIGHUP and SIGQUIT end a capture where it stands: the frames written stay,
// the one being written goes, and the status is 128 + the signal's number, as a shell reports
// a program that the signal ended. Only async-signal-safe calls here.
void on_quit_signal(int signal_number) {
  if (pending != 0 && (pending_fd < 0 || still_ours(pending_path, pending_fd)))
    remove_file(pending_path);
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

// Creates path's temporary file beside it under a name nobody can guess, only if nothing of
// that name exists, never through a link: whatever someone planted in the folder is never
// written through. Its name is left in pending_path.
int create_temporary(const char *path) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    uint8_t random[8] = {};
    if (!random_bytes(random, sizeof random)) return -1;
    char tag[2 * sizeof random + 1] = {};
    for (size_t i = 0; i < sizeof random; ++i) {
      std::snprintf(tag + 2 * i, sizeof tag - 2 * i, "%02x", random[i]);
    }
    pending = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (std::snprintf(pending_path, sizeof pending_path, "%s.%s.part", path, tag) >=
        int{sizeof pending_path}) {
      errno = ENAMETOOLONG;
      return -1;
    }
    std::atomic_signal_fence(std::memory_order_seq_cst);
    pending = 1;
    const int fd = open_new(pending_path);
    if (fd >= 0) return fd;
    pending = 0;
    if (errno != EEXIST) return -1;
  }
  return -1;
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
  const int fd = create_temporary(name);
  if (fd < 0) return false;
  remove_if_ours(pending_path, fd);
  close(fd);
  pending = 0;
  return true;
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

#if defined(TW_CAPTURE_LIBPNG)
namespace {

// libpng's errors end here instead of on stderr: the caller reports the failure itself.
[[noreturn]] void png_failed(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}
void png_warned(png_structp, png_const_charp) {}

// zlib's fastest level and no row filter: a fifth of the time of libpng's defaults (which try
// every filter on every row at level 6); the demo's frames, mostly black, come out smaller too.
bool write_libpng(std::FILE *file, const uint8_t *rgb, int32_t width, int32_t height) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, png_failed, png_warned);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, 1);
  png_write_info(png, info);
  for (int32_t y = 0; y < height; ++y) {
    png_write_row(png, rgb + static_cast<size_t>(y) * static_cast<size_t>(width) * 3);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace
#endif

bool capture_write_png(const char *path, const uint32_t *pixels, int32_t width, int32_t height) {
  replaced = false;
  if (width <= 0 || height <= 0 || width > kMaxPixels / height) {
    errno = EINVAL;
    return false;
  }
  const int32_t count = width * height;
  for (int32_t i = 0; i < count; ++i) {
    state.rgb[3 * i + 0] = static_cast<uint8_t>(pixels[i] >> 16);
    state.rgb[3 * i + 1] = static_cast<uint8_t>(pixels[i] >> 8);
    state.rgb[3 * i + 2] = static_cast<uint8_t>(pixels[i]);
  }

  const int fd = create_temporary(path);
  if (fd < 0) return false;
  std::FILE *file = fdopen(fd, "wb");
  if (file == nullptr) {
    const int error = errno;
    close(fd);
    remove_file(pending_path);
    pending = 0;
    errno = error;
    return false;
  }

#if defined(TW_CAPTURE_LIBPNG)
  const bool encoded = write_libpng(file, state.rgb, width, height);
#else
  const bool encoded = png_write_stored(file, state.rgb, static_cast<uint32_t>(width),
                                        static_cast<uint32_t>(height));
#endif
  const int saved = errno;
  int error = 0;
  if (!encoded) {
    error = saved != 0 ? saved : EIO;
  } else if (std::fflush(file) != 0 || std::ferror(file) != 0) {
    error = errno != 0 ? errno : EIO;
  }
#if defined(_WIN32) || defined(__EMSCRIPTEN__)
  // Windows: nobody renames or removes a file there while it is open, and an open file cannot be
  // renamed. Node: see still_ours.
  const int held = -1;
#else
  // A descriptor of our own outlives the stream: while it is open the file's inode stays ours,
  // and the names can be checked against it.
  const int held = dup(fileno(file));
  if (held < 0 && error == 0) error = errno;
  pending_fd = held;
#endif
  if (std::fclose(file) != 0 && error == 0) error = errno;
  // In a folder others can write, the temporary name may have been swapped for a link or
  // another file since it was written: that is renamed nowhere and removed by nobody here.
  replaced = error == 0 && !still_ours(pending_path, held);
#if defined(_WIN32)
  // Windows' rename does not replace a file: a frame written again replaces the old one.
  if (error == 0) std::remove(path);
#endif
  if (error == 0 && !replaced && std::rename(pending_path, path) != 0) error = errno;
  // The same swap between the check and the rename puts the stranger's file in place.
  if (error == 0 && !replaced) replaced = !still_ours(path, held);
  if (error != 0) {
    if (held >= 0) {
      remove_if_ours(pending_path, held);
    } else {
      remove_file(pending_path);
    }
  }
  pending = 0;
  pending_fd = -1;
  if (held >= 0) close(held);
  if (replaced) error = EEXIST;
  errno = error;
  return error == 0;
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
                   replaced ? "its temporary file was replaced before it was renamed into place"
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
