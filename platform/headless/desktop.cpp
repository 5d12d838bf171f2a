// The in-memory desktop's state, its controls, and its driver table: a screen in memory, a
// pinned clock, a log of every call and a fault switch for every call that can fail.

#include "platform/headless/desktop.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace headless {

// Holds the one set of state that the screen, the display modes and the DirectDraw pixels read,
// and connects it to the core from two sides. The core calls in through the hooks of
// platform_driver, which mostly read this state. Tests call the headless_ functions, which write
// it or report it. A change of size, format or padding has to be followed by make_screen, because
// the pitch and the screen's bytes are derived from those three. Call headless_reset first: until
// then the screen has no memory and the log is off.
Desktop desktop;

namespace {

constexpr size_t kLogSize = 64 * 1024;

// The text stays terminated after each line added, so it can be read as a string at any moment.
// Being static it starts zeroed, hence empty and switched off until headless_reset turns it on.
struct Log {
  char text[kLogSize];
  size_t length;
  bool on;
};

Log log;

void trace(const char *format, va_list arguments) {
  if (!log.on) return;
  const size_t room = kLogSize - log.length;
  // Room for a window made with the longest title, as class name and caption both.
  char line[1024];
  const int written = std::vsnprintf(line, sizeof line, format, arguments);
  if (written < 0) return;
  // A longer line is kept cut short: what vsnprintf wrote, not what it would have.
  const size_t length =
      static_cast<size_t>(written) < sizeof line ? static_cast<size_t>(written) : sizeof line - 1;
  // The 2 is for the newline and the terminator. With 65530 bytes used, room is 6: a line of 4
  // characters fits exactly, while one of 5 is dropped whole. A shorter line later can still get
  // in.
  if (length + 2 > room) return;
  std::memcpy(log.text + log.length, line, length);
  log.length += length;
  log.text[log.length++] = '\n';
  log.text[log.length] = '\0';
}

// Counts the call even when no fault is set, so an occurrence is numbered from the last reset and
// not from the moment of headless_fail. In fail_at, 0 means never and UINT32_MAX means every time.
// With 2 stored, the first call passes, the second fails and the third passes again.
bool fails(stand_in::Call call) {
  const int index = static_cast<int>(call);
  const uint32_t count = ++desktop.calls[index];
  const uint32_t at = desktop.fail_at[index];
  return at == UINT32_MAX || (at != 0 && count == at);
}

void post(UINT message, WPARAM wparam, LPARAM lparam, bool for_thread, int32_t wait) {
  if (!stand_in::post(nullptr, message, wparam, lparam, for_thread, wait)) {
    std::abort();  // a test scripted far too much
  }
}

DWORD tick_count() {
  return desktop.tick_count;
}

// The high-resolution counter follows the same pinned clock, in microseconds.
int64_t counter() {
  // Widened before the multiplication, since a 32-bit product would wrap: 5,000,000 ms gives
  // 5,000,000,000. Divided by counter_frequency this is 5,000 seconds, in step with tick_count.
  return static_cast<int64_t>(desktop.tick_count) * 1000;
}

int64_t counter_frequency() {
  return 1000000;
}

// Whether there is no display to show windows on (headless_remove_display).
bool no_display;

bool display_available() {
  return !no_display;
}

void screen_size(int32_t *width, int32_t *height) {
  *width = desktop.screen_width;
  *height = desktop.screen_height;
}

// As Windows does, a window gets no more than the largest size the desktop allows.
void window_place(stand_in::Window &window) {
  // Width and height are capped independently, and a limit of 0 leaves that side alone. With
  // limits of 1000 and 0, a window of 1200 x 900 becomes 1000 x 900.
  if (desktop.max_window_width > 0 && window.width > desktop.max_window_width) {
    window.width = desktop.max_window_width;
  }
  if (desktop.max_window_height > 0 && window.height > desktop.max_window_height) {
    window.height = desktop.max_window_height;
  }
}

bool screensaver_get(BOOL *active) {
  *active = desktop.screensaver;
  return true;
}

bool screensaver_set(bool active) {
  // Stores exactly TRUE or FALSE, the same field that headless_screensaver hands to the test.
  desktop.screensaver = active ? TRUE : FALSE;
  return true;
}

const char *system_directory() {
  return desktop.system_directory;
}

bool refuses_search_flags() {
  return desktop.refuse_search_flags;
}

DWORD max_back_buffers() {
  return desktop.max_back_buffers;
}

int32_t refresh_rate(const stand_in::Window &) {
  return desktop.refresh_rate;
}

}  // namespace

