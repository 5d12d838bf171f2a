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

// Makes the directory and proves that a file can be written there, before any frame is drawn.
void prepare_directory(const char *directory) {
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  if (error) {
    std::fprintf(stderr, "demo-capture: cannot make directory %s: %s\n", directory,
                 error.message().c_str());
    std::exit(1);
  }
  const std::string probe = std::string(directory) + "/.demo-capture-probe";
  std::FILE *file = std::fopen(probe.c_str(), "wb");
  const bool written = file != nullptr && std::fclose(file) == 0;
  const int saved = errno;
  if (file != nullptr) std::remove(probe.c_str());
  if (!written) {
    std::fprintf(stderr, "demo-capture: cannot write to directory %s: %s\n", directory,
                 std::strerror(saved));
    std::exit(1);
  }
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
  prepare_directory(settings.directory);
  headless_set_tick_count(static_cast<DWORD>(ticks));
  capture_configure(settings);
  demo_main();
}
