#pragma once

// Inside the presenters: the input state that present/input.h reads, fed by the presenters'
// window procedures (input_observe) and published once a flip, after the pump.

#include <cstdint>

// A presenter's open: the frame's size, the client area's as far as it is known, and whether the
// window is active from the start. The options chosen before the open stay.
void input_open(int32_t frame_width, int32_t frame_height, int32_t client_width,
                int32_t client_height, bool active);
// Closed: nothing held, nothing pressed, no size; the options stay.
void input_closed();
// The client area's size, as the presenter last found it.
void input_set_client(int32_t width, int32_t height);
// What happened since the last publication becomes what the queries report; the client area's
// size compared with the last publication's says whether it was resized.
void input_publish();
// The scale mode in force: the program's, ASPECT for STRETCH while the window covers the screen.
int32_t input_scale();
void input_set_covering(bool covering);
// From now until the close, pointer positions are frame pixels already (a display mode of the
// frame's size), whatever the client area's size.
void input_map_frame();

// Records a key (repeat: a press of a key already down, the desktop's auto-repeat), a character, a
// button, the pointer, the wheel or a change of activity.
void input_key(int32_t key, bool down, bool repeat);
void input_char(uint32_t utf16_unit);
void input_button(int32_t button, bool down);
void input_pointer(int32_t client_x, int32_t client_y);
void input_wheel(int32_t delta);  // in 120ths of a notch
void input_active(bool active);

// Whether the program answers the close itself, and has been asked.
bool input_close_reported();
void input_request_close();
// Whether the right button opens the window menu too.
bool input_menu_button();

#include "platform/win32.h"

// Records what an input message of the presenter's window says (keys, characters, buttons, the
// pointer, the wheel, WM_ACTIVATEAPP); other messages pass unseen. With stretched, the pointer is
// mapped through the window's client area as it is now; otherwise the client area is the frame.
void input_observe(HWND window, UINT message, WPARAM wparam, LPARAM lparam, bool stretched);