// Blanks the whole screen and may move its memory, so pointers taken earlier must be fetched
// again; surface_sync does so for the primary surface. For 640 pixels at 24 bits with 4 bytes of
// padding the pitch is 640 * 3 + 4 = 1924, and the last 4 bytes of each row get the pad byte.
void make_screen() {
  const int32_t bpp = bytes_per_pixel(desktop.format);
  desktop.pitch = desktop.screen_width * bpp + desktop.padding;
  desktop.screen.assign(static_cast<size_t>(desktop.pitch) * desktop.screen_height, 0);
  for (int32_t y = 0; y < desktop.screen_height; ++y) {
    uint8_t *row = desktop.screen.data() + static_cast<size_t>(y) * desktop.pitch;
    std::memset(row + desktop.screen_width * bpp, kHeadlessPadByte, desktop.padding);
  }
}

int32_t bytes_per_pixel(const DDPIXELFORMAT &format) {
  // Rounds up to whole bytes: 15 bits take 2 bytes, 24 take 3.
  return static_cast<int32_t>((format.dwRGBBitCount + 7) / 8);
}

RECT frame_of(DWORD style) {
  // WS_OVERLAPPEDWINDOW is a set of several bits, and one of them is enough to get the full frame:
  // 8 left, 31 on top (8 + 23), 8 right and 8 below.
  if ((style & WS_OVERLAPPEDWINDOW) == 0) return {0, 0, 0, 0};
  return {kHeadlessFrame, kHeadlessFrame + kHeadlessCaption, kHeadlessFrame, kHeadlessFrame};
}

RECT client_in_screen(const stand_in::Window &window) {
  return stand_in::default_client_area(window);
}

}  // namespace headless

using namespace headless;

// Designated initializers must follow the order in which Driver declares its members, so a new
// hook goes in at its declared place.
const stand_in::Driver platform_driver = {
    .tick_count = tick_count,
    .counter = counter,
    .counter_frequency = counter_frequency,
    .display_available = display_available,
    .screen_size = screen_size,
    .window_place = window_place,
    .frame = frame_of,
    .screensaver_get = screensaver_get,
    .screensaver_set = screensaver_set,
    .system_directory = system_directory,
    .refuses_search_flags = refuses_search_flags,
    .surface_create = surface_create,
    .surface_release = surface_release,
    .surface_sync = surface_sync,
    .blit = blit,
    .surface_restore = surface_restore,
    .max_back_buffers = max_back_buffers,
    .flip = flip,
    .set_display_mode = set_display_mode,
    .restore_display_mode = restore_display_mode,
    .trace = trace,
    .fails = fails,
    .refresh_rate = refresh_rate,
    .chooser_show = chooser_show,
    .chooser_event = chooser_event,
};

// The pinned clock never waits.
void driver_sleep(DWORD) {}

void headless_set_tick_count(DWORD milliseconds) {
  desktop.tick_count = milliseconds;
}

void headless_set_refresh_rate(int32_t hertz) {
  desktop.refresh_rate = hertz;
}

void headless_remove_display() {
  // Stays in force until headless_reset clears it.
  no_display = true;
}

// Leaves the tick count as it was. The size, format and padding are set before make_screen, which
// lays out the memory from them.
void headless_reset() {
  desktop.refresh_rate = 0;
  no_display = false;
  desktop.screen_width = 1024;
  desktop.screen_height = 768;
  desktop.format = {32, DDPF_RGB, 0, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0};
  desktop.padding = 0;
  desktop.screensaver = TRUE;
  desktop.max_window_width = 0;
  desktop.max_window_height = 0;
  std::memset(desktop.fail_at, 0, sizeof desktop.fail_at);
  std::memset(desktop.calls, 0, sizeof desktop.calls);
  const HeadlessMode modes[] = {
      {640, 480, 32, DDPF_RGB, 0x00FF0000, 0x0000FF00, 0x000000FF},
      {640, 480, 24, DDPF_RGB, 0x00FF0000, 0x0000FF00, 0x000000FF},
      {640, 480, 16, DDPF_RGB, 0xF800, 0x07E0, 0x001F},
  };
  headless_set_display_modes(modes, 3);
  // Clearing the flag is enough to forget a program's mode: the saved desktop size and format are
  // read only while it is set.
  desktop.mode_changed = false;
  desktop.max_back_buffers = 2;
  desktop.busy_flips = 0;
  desktop.refuse_search_flags = false;
  headless_set_system_directory(kHeadlessSystemDirectory);
  desktop.refuse_offscreen_blits = false;
  make_screen();
  stand_in::reset();
  ddraw_reset();
  chooser_reset();
  // The log is emptied last, so nothing traced during the resets above remains in it.
  log.length = 0;
  log.text[0] = '\0';
  log.on = true;
}

