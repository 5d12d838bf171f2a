// A program that opens the windowed presenter with each of a table of titles and sizes, closing
// it after each open that succeeds, and prints one line a case, "open NAME RESULT", then "done":
// what screen_open answers to arguments at and past its limits, to hold against the answers the
// presenter's contract gives on every platform.

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "present/presenter.h"

namespace {

char title_255[256], title_256[257];

struct Case {
  const char *name;
  const char *title;
  int32_t width, height;
};

}  // namespace

int main() {
  std::memset(title_255, 'a', 255);
  std::memset(title_256, 'a', 256);
  static const Case kCases[] = {
      {"null-title", nullptr, 60, 60},  {"empty-title", "", 60, 60},
      {"title-255", title_255, 60, 60}, {"title-256", title_256, 60, 60},
      {"not-utf8", "\xFF\xFE", 60, 60}, {"width-0", "t", 0, 60},
      {"height-0", "t", 60, 0},         {"width-negative", "t", INT32_MIN, 60},
      {"width-4097", "t", 4097, 60},    {"height-4097", "t", 60, 4097},
      {"largest", "t", 4096, 4096},     {"widest", "t", 4096, 1},
      {"tallest", "t", 1, 4096},        {"smallest", "t", 1, 1},
  };
  for (const Case &c : kCases) {
    const int32_t opened = screen_open(c.title, c.width, c.height);
    std::printf("open %s %d\n", c.name, opened);
    screen_close();
  }
  // One presenter a process: a second open while the first stands is refused.
  const int32_t first = screen_open("t", 60, 60);
  std::printf("open again %d %d\n", first, screen_open("t", 60, 60));
  screen_close();
  std::printf("done\n");
  return 0;
}
