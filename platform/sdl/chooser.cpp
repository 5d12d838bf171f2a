// The window menu's stand-in: a small chooser of our own drawing, listing the entries appended to
// the system menu. It opens over the part of the window that is on the screen, takes the keyboard
// and the mouse until an entry is picked or the choice is abandoned, and leaves no key of its own
// behind for the program.

#include "draw/text.h"
#include "platform/posix/signals.h"
#include "platform/sdl/backend.h"

namespace sdl_backend {
namespace {

constexpr int kDot = 2;  // screen pixels per dot of the font
// The height of a capital: the cell's rows 1 to 7, those above and below reaching into the pads.
constexpr int kTextHeight = 7 * kDot;
constexpr int kPadX = 16, kPadY = 8;  // around each entry's text
constexpr int kEntryHeight = kTextHeight + 2 * kPadY;
constexpr int kBorder = 1;
constexpr Uint32 kPollMs = 10;  // the wait between two looks at the events while nothing happens

// Dark on light, and light on dark for the entry about to be picked: readable at any depth,
// 5-6-5 and 5-5-5 included, since each colour keeps its contrast when its low bits go.
struct Colour {
  Uint8 r, g, b;
};
constexpr Colour kBackground{0xF0, 0xF0, 0xF0}, kText{0x00, 0x00, 0x00};
constexpr Colour kChosen{0x20, 0x40, 0x80}, kChosenText{0xFF, 0xFF, 0xFF};
constexpr Colour kFrame{0x40, 0x40, 0x40};

struct Chooser {
  SDL_Window *window;
  const Window *owner;
  int width, height;
  int32_t highlighted;
  // Wayland lets no program place a window of its own: there the chooser is drawn inside the
  // owner's window, at this offset, over the picture.
  bool inside;
  SDL_Point origin;
};

Uint32 mapped(const SDL_Surface *surface, Colour colour) {
  return SDL_MapRGB(surface->format, colour.r, colour.g, colour.b);
}

// The text is drawn into pixels of its own, one per dot, and each dot is put on the surface as a
// square: the surface may have any depth, 5-6-5 and 5-5-5 included. The text's top is that of a
// capital, as the entry's layout has it.
void draw_label(SDL_Surface *surface, int x, int y, const char *text, Uint32 colour) {
  constexpr int kWidth = static_cast<int>(sizeof stand_in::MenuEntry::text) * TEXT_CELL_WIDTH;
  static uint32_t dots[kWidth * TEXT_CELL_HEIGHT];
  const PixelView view{dots, kWidth, TEXT_CELL_HEIGHT, kWidth};
  buffer_clear(view);
  draw_text(view, 0, 0, text, 1);
  for (int row = 0; row < TEXT_CELL_HEIGHT; ++row) {
    for (int column = 0; column < kWidth; ++column) {
      if (dots[row * kWidth + column] == 0) continue;
      const SDL_Rect dot{x + column * kDot, y + (row - 1) * kDot, kDot, kDot};
      SDL_FillRect(surface, &dot, colour);
    }
  }
}

void draw(const Chooser &chooser) {
  SDL_Surface *surface = SDL_GetWindowSurface(chooser.window);
  if (surface == nullptr) return;
  const int x = chooser.origin.x, y = chooser.origin.y;
  const SDL_Rect whole{x, y, chooser.width, chooser.height};
  SDL_FillRect(surface, &whole, mapped(surface, kFrame));
  const SDL_Rect inside{x + kBorder, y + kBorder, chooser.width - 2 * kBorder,
                        chooser.height - 2 * kBorder};
  SDL_FillRect(surface, &inside, mapped(surface, kBackground));
  for (int32_t i = 0; i < chooser.owner->menu_count; ++i) {
    const int top = y + kBorder + i * kEntryHeight;
    const bool chosen = i == chooser.highlighted;
    if (chosen) {
      const SDL_Rect band{x + kBorder, top, chooser.width - 2 * kBorder, kEntryHeight};
      SDL_FillRect(surface, &band, mapped(surface, kChosen));
    }
    draw_label(surface, x + kBorder + kPadX, top + kPadY, chooser.owner->menu[i].text,
               mapped(surface, chosen ? kChosenText : kText));
  }
  SDL_UpdateWindowSurface(chooser.window);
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

// The entry under a point of the chooser's window; -1 for none.
int32_t entry_at(const Chooser &chooser, int x, int y) {
  x -= chooser.origin.x;
  y -= chooser.origin.y;
  const int32_t index = (y - kBorder) / kEntryHeight;
  return x >= 0 && x < chooser.width && y >= kBorder && index < chooser.owner->menu_count ? index
                                                                                          : -1;
}

}  // namespace

UINT_PTR choose_menu_entry(const Window *owner, void (*pass_on)(const SDL_Event &event)) {
  if (owner == nullptr || owner->menu_count == 0) return 0;
  Chooser chooser{nullptr, owner, 0, 0, 0, drawn_inside_windows(), {0, 0}};
  int longest = 0;
  for (int32_t i = 0; i < owner->menu_count; ++i) {
    const int width = text_width(owner->menu[i].text);
    if (width > longest) longest = width;
  }
  // The blank column after the last character is left out.
  chooser.width = 2 * kBorder + 2 * kPadX + (longest - 1) * kDot;
  chooser.height = 2 * kBorder + owner->menu_count * kEntryHeight;
  if (chooser.inside) {
    chooser.window = native_window(*owner);
    chooser.origin = centred_inside(chooser.window, chooser.width, chooser.height);
  } else {
    const SDL_Point at = placement(native_window(*owner), chooser.width, chooser.height);
    // A pop-up menu: placed where asked, above everything, no frame and no taskbar entry. One
    // window serves every opening, hidden in between: SDL leaves something of each window it
    // makes and destroys in the X server for as long as the program runs.
    static SDL_Window *window = nullptr;
    if (window == nullptr) {
      window =
          SDL_CreateWindow(kChooserTitle, at.x, at.y, chooser.width, chooser.height,
                           SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP |
                               SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_POPUP_MENU);
      if (window == nullptr) return 0;
    } else {
      SDL_SetWindowSize(window, chooser.width, chooser.height);
      SDL_SetWindowPosition(window, at.x, at.y);
    }
    chooser.window = window;
    SDL_ShowWindow(window);
  }
  const Uint32 chooser_id = SDL_GetWindowID(chooser.window);
  // Nothing is asked of the focus: a pop-up menu is mapped on top, and the keys come to the loop
  // below from whichever of our windows has them.
  draw(chooser);

  // Every key and click while it is open is the chooser's; what else happens goes on to the
  // program as usual.
  UINT_PTR picked = 0;
  bool open = true;
  SDL_Point pointer{0, 0};
  SDL_GetGlobalMouseState(&pointer.x, &pointer.y);
  bool pointer_moved = false;
  while (open) {
    if (posix_quit_waiting()) break;
    SDL_Event event;
    // Polled, not waited for: SDL wakes a wait by sending an event to the window it waited
    // with, which would be this chooser long after it is gone, and that X error would end the
    // program.
    if (SDL_PollEvent(&event) == 0) {
      SDL_Delay(kPollMs);
      continue;
    }
    const int32_t count = owner->menu_count;
    switch (event.type) {
      case SDL_KEYDOWN:
        switch (event.key.keysym.sym) {
          case SDLK_UP:
          case SDLK_LEFT:
            chooser.highlighted = (chooser.highlighted + count - 1) % count;
            break;
          case SDLK_DOWN:
          case SDLK_RIGHT:
          case SDLK_TAB:
            chooser.highlighted = (chooser.highlighted + 1) % count;
            break;
          case SDLK_HOME:
            chooser.highlighted = 0;
            break;
          case SDLK_END:
            chooser.highlighted = count - 1;
            break;
          case SDLK_RETURN:
          case SDLK_KP_ENTER:
          case SDLK_SPACE:
            picked = owner->menu[chooser.highlighted].id;
            open = false;
            break;
          case SDLK_ESCAPE:
            open = false;
            break;
          default:
            break;
        }
        draw(chooser);
        break;
      case SDL_KEYUP:
      case SDL_TEXTEDITING:
      case SDL_TEXTINPUT:
      case SDL_MOUSEWHEEL:
        break;
      case SDL_MOUSEMOTION:
        // Only a pointer that moves picks the entry under it: one that stood where the chooser
        // opened must not take the choice from the keyboard.
        if (!pointer_moved) {
          SDL_Point now{0, 0};
          SDL_GetGlobalMouseState(&now.x, &now.y);
          pointer_moved = now.x != pointer.x || now.y != pointer.y;
        }
        if (pointer_moved && event.motion.windowID == chooser_id) {
          const int32_t under = entry_at(chooser, event.motion.x, event.motion.y);
          if (under >= 0 && under != chooser.highlighted) {
            chooser.highlighted = under;
            draw(chooser);
          }
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
        // A click anywhere but on the chooser abandons it, as a click beside a menu does.
        if (event.button.windowID != chooser_id ||
            (chooser.inside && entry_at(chooser, event.button.x, event.button.y) < 0)) {
          open = false;
        }
        break;
      case SDL_MOUSEBUTTONUP:
        if (event.button.windowID == chooser_id && event.button.button == SDL_BUTTON_LEFT) {
          const int32_t under = entry_at(chooser, event.button.x, event.button.y);
          if (under >= 0) {
            picked = owner->menu[under].id;
            open = false;
          }
        }
        break;
      case SDL_WINDOWEVENT:
        if (event.window.windowID == chooser_id && !chooser.inside) {
          if (event.window.event == SDL_WINDOWEVENT_EXPOSED) draw(chooser);
          break;
        }
        pass_on(event);
        if (chooser.inside && event.window.event == SDL_WINDOWEVENT_EXPOSED) draw(chooser);
        // The program's window closing, or the whole program asked to end, ends the choice.
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
        break;
      case SDL_QUIT:
        pass_on(event);
        open = false;
        break;
      default:
        pass_on(event);
        break;
    }
  }
  if (chooser.inside) {
    stand_in::invalidate(*stand_in::window_with_native(chooser.window));
  } else {
    SDL_HideWindow(chooser.window);
    // The keyboard goes back to the window the chooser was opened for: without a window
    // manager nobody else would give it back, and X would leave the focus nowhere.
    SDL_SetWindowInputFocus(native_window(*owner));
  }
  // The keys still on their way (the release of the one that picked, say) are the chooser's too.
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_KEYDOWN, SDL_KEYMAPCHANGED - 1);
  return picked;
}

}  // namespace sdl_backend
