// The window menu's chooser on the in-memory desktop: the box the core drew is kept as shown,
// and the chooser's events come from a test's script.

#include "platform/headless/desktop.h"

namespace headless {
namespace {

constexpr int32_t kMaxScript = 32;

struct ChooserScript {
  stand_in::ChooserEvent events[kMaxScript];
  int32_t count, next;
  HeadlessChooser seen;
};

ChooserScript script;

}  // namespace

void chooser_reset() {
  script = ChooserScript{};
}

bool chooser_show(stand_in::Window &, const PixelView *box) {
  script.seen.shown = box != nullptr;
  if (box != nullptr) {
    ++script.seen.shows;
    script.seen.box = *box;
  }
  return true;
}

// A script that has run out abandons the choice: a test never waits for a key that is not
// coming.
void chooser_event(stand_in::Window &, stand_in::ChooserEvent &event) {
  if (script.next < script.count) {
    event = script.events[script.next++];
  } else {
    event.kind = stand_in::ChooserEvent::kEnd;
  }
}

}  // namespace headless

void headless_script_chooser(const stand_in::ChooserEvent *events, int32_t count) {
  using headless::script;
  script.count = count < headless::kMaxScript ? count : headless::kMaxScript;
  script.next = 0;
  for (int32_t i = 0; i < script.count; ++i)
    script.events[i] = events[i];
}

HeadlessChooser headless_chooser() {
  return headless::script.seen;
}
