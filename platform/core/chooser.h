#pragma once

// The window menu's stand-in where the desktop has none of its own: a chooser listing the
// entries appended to the window's menu, drawn by the core into a box of pixels that the driver
// only shows (a pop-up where the display allows one, inside the window elsewhere). While it is
// open the core takes the driver's chooser events until an entry is picked or the choice is
// abandoned; a pick reaches the window as the system command of the entry's id.

#include <cstdint>

#include "platform/core/driver.h"

namespace stand_in {

// Offers the window's menu (Alt+Space, and the right button's WM_CONTEXTMENU that the window
// leaves to DefWindowProcA): the driver's window_menu where it has one, else the chooser where
// the driver shows one, else nothing.
void offer_window_menu(Window &window);

// The box's layout, in its own pixels: entry i covers the rows kChooserBorder + i *
// kChooserEntryHeight up to the next entry's, across the whole box.
inline constexpr int32_t kChooserBorder = 1, kChooserEntryHeight = 30;

}  // namespace stand_in
