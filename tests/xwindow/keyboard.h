#pragma once

// Every key of a 105-key keyboard with the US layout, as xdotool names it, and the virtual key
// Windows gives it; Escape, which ends the key tester (examples/keys.c), comes last.

#include <X11/extensions/XTest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/xwindow/reference.h"
#include "tests/xwindow/xsession.h"

// Sent by xdotool by its keysym, or where xdotool would not send the key alone, by its X key
// code through XTest: the ISO key right of the left Shift, whose keysyms (< and >) are also
// Shift with comma and period, and the right-hand modifiers, which xdotool sends with their
// left-hand twins.
struct KeyboardKey {
  const char *keysym;
  unsigned key_code;  // 0: by keysym
  int virtual_key;
};

// Row by row; the keypad's digits by what they are with Num Lock off (Num Lock starts off on
// Xvfb), which is the same key.
inline const KeyboardKey kKeyboard[] = {
    {"F1", 0, 0x70},
    {"F2", 0, 0x71},
    {"F3", 0, 0x72},
    {"F4", 0, 0x73},
    {"F5", 0, 0x74},
    {"F6", 0, 0x75},
    {"F7", 0, 0x76},
    {"F8", 0, 0x77},
    {"F9", 0, 0x78},
    {"F10", 0, 0x79},
    {"F11", 0, 0x7A},
    {"F12", 0, 0x7B},
    {"Print", 0, 0x2C},
    {"Scroll_Lock", 0, 0x91},
    {"Pause", 0, 0x13},
    {"grave", 0, 0xC0},
    {"1", 0, '1'},
    {"2", 0, '2'},
    {"3", 0, '3'},
    {"4", 0, '4'},
    {"5", 0, '5'},
    {"6", 0, '6'},
    {"7", 0, '7'},
    {"8", 0, '8'},
    {"9", 0, '9'},
    {"0", 0, '0'},
    {"minus", 0, 0xBD},
    {"equal", 0, 0xBB},
    {"BackSpace", 0, 0x08},
    {"Tab", 0, 0x09},
    {"q", 0, 'Q'},
    {"w", 0, 'W'},
    {"e", 0, 'E'},
    {"r", 0, 'R'},
    {"t", 0, 'T'},
    {"y", 0, 'Y'},
    {"u", 0, 'U'},
    {"i", 0, 'I'},
    {"o", 0, 'O'},
    {"p", 0, 'P'},
    {"bracketleft", 0, 0xDB},
    {"bracketright", 0, 0xDD},
    {"Caps_Lock", 0, 0x14},
    {"a", 0, 'A'},
    {"s", 0, 'S'},
    {"d", 0, 'D'},
    {"f", 0, 'F'},
    {"g", 0, 'G'},
    {"h", 0, 'H'},
    {"j", 0, 'J'},
    {"k", 0, 'K'},
    {"l", 0, 'L'},
    {"semicolon", 0, 0xBA},
    {"apostrophe", 0, 0xDE},
    {"backslash", 0, 0xDC},
    {"Return", 0, 0x0D},
    {"Shift_L", 0, 0x10},
    {"less", 94, 0xE2},
    {"z", 0, 'Z'},
    {"x", 0, 'X'},
    {"c", 0, 'C'},
    {"v", 0, 'V'},
    {"b", 0, 'B'},
    {"n", 0, 'N'},
    {"m", 0, 'M'},
    {"comma", 0, 0xBC},
    {"period", 0, 0xBE},
    {"slash", 0, 0xBF},
    {"Shift_R", 62, 0x10},
    {"Control_L", 0, 0x11},
    {"Super_L", 0, 0x5B},
    {"Alt_L", 0, 0x12},
    {"space", 0, 0x20},
    {"Alt_R", 108, 0x12},
    {"Super_R", 134, 0x5C},
    {"Menu", 0, 0x5D},
    {"Control_R", 105, 0x11},
    {"Insert", 0, 0x2D},
    {"Home", 0, 0x24},
    {"Prior", 0, 0x21},
    {"Delete", 0, 0x2E},
    {"End", 0, 0x23},
    {"Next", 0, 0x22},
    {"Left", 0, 0x25},
    {"Up", 0, 0x26},
    {"Right", 0, 0x27},
    {"Down", 0, 0x28},
    {"Num_Lock", 0, 0x90},
    {"KP_Divide", 0, 0x6F},
    {"KP_Multiply", 0, 0x6A},
    {"KP_Subtract", 0, 0x6D},
    {"KP_Home", 0, 0x67},
    {"KP_Up", 0, 0x68},
    {"KP_Prior", 0, 0x69},
    {"KP_Add", 0, 0x6B},
    {"KP_Left", 0, 0x64},
    {"KP_Begin", 0, 0x65},
    {"KP_Right", 0, 0x66},
    {"KP_End", 0, 0x61},
    {"KP_Down", 0, 0x62},
    {"KP_Next", 0, 0x63},
    {"KP_Enter", 0, 0x0D},
    {"KP_Insert", 0, 0x60},
    {"KP_Delete", 0, 0x6E},
    {"Escape", 0, 0x1B},
};
static_assert(sizeof kKeyboard / sizeof kKeyboard[0] == 105);

