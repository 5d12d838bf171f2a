// demo-capture [--ticks MS] [--frames N | --frames A-B] [--out DIR] [--help]
// Runs the demo with the clock pinned at MS and writes frames 1..N (or A..B) as PNG files.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "demo/main.h"
#include "demo/scene.h"
#include "platform/headless/headless.h"
#include "present/capture.h"
#include "present/capture_program.h"
#include "present/decimal.h"
#include "programs/quote.h"

namespace {

// The last frame written: frame-NNNN.png keeps its four digits, so the names sort in the frames'
// order, and with the clock pinned the scene repeats every 360 frames, so a longer capture
// shows nothing new (9999 frames are about 9 GB).
constexpr uint32_t kLastFrame = 9999;

constexpr const char *kUsage =
    "usage: demo-capture [--ticks MS] [--frames N | --frames A-B] [--out DIR] [--help]\n"
    "  --ticks MS     the system clock pinned at MS milliseconds, 0 (the default) to 4294967295\n"
    "  --frames N     write frames 1 to N; A-B: frames A to B (the default: frame 1), up to\n"
    "                 frame 9999, the last with a four-digit name\n"
    "  --out DIR      the directory of the frame-NNNN.png files, made if need be (the default:\n"
    "                 ./frames)\n"
    "  --help         show this and end\n";

// A bad argument: one line naming it and why, then the usage, before anything is done. The
// format quotes the word with "%.*s", cut at limit bytes.
[[noreturn]] void refuse(const char *format, const char *word, size_t limit) {
  std::fprintf(stderr, "%s: ", capture_program_name());
  std::fprintf(stderr, format, quoted_length(word, limit), word);
  std::fputc('\n', stderr);
  std::fputs(kUsage, stderr);
  std::exit(2);
}

// Why the directory cannot be made, in the user's terms where the system's would mislead: a
// name that is a link to nothing "exists" to the system, yet there is no directory behind it.
std::string why_not_made(const char *directory, const std::error_code &error) {
  std::error_code ignored;
  const std::filesystem::path path(directory);
  if (std::filesystem::is_symlink(std::filesystem::symlink_status(path, ignored)) &&
      !std::filesystem::exists(path, ignored)) {
    return "it is a symbolic link to " + std::filesystem::read_symlink(path, ignored).string() +
           ", which does not exist";
  }
  return error.message();
}

// Makes the directory and proves that files can be made there, before any frame is drawn, the
// same way as the frames' temporary files: a new name of its own, made only where nothing is,
// never through a link, and removed again; nothing of the user's is touched.
void prepare_directory(const char *directory) {
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  if (error) {
    std::fprintf(stderr, "%s: cannot make directory %s: %s\n", capture_program_name(), directory,
                 why_not_made(directory, error).c_str());
    std::exit(1);
  }
  if (!capture_probe_directory(directory)) {
    std::fprintf(stderr, "%s: cannot write to directory %s: %s\n", capture_program_name(),
                 directory, std::strerror(errno));
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char **argv) {
  uint32_t ticks = 0;
  CaptureSettings settings{1, 1, "frames"};
  for (int i = 1; i < argc; ++i) {
    const char *option = argv[i];
    if (std::strcmp(option, "--help") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    const bool known = std::strcmp(option, "--ticks") == 0 ||
                       std::strcmp(option, "--frames") == 0 || std::strcmp(option, "--out") == 0;
    if (!known) refuse("unknown argument \"%.*s\"", option, 60);
    if (i + 1 >= argc) refuse("%.*s needs a value", option, 60);
    const char *value = argv[++i];
    if (std::strcmp(option, "--ticks") == 0) {
      if (!decimal_parse(value, UINT32_MAX, ticks)) {
        refuse("--ticks takes a whole number of milliseconds from 0 to 4294967295, not \"%.*s\"",
               value, 40);
      }
    } else if (std::strcmp(option, "--frames") == 0) {
      if (!capture_parse_frames(value, &settings.first_frame, &settings.last_frame)) {
        refuse("--frames takes N or A-B, whole numbers from 1 with A at most B, not \"%.*s\"",
               value, 40);
      }
      if (settings.last_frame > kLastFrame) {
        refuse("--frames goes up to frame 9999, the last with a four-digit name, not \"%.*s\"",
               value, 40);
      }
    } else if (*value == '\0') {
      refuse("--out takes a directory's name, not \"%.*s\"", value, 0);
    } else {
      settings.directory = value;
    }
  }
  // The presenter takes the quit signals before anything is written.
  capture_configure(settings);
  prepare_directory(settings.directory);
  headless_set_tick_count(static_cast<DWORD>(ticks));
  // The frames before the first are not drawn: the scene starts where the first one begins.
  scene_skip_frames(settings.first_frame - 1);
  capture_start_at(settings.first_frame);
  demo_main();
}