void headless_set_screen_size(int32_t width, int32_t height) {
  desktop.screen_width = width;
  desktop.screen_height = height;
  make_screen();
}

void headless_set_max_window_size(int32_t width, int32_t height) {
  desktop.max_window_width = width;
  desktop.max_window_height = height;
}

void headless_refuse_search_flags(bool refuse) {
  desktop.refuse_search_flags = refuse;
}

void headless_set_system_directory(const char *path) {
  std::snprintf(desktop.system_directory, sizeof desktop.system_directory, "%s", path);
}

void headless_refuse_offscreen_blits(bool refuse) {
  desktop.refuse_offscreen_blits = refuse;
}

void headless_set_display_format(DWORD flags, DWORD bit_count, DWORD red, DWORD green, DWORD blue) {
  // The primary surface takes the new format at its next surface_sync, while other surfaces keep
  // the one they were created with. That is why blit copes with two different depths.
  desktop.format = {32, flags, 0, bit_count, red, green, blue, 0};
  make_screen();
}

void headless_set_pitch_padding(int32_t bytes) {
  desktop.padding = bytes;
  make_screen();
}

void headless_set_display_modes(const HeadlessMode *modes, int32_t count) {
  constexpr int32_t kRoom = sizeof desktop.modes / sizeof desktop.modes[0];
  // Modes beyond the 16 that fit are left out. The entries are copied, so the caller's array may
  // be a local one, as in headless_reset.
  desktop.mode_count = count < kRoom ? count : kRoom;
  for (int32_t i = 0; i < desktop.mode_count; ++i)
    desktop.modes[i] = modes[i];
}

void headless_set_max_back_buffers(DWORD count) {
  desktop.max_back_buffers = count;
}

void headless_set_busy_flips(int32_t count) {
  desktop.busy_flips = count;
}

HeadlessDisplay headless_display() {
  return {desktop.screen_width, desktop.screen_height, desktop.format.dwRGBBitCount,
          desktop.mode_changed};
}

bool headless_cursor_hidden() {
  return stand_in::cursor_hidden();
}

HeadlessScreen headless_back_buffer() {
  return ddraw_back_buffer();
}

void headless_fail(HeadlessCall call, uint32_t occurrence) {
  // The caller's 0 means every call, but a stored 0 means no fault, so it is translated to
  // UINT32_MAX.
  desktop.fail_at[static_cast<int>(call)] = occurrence == 0 ? UINT32_MAX : occurrence;
}

void headless_post(UINT message, WPARAM wparam, LPARAM lparam) {
  post(message, wparam, lparam, false, 0);
}

void headless_post_later(UINT message, WPARAM wparam, LPARAM lparam, int32_t frames) {
  post(message, wparam, lparam, false, frames);
}

void headless_post_thread(UINT message, WPARAM wparam, LPARAM lparam) {
  post(message, wparam, lparam, true, 0);
}

int32_t headless_queued() {
  return stand_in::queued();
}

void headless_lose_surfaces() {
  stand_in::lose_surfaces();
}

void headless_set_screensaver(BOOL active) {
  desktop.screensaver = active;
}

BOOL headless_screensaver() {
  return desktop.screensaver;
}

int32_t headless_live_objects() {
  return stand_in::live_objects();
}

const char *headless_log() {
  // Points at the live buffer: later calls add to the text, and headless_clear_log empties it
  // under the reader.
  return log.text;
}

void headless_clear_log() {
  log.length = 0;
  log.text[0] = '\0';
}

void headless_set_logging(bool on) {
  log.on = on;
}

HeadlessScreen headless_screen() {
  // A view, not a copy. After a flip these bytes belong to a back buffer, and after make_screen
  // they may be gone, so ask again after either.
  return {desktop.screen.data(), desktop.screen_width, desktop.screen_height, desktop.pitch,
          bytes_per_pixel(desktop.format)};
}

HeadlessScreen headless_offscreen() {
  return ddraw_offscreen();
}

RECT headless_window_rect() {
  const stand_in::Window *window = stand_in::program_window();
  if (window == nullptr) return {0, 0, 0, 0};
  // Right and bottom are exclusive: a window at 100 that is 640 wide ends at 740.
  return {window->x, window->y, window->x + window->width, window->y + window->height};
}

RECT headless_client_rect() {
  const stand_in::Window *window = stand_in::program_window();
  return window != nullptr ? client_in_screen(*window) : RECT{0, 0, 0, 0};
}
