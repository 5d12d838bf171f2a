#pragma once

// The keyboard, the mouse and the window, as they stood when the last screen_flip handled the
// window's messages. Plain C, like the presenter contract; every presenter has them (the capture
// presenter has nothing pressed). Everything here is opt-in: a program that never calls these
// functions behaves exactly as before.
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Keys are Windows' virtual-key codes, 0 to 255, the same on every presenter: letters and digits
// by their upper-case ASCII code ('A', '7'), the others by these names. Shift, Ctrl and Alt are
// one key each, left and right alike; the Windows keys are two. Letters follow the keyboard's
// layout; punctuation is named by the key's place, as Windows names it on the US layout (the
// character in each comment). The keypad's keys are the keypad's whatever Num Lock says; its
// Enter is Return.
enum {
  SCREEN_KEY_BACKSPACE = 0x08,
  SCREEN_KEY_TAB = 0x09,
  SCREEN_KEY_RETURN = 0x0D,
  SCREEN_KEY_SHIFT = 0x10,
  SCREEN_KEY_CTRL = 0x11,
  SCREEN_KEY_ALT = 0x12,
  SCREEN_KEY_PAUSE = 0x13,
  SCREEN_KEY_CAPS_LOCK = 0x14,
  SCREEN_KEY_ESCAPE = 0x1B,
  SCREEN_KEY_SPACE = 0x20,
  SCREEN_KEY_PAGE_UP = 0x21,
  SCREEN_KEY_PAGE_DOWN = 0x22,
  SCREEN_KEY_END = 0x23,
  SCREEN_KEY_HOME = 0x24,
  SCREEN_KEY_LEFT = 0x25,
  SCREEN_KEY_UP = 0x26,
  SCREEN_KEY_RIGHT = 0x27,
  SCREEN_KEY_DOWN = 0x28,
  SCREEN_KEY_PRINT_SCREEN = 0x2C,  // VK_SNAPSHOT
  SCREEN_KEY_INSERT = 0x2D,
  SCREEN_KEY_DELETE = 0x2E,
  SCREEN_KEY_LEFT_WINDOWS = 0x5B,   // VK_LWIN
  SCREEN_KEY_RIGHT_WINDOWS = 0x5C,  // VK_RWIN
  SCREEN_KEY_MENU = 0x5D,           // VK_APPS, the menu key (Windows' VK_MENU is Alt)
  SCREEN_KEY_NUMPAD_0 = 0x60,       // the keypad's 0 to 9 follow one another
  SCREEN_KEY_NUMPAD_9 = 0x69,
  SCREEN_KEY_NUMPAD_MULTIPLY = 0x6A,
  SCREEN_KEY_NUMPAD_ADD = 0x6B,
  SCREEN_KEY_NUMPAD_SEPARATOR = 0x6C,  // on keypads that have one (Brazilian)
  SCREEN_KEY_NUMPAD_SUBTRACT = 0x6D,
  SCREEN_KEY_NUMPAD_DECIMAL = 0x6E,
  SCREEN_KEY_NUMPAD_DIVIDE = 0x6F,
  SCREEN_KEY_F1 = 0x70,  // F1 to F12 follow one another: SCREEN_KEY_F1 + n - 1 is Fn
  SCREEN_KEY_F12 = 0x7B,
  SCREEN_KEY_NUM_LOCK = 0x90,
  SCREEN_KEY_SCROLL_LOCK = 0x91,
  SCREEN_KEY_OEM_1 = 0xBA,       // ;
  SCREEN_KEY_OEM_PLUS = 0xBB,    // =
  SCREEN_KEY_OEM_COMMA = 0xBC,   // ,
  SCREEN_KEY_OEM_MINUS = 0xBD,   // -
  SCREEN_KEY_OEM_PERIOD = 0xBE,  // .
  SCREEN_KEY_OEM_2 = 0xBF,       // /
  SCREEN_KEY_OEM_3 = 0xC0,       // `
  SCREEN_KEY_OEM_4 = 0xDB,       // [
  SCREEN_KEY_OEM_5 = 0xDC,       // \ (and the ISO key beside Return)
  SCREEN_KEY_OEM_6 = 0xDD,       // ]
  SCREEN_KEY_OEM_7 = 0xDE,       // '
  SCREEN_KEY_OEM_8 = 0xDF,       // none on the US layout; Windows gives it on some others
  SCREEN_KEY_OEM_102 = 0xE2,     // the ISO key right of the left Shift
};

