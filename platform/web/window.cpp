// The browser driver's window: the one canvas is the window, the page's visible area the
// screen, the canvas's context menu the system menu, and the page's input events the window's
// messages.

#include "platform/web/driver.h"

namespace web_driver {
namespace {

int32_t placed_width, placed_height;  // the canvas's size as last placed

}  // namespace

// The page has one canvas, so one window at a time.
bool window_create(stand_in::Window &window, const char *caption) {
  if (stand_in::program_window() != nullptr) return false;
  if (web_window_create(caption, window.x, window.y, window.width, window.height) == 0) {
    return false;
  }
  placed_width = window.width;
  placed_height = window.height;
  return true;
}

void window_show(stand_in::Window &window) {
  web_window_show(1);
  stand_in::invalidate(window);
}

void window_destroy(stand_in::Window &) {
  web_window_destroy();
}

void window_place(stand_in::Window &window) {
  // A canvas cannot be smaller than empty.
  window.width = window.width > 0 ? window.width : 0;
  window.height = window.height > 0 ? window.height : 0;
  if (window.width != placed_width || window.height != placed_height) {
    stand_in::invalidate(window);
  }
  placed_width = window.width;
  placed_height = window.height;
  web_window_place(window.x, window.y, window.width, window.height);
}

void menu_appended(stand_in::Window &, const stand_in::MenuEntry &entry) {
  web_menu_append(static_cast<unsigned>(entry.id), entry.text);
}

void window_menu(stand_in::Window &) {
  web_show_menu();
}

void window_caption(stand_in::Window &, const char *caption) {
  web_window_caption(caption);
}

void cursor_show(bool shown) {
  web_cursor_show(shown ? 1 : 0);
}

// The page's events wait in the page until there is a window to take them.
void pump() {
  const stand_in::Window *window = stand_in::program_window();
  if (window == nullptr) return;
  unsigned kind = 0, wparam = 0;
  int lparam = 0;
  // A full queue leaves the page's events where they are, in order, for the next pump.
  while (stand_in::room() > 0 && web_next_event(&kind, &wparam, &lparam, 1) != 0) {
    stand_in::post(stand_in::handle_of(window), kind, wparam, lparam);
  }
}

}  // namespace web_driver
