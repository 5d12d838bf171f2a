#include "platform/core/chooser.h"

#include "draw/framebuffer.h"
#include "draw/span.h"
#include "draw/text.h"
#include "platform/core/core.h"

namespace stand_in {
namespace {

constexpr int32_t kDot = 2;  // box pixels per dot of the font
// The height of a capital: the cell's rows 1 to 7, those above and below reaching into the pads.
constexpr int32_t kTextHeight = 7 * kDot;
constexpr int32_t kPadX = 16, kPadY = 8;  // around each entry's text
static_assert(kChooserEntryHeight == kTextHeight + 2 * kPadY);

// Dark on light, and light on dark for the entry about to be picked: readable at any depth,
// 5-6-5 and 5-5-5 included, since each colour keeps its contrast when its low bits go.
constexpr uint32_t kBackground = 0xF0F0F0, kText = 0x000000;
constexpr uint32_t kChosen = 0x204080, kChosenText = 0xFFFFFF;
constexpr uint32_t kFrame = 0x404040;

// The widest label: every byte of an entry's text a character of its own.
constexpr int32_t kLabelWidth = static_cast<int32_t>(sizeof MenuEntry::text) * TEXT_CELL_WIDTH;
constexpr int32_t kMaxWidth = 2 * kChooserBorder + 2 * kPadX + (kLabelWidth - 1) * kDot;
constexpr int32_t kMaxHeight = 2 * kChooserBorder + kMaxMenuEntries * kChooserEntryHeight;

struct Chooser {
  uint32_t pixels[kMaxWidth * kMaxHeight];
  uint32_t dots[kLabelWidth * TEXT_CELL_HEIGHT];  // one label at one pixel a dot
  PixelView box;
  const Window *owner;
  int32_t highlighted;
};

Chooser chooser;

// The label is drawn one pixel a dot, and each dot put into the box as a square. The text's top
// is that of a capital, as the entry's layout has it.
void draw_label(int32_t x, int32_t y, const char *text, uint32_t colour) {
  const PixelView dots{chooser.dots, kLabelWidth, TEXT_CELL_HEIGHT, kLabelWidth};
  buffer_clear(dots);
  draw_text(dots, 0, 0, text, 1);
  for (int32_t row = 0; row < TEXT_CELL_HEIGHT; ++row) {
    for (int32_t column = 0; column < kLabelWidth; ++column) {
      if (chooser.dots[row * kLabelWidth + column] == 0) continue;
      const int32_t left = x + column * kDot, top = y + (row - 1) * kDot;
      fill_box(chooser.box, left, top, left + kDot - 1, top + kDot - 1, colour);
    }
  }
}

void draw() {
  const PixelView &box = chooser.box;
  const int32_t right = box.width - 1, inner_right = right - kChooserBorder;
  fill_box(box, 0, 0, right, box.height - 1, kFrame);
  fill_box(box, kChooserBorder, kChooserBorder, inner_right, box.height - 1 - kChooserBorder,
           kBackground);
  for (int32_t i = 0; i < chooser.owner->menu_count; ++i) {
    const int32_t top = kChooserBorder + i * kChooserEntryHeight;
    const bool chosen = i == chooser.highlighted;
    if (chosen)
      fill_box(box, kChooserBorder, top, inner_right, top + kChooserEntryHeight - 1, kChosen);
    draw_label(kChooserBorder + kPadX, top + kPadY, chooser.owner->menu[i].text,
               chosen ? kChosenText : kText);
  }
}

// The box's size for the owner's entries: the widest label without the blank column after its
// last character.
void lay_out(const Window &owner) {
  int32_t longest = 0;
  for (int32_t i = 0; i < owner.menu_count; ++i) {
    const int32_t width = text_width(owner.menu[i].text);
    if (width > longest) longest = width;
  }
  const int32_t width = 2 * kChooserBorder + 2 * kPadX + (longest - 1) * kDot;
  const int32_t height = 2 * kChooserBorder + owner.menu_count * kChooserEntryHeight;
  chooser.box = PixelView{chooser.pixels, width, height, width};
  chooser.owner = &owner;
  chooser.highlighted = 0;
}

// The entry under a point of the box; -1 for none.
int32_t entry_at(int32_t x, int32_t y) {
  if (x < 0 || x >= chooser.box.width || y < kChooserBorder) return -1;
  const int32_t index = (y - kChooserBorder) / kChooserEntryHeight;
  return index < chooser.owner->menu_count ? index : -1;
}

bool inside_box(int32_t x, int32_t y) {
  return x >= 0 && y >= 0 && x < chooser.box.width && y < chooser.box.height;
}

// A key while the chooser is open; false once it ends, with picked set for a pick.
bool take_key(WPARAM key, UINT_PTR &picked) {
  const int32_t count = chooser.owner->menu_count;
  int32_t &highlighted = chooser.highlighted;
  switch (key) {
    case VK_UP:
    case VK_LEFT:
      highlighted = (highlighted + count - 1) % count;
      return true;
    case VK_DOWN:
    case VK_RIGHT:
    case VK_TAB:
      highlighted = (highlighted + 1) % count;
      return true;
    case VK_HOME:
      highlighted = 0;
      return true;
    case VK_END:
      highlighted = count - 1;
      return true;
    case VK_RETURN:
    case VK_SPACE:
      picked = chooser.owner->menu[highlighted].id;
      return false;
    case VK_ESCAPE:
      return false;
    default:
      return true;
  }
}

// Runs the chooser over the window until an entry is picked (its id) or the choice is abandoned
// (0).
UINT_PTR choose(Window &owner) {
  UINT_PTR picked = 0;
  bool open = owner.menu_count > 0;
  if (open) {
    lay_out(owner);
    draw();
    open = platform_driver.chooser_show(owner, &chooser.box);
  }
  while (open) {
    ChooserEvent event{};
    platform_driver.chooser_event(owner, event);
    const int32_t was = chooser.highlighted;
    switch (event.kind) {
      case ChooserEvent::kKey:
        open = take_key(event.key, picked);
        break;
      case ChooserEvent::kMove: {
        const int32_t under = entry_at(event.x, event.y);
        if (under >= 0) chooser.highlighted = under;
        break;
      }
      case ChooserEvent::kPress:
        // A press beside the chooser abandons it, as one beside a menu does.
        open = inside_box(event.x, event.y);
        break;
      case ChooserEvent::kRelease: {
        const int32_t under = entry_at(event.x, event.y);
        if (under >= 0) {
          picked = owner.menu[under].id;
          open = false;
        }
        break;
      }
      case ChooserEvent::kEnd:
        open = false;
        break;
      case ChooserEvent::kNothing:
        break;
    }
    if (open && chooser.highlighted != was) {
      draw();
      platform_driver.chooser_show(owner, &chooser.box);
    }
  }
  platform_driver.chooser_show(owner, nullptr);
  return picked;
}

}  // namespace

void offer_window_menu(Window &window) {
  if (platform_driver.window_menu != nullptr) {
    platform_driver.window_menu(window);
    return;
  }
  if (platform_driver.chooser_show == nullptr || platform_driver.chooser_event == nullptr) return;
  const UINT_PTR chosen = choose(window);
  if (chosen != 0) post(handle_of(&window), WM_SYSCOMMAND, static_cast<WPARAM>(chosen), 0);
}

}  // namespace stand_in