// Presses and releases every key in turn, the last Escape: Caps Lock and Num Lock again before
// it, so that the desktop is left as it was.
inline bool type_keyboard(const XSession &session) {
  std::vector<std::string> strokes{"xdotool", "key"};
  for (const KeyboardKey &k : kKeyboard) {
    if (k.key_code == 0 && k.virtual_key != 0x1B) strokes.emplace_back(k.keysym);
  }
  if (run(strokes, session.display) != 0) return false;
  for (const KeyboardKey &k : kKeyboard) {
    if (k.key_code == 0) continue;
    XTestFakeKeyEvent(session.connection, k.key_code, True, 0);
    XTestFakeKeyEvent(session.connection, k.key_code, False, 0);
    XSync(session.connection, False);
  }
  return run({"xdotool", "key", "Caps_Lock", "Num_Lock", "Escape"}, session.display) == 0;
}

// What the tester prints of those keys: each down and up, once whatever the repeats.
inline std::set<std::string> keyboard_lines() {
  std::set<std::string> lines;
  for (const KeyboardKey &k : kKeyboard) {
    lines.insert("down " + std::to_string(k.virtual_key));
    if (k.virtual_key != 0x1B) lines.insert("up " + std::to_string(k.virtual_key));
  }
  return lines;
}

// What the tester printed of those keys, against keyboard_lines(): "" when they are the same,
// else the lines missing and the lines it should not have printed (a repeat among them: no key
// is held long enough to repeat).
inline std::string keyboard_difference(const std::vector<std::string> &printed) {
  std::set<std::string> got;
  for (const std::string &line : printed) {
    if (line == "up 27") continue;  // Escape's release may come within the last frame
    if (line.rfind("down ", 0) == 0 || line.rfind("up ", 0) == 0 || line.rfind("repeat ", 0) == 0) {
      got.insert(line);
    }
  }
  const std::set<std::string> expected = keyboard_lines();
  std::string difference;
  for (const std::string &line : expected) {
    if (got.count(line) == 0) difference += "missing \"" + line + "\"; ";
  }
  for (const std::string &line : got) {
    if (expected.count(line) == 0) difference += "extra \"" + line + "\"; ";
  }
  return difference;
}

// The keys whose cell in the tester's screenshot shows neither the green of a key that came nor
// the yellow or orange of one held (Escape, the last, may be): its table has a 40 x 20 cell for
// each virtual key, 16 a row from y = 40; "" when every key came.
inline std::string keyboard_unseen(const Frame &shot) {
  std::string unseen;
  for (const KeyboardKey &k : kKeyboard) {
    const int x = k.virtual_key % 16 * 40, y = 40 + k.virtual_key / 16 * 20;
    bool seen = false;
    for (int v = y; v < y + 20 && !seen; ++v) {
      for (int u = x; u < x + 40 && !seen; ++u) {
        const uint32_t pixel = shot[static_cast<size_t>(v * 640 + u)];
        seen = pixel == 0x60E060 || pixel == 0xE0C040 || pixel == 0xFF8020;
      }
    }
    if (!seen) unseen += std::string(k.keysym) + " ";
  }
  return unseen;
}
