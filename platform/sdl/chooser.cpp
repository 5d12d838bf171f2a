// The window menu's chooser as SDL shows it: the core's box of pixels in a pop-up of our own
// over the part of the window that is on the screen, or inside the window where the display lets
// no program place a window (Wayland). While it is open its events are the keys, the pointer and
// the clicks; every other event goes on to the program, and no key of the chooser's is left
// behind for the program.

#include "draw/framebuffer.h"
#include "platform/posix/signals.h"
#include "platform/sdl/driver.h"

namespace sdl_driver {
namespace {

constexpr Uint32 kPollMs = 10;  // the wait between two looks at the events while nothing happens

struct Shown {
  bool open;
  const PixelView *box;
  // The window that shows the box: the pop-up, or the owner's own where the box is drawn inside
  // it, at this offset, over the picture.
  SDL_Window *window;
  bool inside;
  SDL_Point origin;
  // One pop-up serves every opening, hidden in between: SDL leaves something of each window it
  // makes and destroys in the X server for as long as the program runs.
  SDL_Window *popup;
  // Only a pointer that moves picks the entry under it: one that stood where the chooser opened
  // must not take the choice from the keyboard.
  SDL_Point pointer;
  bool pointer_moved;
};

Shown shown;

void paint() {
  SDL_Surface *surface = SDL_GetWindowSurface(shown.window);
  if (surface == nullptr) return;
  const PixelView &box = *shown.box;
  SDL_Surface *pixels = SDL_CreateRGBSurfaceWithFormatFrom(box.pixels, box.width, box.height, 32,
                                                           box.pitch * 4, SDL_PIXELFORMAT_RGB888);
  if (pixels == nullptr) return;
  SDL_Rect at{shown.origin.x, shown.origin.y, box.width, box.height};
  SDL_BlitSurface(pixels, nullptr, surface, &at);
  SDL_FreeSurface(pixels);
  SDL_UpdateWindowSurface(shown.window);
}

// Centred over the part of the window that is on the screen, or over the screen when none of
// it is; kept wholly on the screen either way.
SDL_Point placement(SDL_Window *owner, int width, int height) {
  int display = SDL_GetWindowDisplayIndex(owner);
  if (display < 0) display = 0;
  SDL_Rect screen{0, 0, 0, 0};
  SDL_GetDisplayBounds(display, &screen);
  SDL_Rect window{0, 0, 0, 0};
  SDL_GetWindowPosition(owner, &window.x, &window.y);
  SDL_GetWindowSize(owner, &window.w, &window.h);
  SDL_Rect visible{0, 0, 0, 0};
  const SDL_Rect &around = SDL_IntersectRect(&window, &screen, &visible) ? visible : screen;
  SDL_Point at{around.x + (around.w - width) / 2, around.y + (around.h - height) / 2};
  if (at.x + width > screen.x + screen.w) at.x = screen.x + screen.w - width;
  if (at.y + height > screen.y + screen.h) at.y = screen.y + screen.h - height;
  if (at.x < screen.x) at.x = screen.x;
  if (at.y < screen.y) at.y = screen.y;
  return at;
}

bool open_over(Window &owner, const PixelView &box) {
  shown.inside = drawn_inside_windows();
  if (shown.inside) {
    shown.window = native_window(owner);
    shown.origin = centred_inside(shown.window, box.width, box.height);
  } else {
    const SDL_Point at = placement(native_window(owner), box.width, box.height);
    // A pop-up menu: placed where asked, above everything, no frame and no taskbar entry.
    if (shown.popup == nullptr) {
      shown.popup =
          SDL_CreateWindow(kChooserTitle, at.x, at.y, box.width, box.height,
                           SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP |
                               SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_POPUP_MENU);
      if (shown.popup == nullptr) return false;
    } else {
      SDL_SetWindowSize(shown.popup, box.width, box.height);
      SDL_SetWindowPosition(shown.popup, at.x, at.y);
    }
    shown.window = shown.popup;
    shown.origin = SDL_Point{0, 0};
    // Nothing is asked of the focus: a pop-up menu is mapped on top, and the keys come to the
    // chooser from whichever of our windows has them.
    SDL_ShowWindow(shown.popup);
  }
  SDL_GetGlobalMouseState(&shown.pointer.x, &shown.pointer.y);
  shown.pointer_moved = false;
  shown.open = true;
  return true;
}

void close_over(Window &owner) {
  shown.open = false;
  if (shown.inside) {
    stand_in::invalidate(owner);
  } else {
    SDL_HideWindow(shown.popup);
    // The keyboard goes back to the window the chooser was opened for: without a window
    // manager nobody else would give it back, and X would leave the focus nowhere.
    SDL_SetWindowInputFocus(native_window(owner));
  }
  // The keys still on their way (the release of the one that picked, say) are the chooser's too.
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_KEYDOWN, SDL_KEYMAPCHANGED - 1);
}

// A position in the box's own pixels.
void at(stand_in::ChooserEvent &event, stand_in::ChooserEvent::Kind kind, int x, int y) {
  event.kind = kind;
  event.x = x - shown.origin.x;
  event.y = y - shown.origin.y;
}

}  // namespace

