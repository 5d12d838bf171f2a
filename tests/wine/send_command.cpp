// send-command CLASS ID: hands the top-level window of class CLASS the system command ID, as
// choosing that entry of its window menu does. The end-to-end cases pick the demo's zoom sizes
// with it, where a window manager's menu would not be there to click.

#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: send-command CLASS ID\n");
    return 2;
  }
  char *end = nullptr;
  const unsigned long id = std::strtoul(argv[2], &end, 0);
  if (end == argv[2] || *end != '\0') {
    std::fprintf(stderr, "send-command: %s is not a command id\n", argv[2]);
    return 2;
  }
  const HWND window = FindWindowA(argv[1], nullptr);
  if (window == nullptr) {
    std::fprintf(stderr, "send-command: no window of class %s\n", argv[1]);
    return 1;
  }
  return PostMessageA(window, WM_SYSCOMMAND, static_cast<WPARAM>(id), 0) ? 0 : 1;
}
