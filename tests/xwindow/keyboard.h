#pragma once

// Every key of a 105-key keyboard with the US layout, as xdotool names it, and the virtual key
// Windows gives it; Escape, which ends the input probe, comes last.

#include <X11/extensions/XTest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/xwindow/xsession.h"

struct KeyboardKey {
  const char *keysym;  // nullptr: the key has none of its own, and is sent by its X key code
  int virtual_key;
};

// The ISO key right of the left Shift: its keysyms (< and >) are also Shift with comma and
// period, which is what xdotool would send for them.
constexpr unsigned kIsoKeyCode = 94;

// Row by row; the keypad's digits by what they are with Num Lock off (Num Lock starts off on
// Xvfb), which is the same key.
inline const KeyboardKey kKeyboard[] = {
    {"F1", 0x70},
    {"F2", 0x71},
    {"F3", 0x72},
    {"F4", 0x73},
    {"F5", 0x74},
    {"F6", 0x75},
    {"F7", 0x76},
    {"F8", 0x77},
    {"F9", 0x78},
    {"F10", 0x79},
    {"F11", 0x7A},
    {"F12", 0x7B},
    {"Print", 0x2C},
    {"Scroll_Lock", 0x91},
    {"Pause", 0x13},
    {"grave", 0xC0},
    {"1", '1'},
    {"2", '2'},
    {"3", '3'},
    {"4", '4'},
    {"5", '5'},
    {"6", '6'},
    {"7", '7'},
    {"8", '8'},
    {"9", '9'},
    {"0", '0'},
    {"minus", 0xBD},
    {"equal", 0xBB},
    {"BackSpace", 0x08},
    {"Tab", 0x09},
    {"q", 'Q'},
    {"w", 'W'},
    {"e", 'E'},
    {"r", 'R'},
    {"t", 'T'},
    {"y", 'Y'},
    {"u", 'U'},
    {"i", 'I'},
    {"o", 'O'},
    {"p", 'P'},
    {"bracketleft", 0xDB},
    {"bracketright", 0xDD},
    {"Caps_Lock", 0x14},
    {"a", 'A'},
    {"s", 'S'},
    {"d", 'D'},
    {"f", 'F'},
    {"g", 'G'},
    {"h", 'H'},
    {"j", 'J'},
    {"k", 'K'},
    {"l", 'L'},
    {"semicolon", 0xBA},
    {"apostrophe", 0xDE},
    {"backslash", 0xDC},
    {"Return", 0x0D},
    {"Shift_L", 0x10},
    {nullptr, 0xE2},
    {"z", 'Z'},
    {"x", 'X'},
    {"c", 'C'},
    {"v", 'V'},
    {"b", 'B'},
    {"n", 'N'},
    {"m", 'M'},
    {"comma", 0xBC},
    {"period", 0xBE},
    {"slash", 0xBF},
    {"Shift_R", 0x10},
    {"Control_L", 0x11},
    {"Super_L", 0x5B},
    {"Alt_L", 0x12},
    {"space", 0x20},
    {"Alt_R", 0x12},
    {"Super_R", 0x5C},
    {"Menu", 0x5D},
    {"Control_R", 0x11},
    {"Insert", 0x2D},
    {"Home", 0x24},
    {"Prior", 0x21},
    {"Delete", 0x2E},
    {"End", 0x23},
    {"Next", 0x22},
    {"Left", 0x25},
    {"Up", 0x26},
    {"Right", 0x27},
    {"Down", 0x28},
    {"Num_Lock", 0x90},
    {"KP_Divide", 0x6F},
    {"KP_Multiply", 0x6A},
    {"KP_Subtract", 0x6D},
    {"KP_Home", 0x67},
    {"KP_Up", 0x68},
    {"KP_Prior", 0x69},
    {"KP_Add", 0x6B},
    {"KP_Left", 0x64},
    {"KP_Begin", 0x65},
    {"KP_Right", 0x66},
    {"KP_End", 0x61},
    {"KP_Down", 0x62},
    {"KP_Next", 0x63},
    {"KP_Enter", 0x0D},
    {"KP_Insert", 0x60},
    {"KP_Delete", 0x6E},
    {"Escape", 0x1B},
};
static_assert(sizeof kKeyboard / sizeof kKeyboard[0] == 105);

// Presses and releases every key in turn, the last Escape: Caps Lock and Num Lock again before
// it, so that the desktop is left as it was, and F1 to undo F2's zoom in the probe.
inline bool type_keyboard(const XSession &session) {
  std::vector<std::string> strokes{"xdotool", "key"};
  for (const KeyboardKey &k : kKeyboard) {
    if (k.keysym != nullptr && k.virtual_key != 0x1B) strokes.emplace_back(k.keysym);
  }
  if (run(strokes, session.display) != 0) return false;
  XTestFakeKeyEvent(session.connection, kIsoKeyCode, True, 0);
  XTestFakeKeyEvent(session.connection, kIsoKeyCode, False, 0);
  XSync(session.connection, False);
  return run({"xdotool", "key", "Caps_Lock", "Num_Lock", "F1", "Escape"}, session.display) == 0;
}

// What the probe says of those keys: each down and up, once whatever the repeats.
inline std::set<std::string> keyboard_lines() {
  std::set<std::string> lines;
  for (const KeyboardKey &k : kKeyboard) {
    lines.insert("down " + std::to_string(k.virtual_key));
    if (k.virtual_key != 0x1B) lines.insert("up " + std::to_string(k.virtual_key));
  }
  return lines;
}

// What the probe printed of those keys, against keyboard_lines(): "" when they are the same,
// else the lines missing and the lines it should not have printed.
inline std::string keyboard_difference(const std::vector<std::string> &printed) {
  std::set<std::string> got;
  for (const std::string &line : printed) {
    if (line.rfind("down ", 0) == 0 || line.rfind("up ", 0) == 0) got.insert(line);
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