bool chooser_show(Window &owner, const PixelView *box) {
  if (box == nullptr) {
    if (shown.open) close_over(owner);
    let_go_keys(owner);
    return true;
  }
  if (!shown.open && !open_over(owner, *box)) return false;
  shown.box = box;
  paint();
  return true;
}

void chooser_event(Window &, stand_in::ChooserEvent &event) {
  using Event = stand_in::ChooserEvent;
  event.kind = Event::kNothing;
  if (posix_quit_waiting()) {
    event.kind = Event::kEnd;
    return;
  }
  SDL_Event e;
  // Polled, not waited for: SDL wakes a wait by sending an event to the window it waited with,
  // which would be this chooser long after it is gone, and that X error would end the program.
  if (SDL_PollEvent(&e) == 0) {
    SDL_Delay(kPollMs);
    return;
  }
  const Uint32 id = SDL_GetWindowID(shown.window);
  switch (e.type) {
    case SDL_KEYDOWN:
      event.kind = Event::kKey;
      event.key = key_of(e.key.keysym);
      break;
    case SDL_KEYUP:
    case SDL_TEXTEDITING:
    case SDL_TEXTINPUT:
    case SDL_MOUSEWHEEL:
      break;
    case SDL_MOUSEMOTION:
      if (!shown.pointer_moved) {
        SDL_Point now{0, 0};
        SDL_GetGlobalMouseState(&now.x, &now.y);
        shown.pointer_moved = now.x != shown.pointer.x || now.y != shown.pointer.y;
      }
      if (shown.pointer_moved && e.motion.windowID == id) {
        at(event, Event::kMove, e.motion.x, e.motion.y);
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
      // A click on another window is beside the chooser.
      if (e.button.windowID == id) {
        at(event, Event::kPress, e.button.x, e.button.y);
      } else {
        event.kind = Event::kEnd;
      }
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.windowID == id && e.button.button == SDL_BUTTON_LEFT) {
        at(event, Event::kRelease, e.button.x, e.button.y);
      }
      break;
    case SDL_WINDOWEVENT:
      if (e.window.windowID == id && !shown.inside) {
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED) paint();
        break;
      }
      pass_on(e);
      if (shown.inside && e.window.event == SDL_WINDOWEVENT_EXPOSED) paint();
      // The program's window closing, or the whole program asked to end, ends the choice.
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) event.kind = Event::kEnd;
      break;
    case SDL_QUIT:
      pass_on(e);
      event.kind = Event::kEnd;
      break;
    default:
      pass_on(e);
      break;
  }
}

}  // namespace sdl_driver
