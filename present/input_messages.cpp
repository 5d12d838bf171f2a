// The window messages that carry input, as both DirectDraw presenters' window procedures see
// them, turned into the input state.

#include "present/input.h"
#include "present/input_state.h"

#if defined(_WIN32)
// The names of present/input.h are the system's own codes.
static_assert(SCREEN_KEY_PAUSE == VK_PAUSE && SCREEN_KEY_CAPS_LOCK == VK_CAPITAL &&
              SCREEN_KEY_PRINT_SCREEN == VK_SNAPSHOT && SCREEN_KEY_LEFT_WINDOWS == VK_LWIN &&
              SCREEN_KEY_RIGHT_WINDOWS == VK_RWIN && SCREEN_KEY_MENU == VK_APPS &&
              SCREEN_KEY_NUMPAD_0 == VK_NUMPAD0 && SCREEN_KEY_NUMPAD_9 == VK_NUMPAD9 &&
              SCREEN_KEY_NUMPAD_MULTIPLY == VK_MULTIPLY && SCREEN_KEY_NUMPAD_ADD == VK_ADD &&
              SCREEN_KEY_NUMPAD_SEPARATOR == VK_SEPARATOR &&
              SCREEN_KEY_NUMPAD_SUBTRACT == VK_SUBTRACT &&
              SCREEN_KEY_NUMPAD_DECIMAL == VK_DECIMAL && SCREEN_KEY_NUMPAD_DIVIDE == VK_DIVIDE &&
              SCREEN_KEY_NUM_LOCK == VK_NUMLOCK && SCREEN_KEY_SCROLL_LOCK == VK_SCROLL);
static_assert(SCREEN_KEY_OEM_1 == VK_OEM_1 && SCREEN_KEY_OEM_PLUS == VK_OEM_PLUS &&
              SCREEN_KEY_OEM_COMMA == VK_OEM_COMMA && SCREEN_KEY_OEM_MINUS == VK_OEM_MINUS &&
              SCREEN_KEY_OEM_PERIOD == VK_OEM_PERIOD && SCREEN_KEY_OEM_2 == VK_OEM_2 &&
              SCREEN_KEY_OEM_3 == VK_OEM_3 && SCREEN_KEY_OEM_4 == VK_OEM_4 &&
              SCREEN_KEY_OEM_5 == VK_OEM_5 && SCREEN_KEY_OEM_6 == VK_OEM_6 &&
              SCREEN_KEY_OEM_7 == VK_OEM_7 && SCREEN_KEY_OEM_8 == VK_OEM_8 &&
              SCREEN_KEY_OEM_102 == VK_OEM_102);
#endif

namespace {

// The signed 16-bit halves of a mouse message's lParam.
int32_t low_word(LPARAM value) {
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uintptr_t>(value) & 0xFFFF));
}

int32_t high_word(LPARAM value) {
  return static_cast<int16_t>(
      static_cast<uint16_t>((static_cast<uintptr_t>(value) >> 16) & 0xFFFF));
}

void pointer(HWND window, LPARAM lparam, bool stretched) {
  if (stretched) {
    RECT client{0, 0, 0, 0};
    if (GetClientRect(window, &client)) input_set_client(client.right, client.bottom);
  }
  input_pointer(low_word(lparam), high_word(lparam));
}

// A character as WM_CHAR brings it. The stand-in's windows get UTF-16; Windows gives an ANSI
// window its code page's byte.
uint32_t character(WPARAM wparam) {
#if defined(_WIN32)
  const char byte = static_cast<char>(wparam & 0xFF);
  wchar_t wide = 0;
  if ((wparam & 0xFF) >= 0x80 && MultiByteToWideChar(CP_ACP, 0, &byte, 1, &wide, 1) == 1) {
    return static_cast<uint32_t>(wide);
  }
  return static_cast<uint32_t>(wparam & 0xFF);
#else
  return static_cast<uint32_t>(wparam & 0xFFFF);
#endif
}

constexpr LPARAM kWasDown = LPARAM{1} << 30;
constexpr int32_t kPrintScreen = 0x2C;

// The key a key message is for. Windows gives the keypad's keys, with Num Lock off, the codes of
// the navigation keys they double as, told apart from those only by the extended flag: they
// are the keypad's here whatever Num Lock says, as on the other presenters.
int32_t key_of(WPARAM wparam, LPARAM lparam) {
  const auto key = static_cast<int32_t>(wparam & 0xFF);
#if defined(_WIN32)
  constexpr LPARAM kExtended = LPARAM{1} << 24;
  if ((lparam & kExtended) == 0) {
    struct KeypadKey {
      int32_t navigation, keypad;
    };
    static constexpr KeypadKey kKeypad[] = {
        {VK_INSERT, VK_NUMPAD0}, {VK_END, VK_NUMPAD1},    {VK_DOWN, VK_NUMPAD2},
        {VK_NEXT, VK_NUMPAD3},   {VK_LEFT, VK_NUMPAD4},   {VK_CLEAR, VK_NUMPAD5},
        {VK_RIGHT, VK_NUMPAD6},  {VK_HOME, VK_NUMPAD7},   {VK_UP, VK_NUMPAD8},
        {VK_PRIOR, VK_NUMPAD9},  {VK_DELETE, VK_DECIMAL},
    };
    for (const KeypadKey &k : kKeypad) {
      if (k.navigation == key) return k.keypad;
    }
  }
#else
  (void)lparam;
#endif
  return key;
}

}  // namespace

void input_observe(HWND window, UINT message, WPARAM wparam, LPARAM lparam, bool stretched) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      input_key(key_of(wparam, lparam), true, (lparam & kWasDown) != 0);
      break;
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      const int32_t key = key_of(wparam, lparam);
      // Windows keeps Print Screen's press to itself: its release alone comes, and is both.
      if (key == kPrintScreen && screen_key_held(key) == 0) input_key(key, true, false);
      input_key(key, false, false);
      break;
    }
    case WM_CHAR:
      input_char(character(wparam));
      break;
    case WM_MOUSEMOVE:
      pointer(window, lparam, stretched);
      // A button let go outside the window comes back as a move without it.
      input_button(0, (wparam & MK_LBUTTON) != 0);
      input_button(1, (wparam & MK_RBUTTON) != 0);
      input_button(2, (wparam & MK_MBUTTON) != 0);
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP: {
      pointer(window, lparam, stretched);
      const bool down =
          message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN;
      const int32_t button = message <= WM_LBUTTONUP ? 0 : message <= WM_RBUTTONUP ? 1 : 2;
      input_button(button, down);
      break;
    }
    case WM_MOUSEWHEEL:
      input_wheel(high_word(static_cast<LPARAM>(wparam)));
      break;
    case WM_ACTIVATEAPP:
      input_active(wparam != 0);
      break;
    default:
      break;
  }
}