enum {
  SCREEN_BUTTON_LEFT = 0,
  SCREEN_BUTTON_RIGHT = 1,
  SCREEN_BUTTON_MIDDLE = 2,
};

// 1 while the key is down; 1 when it went down (or up) at least once during the last flip. A key
// pressed and released within one flip is pressed and released but not held. Key repeats are not
// presses. A key outside 0 to 255 is never held, pressed or released.
int32_t screen_key_held(int32_t key);
int32_t screen_key_pressed(int32_t key);
int32_t screen_key_released(int32_t key);
// 1 when the key, held down, repeated at least once during the last flip (the desktop's own
// repeat, at its own rate), as a text field repeats Backspace; 0 for a key outside 0 to 255.
int32_t screen_key_repeated(int32_t key);

// The characters typed during the last flip, UTF-8, NUL-terminated; "" when none. Control
// characters (Return, Tab, Backspace, Escape) are keys only. Holds up to 255 bytes a flip; what
// comes beyond is dropped whole characters at a time. Valid until the next screen_flip.
const char *screen_text(void);

// The pointer's position in frame pixels, through the window's stretch and zoom: the frame pixel
// shown where the pointer is. Outside the frame (a drag out of the window) it is below 0 or at or
// beyond the frame's size. Either pointer may be NULL; before any movement, (0, 0).
void screen_mouse(int32_t *x, int32_t *y);
// As the keys, for SCREEN_BUTTON_*; any other number is never held, pressed or released.
int32_t screen_button_held(int32_t button);
int32_t screen_button_pressed(int32_t button);
int32_t screen_button_released(int32_t button);
// Whole notches the wheel turned during the last flip, away from the user positive; a part of a
// notch is kept for the next flip.
int32_t screen_wheel(void);

// 1 while the window (or, fullscreen, the program) is the active one. When it stops being active,
// every key and button held is released.
int32_t screen_active(void);
// The window's client area in screen pixels as at the last flip (fullscreen: the display mode;
// capture: the frame). Either pointer may be NULL; (0, 0) before a successful screen_open.
void screen_client_size(int32_t *width, int32_t *height);

// Called before screen_open with 1: Escape is an ordinary key, and closing the window (its close
// button, Alt+F4, the window menu's Close, a quit signal on Linux) no longer ends the process
// inside screen_flip; screen_close_requested says it was asked for, and the program then calls
// screen_close and returns from main. The capture presenter then asks for the close after its
// last frame, instead of ending the process. 0 (the default) keeps the ending inside screen_flip.
// Any value other than 0 counts as 1; a call after screen_open is ignored.
void screen_set_close_reported(int32_t reported);
// 1 once a close has been asked for with the close reported (it stays 1); always 0 otherwise.
int32_t screen_close_requested(void);

// Called before screen_open with 0: the right button is the program's alone, and so are Alt and
// F10 pressed on their own. By default (1) the right button's release also opens the window menu
// where the desktop gives the window no menu of its own (the Linux stand-in's windows, the page;
// on Windows it never does), and on Windows Alt or F10 alone puts the window into its menu mode,
// which takes the next key. Alt+Space opens the window menu either way. A call after screen_open
// is ignored.
void screen_set_menu_button(int32_t opens_menu);

#ifdef __cplusplus
}
#endif
