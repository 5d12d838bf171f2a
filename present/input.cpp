// The input state behind present/input.h: live keys, buttons and pointer, and the edges,
// characters and wheel of one flip, gathered while the window procedure runs and published after
// the pump. No platform here, so that every presenter can have it.

#include "present/input.h"

#include <cstring>

#include "present/input_state.h"
#include "present/scale.h"
#include "present/window.h"

namespace {

// The buttons are held, pressed and released as the keys are: slots after the 256 keys.
constexpr int32_t kKeys = 256, kButtons = 3, kSlots = kKeys + kButtons, kTextBytes = 256;
constexpr int32_t kWheelNotch = 120;

// What one flip reports, or gathers for the next.
struct Edges {
  bool pressed[kSlots], released[kSlots], repeated[kKeys];
  char text[kTextBytes];
  int32_t text_length;
  int32_t wheel_notches;
};

struct InputState {
  bool close_reported, close_requested;
  bool menu_button_off;
  int32_t scale;  // SCREEN_SCALE_*, chosen by the program
  bool open;
  bool covering;      // the window covers the screen: the picture keeps its aspect
  bool frame_mapped;  // pointer positions come in frame pixels already
  bool resized;       // at the last publication
  bool held[kSlots];
  int32_t frame_width, frame_height, client_width, client_height;
  int32_t client_width_reported, client_height_reported;
  int32_t client_x, client_y;  // the pointer's last position in the client area
  int32_t x, y;                // mapped into the frame at the last publication
  bool active;
  uint32_t high_surrogate;  // the first half of a character outside the basic plane
  int32_t wheel;            // 120ths of a notch not yet reported
  Edges gathering, reported;
};

InputState state;

// The frame coordinate shown at a client coordinate: the frame pixel whose stretched span holds
// the centre of the client pixel, floor((2c + 1) * frame / (2 * client)), rounding toward minus
// infinity for positions left of or above the window.
int32_t frame_coordinate(int32_t client, int32_t frame, int32_t client_size) {
  if (client_size <= 0) return client;
  const int64_t numerator = (2 * int64_t{client} + 1) * frame;
  const int64_t denominator = 2 * int64_t{client_size};
  int64_t quotient = numerator / denominator;
  if (numerator % denominator != 0 && numerator < 0) --quotient;
  return static_cast<int32_t>(quotient);
}

void append_utf8(uint32_t code) {
  char bytes[4];
  int32_t count = 0;
  if (code < 0x80) {
    bytes[count++] = static_cast<char>(code);
  } else if (code < 0x800) {
    bytes[count++] = static_cast<char>(0xC0 | (code >> 6));
    bytes[count++] = static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    bytes[count++] = static_cast<char>(0xE0 | (code >> 12));
    bytes[count++] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    bytes[count++] = static_cast<char>(0x80 | (code & 0x3F));
  } else {
    bytes[count++] = static_cast<char>(0xF0 | (code >> 18));
    bytes[count++] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    bytes[count++] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    bytes[count++] = static_cast<char>(0x80 | (code & 0x3F));
  }
  Edges &edges = state.gathering;
  // The terminating NUL always fits: whole characters only.
  if (edges.text_length + count >= kTextBytes) return;
  std::memcpy(edges.text + edges.text_length, bytes, static_cast<size_t>(count));
  edges.text_length += count;
}

bool key_in_range(int32_t key) {
  return key >= 0 && key < kKeys;
}

bool button_in_range(int32_t button) {
  return button >= 0 && button < kButtons;
}

// A key or button slot going down or up.
void input_slot(int32_t slot, bool down) {
  if (down && !state.held[slot]) state.gathering.pressed[slot] = true;
  if (!down && state.held[slot]) state.gathering.released[slot] = true;
  state.held[slot] = down;
}

}  // namespace

void input_open(int32_t frame_width, int32_t frame_height, int32_t client_width,
                int32_t client_height, bool active) {
  input_closed();
  state.open = true;
  state.close_requested = false;
  state.frame_width = frame_width;
  state.frame_height = frame_height;
  state.client_width = state.client_width_reported = client_width;
  state.client_height = state.client_height_reported = client_height;
  state.active = active;
}

void input_closed() {
  const bool reported = state.close_reported, requested = state.close_requested;
  const bool menu_button_off = state.menu_button_off;
  const int32_t scale = state.scale;
  state = InputState{};
  state.close_reported = reported;
  state.close_requested = requested;
  state.menu_button_off = menu_button_off;
  state.scale = scale;
}

void input_set_client(int32_t width, int32_t height) {
  state.client_width = width;
  state.client_height = height;
}

int32_t input_scale() {
  if (state.covering && state.scale == SCREEN_SCALE_STRETCH) return SCREEN_SCALE_ASPECT;
  return state.scale;
}

void input_set_covering(bool covering) {
  state.covering = covering;
}

void input_map_frame() {
  state.frame_mapped = true;
}

