// demo-capture [--ticks MS] [--frames N | --frames A-B] [--out DIR]
// Runs the demo with the clock pinned at MS and writes frames 1..N (or A..B) as PNG files.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "demo/main.h"
#include "platform/headless/headless.h"
#include "present/capture.h"
#include "present/decimal.h"

namespace {

constexpr const char *kUsage =
    "usage: demo-capture [--ticks MS] [--frames N | --frames A-B] [--out DIR]\n";

[[noreturn]] void usage() {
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

// Makes the directory and proves that a frame can be written there, before any frame is drawn,
// the same way as the frames will be: through a temporary file of its own, renamed into place.
void prepare_directory(const char *directory) {
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  if (error) {
    std::fprintf(stderr, "%s: cannot make directory %s: %s\n", capture_program_name(), directory,
                 why_not_made(directory, error).c_str());
    std::exit(1);
  }
  const std::string probe = std::string(directory) + "/.demo-capture-probe.png";
  const uint32_t pixel = 0;
  if (!capture_write_png(probe.c_str(), &pixel, 1, 1)) {
    std::fprintf(stderr, "%s: cannot write to directory %s: %s\n", capture_program_name(),
                 directory, std::strerror(errno));
    std::exit(1);
  }
  std::remove(probe.c_str());
}

}  // namespace

int main(int argc, char **argv) {
  uint32_t ticks = 0;
  CaptureSettings settings{1, 1, "frames"};
  for (int i = 1; i < argc; ++i) {
    const char *option = argv[i];
    if (i + 1 >= argc) usage();
    const char *value = argv[++i];
    if (std::strcmp(option, "--ticks") == 0) {
      if (!decimal_parse(value, UINT32_MAX, ticks)) usage();
    } else if (std::strcmp(option, "--frames") == 0) {
      if (!capture_parse_frames(value, &settings.first_frame, &settings.last_frame)) usage();
    } else if (std::strcmp(option, "--out") == 0) {
      if (*value == '\0') usage();
      settings.directory = value;
    } else {
      usage();
    }
  }
  // The presenter takes the quit signals before anything is written.
  capture_configure(settings);
  prepare_directory(settings.directory);
  headless_set_tick_count(static_cast<DWORD>(ticks));
  demo_main();
}