void input_publish() {
  state.resized = state.client_width != state.client_width_reported ||
                  state.client_height != state.client_height_reported;
  state.reported = state.gathering;
  state.reported.text[state.reported.text_length] = '\0';
  state.gathering = Edges{};
  state.reported.wheel_notches = state.wheel / kWheelNotch;
  state.wheel %= kWheelNotch;
  state.client_width_reported = state.client_width;
  state.client_height_reported = state.client_height;
  // Mapped now, not when the pointer last moved: a zoom or a stretch since then moves the frame
  // under a pointer that stays still.
  if (state.frame_mapped) {
    state.x = state.client_x;
    state.y = state.client_y;
    return;
  }
  const PictureRect picture = picture_rect(input_scale(), state.frame_width, state.frame_height,
                                           state.client_width, state.client_height);
  state.x = frame_coordinate(state.client_x - picture.x, state.frame_width, picture.width);
  state.y = frame_coordinate(state.client_y - picture.y, state.frame_height, picture.height);
}

void input_key(int32_t key, bool down, bool repeat) {
  if (!key_in_range(key)) return;
  // A repeat of a key not seen down (held as the window got the focus) is its press instead.
  if (down && repeat && state.held[key]) state.gathering.repeated[key] = true;
  input_slot(key, down);
}

void input_char(uint32_t unit) {
  if (unit >= 0xD800 && unit < 0xDC00) {
    state.high_surrogate = unit;
    return;
  }
  uint32_t code = unit;
  if (unit >= 0xDC00 && unit < 0xE000) {
    if (state.high_surrogate == 0) return;  // half a character
    code = 0x10000 + ((state.high_surrogate - 0xD800) << 10) + (unit - 0xDC00);
  }
  state.high_surrogate = 0;
  if (code < 0x20 || code == 0x7F) return;  // control characters are keys
  append_utf8(code);
}

void input_button(int32_t button, bool down) {
  if (button_in_range(button)) input_slot(kKeys + button, down);
}

void input_pointer(int32_t client_x, int32_t client_y) {
  state.client_x = client_x;
  state.client_y = client_y;
}

void input_wheel(int32_t delta) {
  // A flip's turns saturate rather than wrap round to the other way.
  const int64_t sum = int64_t{state.wheel} + delta;
  state.wheel = static_cast<int32_t>(sum > INT32_MAX   ? INT32_MAX
                                     : sum < INT32_MIN ? INT32_MIN
                                                       : sum);
}

void input_active(bool active) {
  state.active = active;
  if (active) return;
  // Nothing reaches an inactive window: what was held is let go.
  for (int32_t slot = 0; slot < kSlots; ++slot)
    input_slot(slot, false);
}

bool input_close_reported() {
  return state.close_reported;
}

void input_request_close() {
  state.close_requested = true;
}

bool input_menu_button() {
  return !state.menu_button_off;
}

namespace {

// The slot of a key or button, -1 for one out of range.
int32_t key_slot(int32_t key) {
  return key_in_range(key) ? key : -1;
}

int32_t button_slot(int32_t button) {
  return button_in_range(button) ? kKeys + button : -1;
}

// What the queries report of a slot: 0 for none.
int32_t slot_state(int32_t slot, const bool (&states)[kSlots]) {
  return slot >= 0 && states[slot] ? 1 : 0;
}

}  // namespace

int32_t screen_key_held(int32_t key) {
  return slot_state(key_slot(key), state.held);
}

int32_t screen_key_pressed(int32_t key) {
  return slot_state(key_slot(key), state.reported.pressed);
}

int32_t screen_key_released(int32_t key) {
  return slot_state(key_slot(key), state.reported.released);
}

int32_t screen_key_repeated(int32_t key) {
  return key_in_range(key) && state.reported.repeated[key] ? 1 : 0;
}

const char *screen_text(void) {
  return state.reported.text;
}

void screen_mouse(int32_t *x, int32_t *y) {
  if (x != nullptr) *x = state.x;
  if (y != nullptr) *y = state.y;
}

int32_t screen_button_held(int32_t button) {
  return slot_state(button_slot(button), state.held);
}

int32_t screen_button_pressed(int32_t button) {
  return slot_state(button_slot(button), state.reported.pressed);
}

int32_t screen_button_released(int32_t button) {
  return slot_state(button_slot(button), state.reported.released);
}

int32_t screen_wheel(void) {
  return state.reported.wheel_notches;
}

int32_t screen_active(void) {
  return state.active ? 1 : 0;
}

void screen_client_size(int32_t *width, int32_t *height) {
  if (width != nullptr) *width = state.client_width_reported;
  if (height != nullptr) *height = state.client_height_reported;
}

void screen_set_close_reported(int32_t reported) {
  if (!state.open) state.close_reported = reported != 0;
}

int32_t screen_close_requested(void) {
  return state.close_reported && state.close_requested ? 1 : 0;
}

void screen_set_menu_button(int32_t opens_menu) {
  if (!state.open) state.menu_button_off = opens_menu == 0;
}

int32_t screen_set_scale(int32_t mode) {
  if (mode != SCREEN_SCALE_STRETCH && mode != SCREEN_SCALE_ASPECT && mode != SCREEN_SCALE_WHOLE) {
    return 0;
  }
  state.scale = mode;
  return 1;
}

int32_t screen_resized(void) {
  return state.resized ? 1 : 0;
}
