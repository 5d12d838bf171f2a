/*
 * Turns the command line into demo options, or into a text for the caller to show. Words are read
 * left to right, and the first bad one or the first --help settles the verdict, so later words are
 * not looked at. The usage text is built in one place for both outcomes, with the complaint, if
 * there is one, in front.
 */
#include "programs/options.h"

#include <cstdio>
#include <cstring>

#include "present/decimal.h"
#include "programs/quote.h"

namespace {

// An empty problem leaves out both the first line and its newline. A text longer than size is cut
// but still terminated; size must not be negative, since it is cast to size_t.
void write_usage(const char *program, bool zoom_offered, const char *problem, char *message,
                 int32_t size) {
  std::snprintf(
      message, static_cast<size_t>(size),
      "%s%s"
      "usage: %s [--fps N]%s [--help]\n"
      "  --fps N    at most N frames a second, 0 to %d; 0 (the default): as fast as it can\n"
      "%s"
      "  --help     show this and end\n"
      "The animation advances once a frame, so its speed follows the frame rate.\n"
      "Escape or closing the window ends the demo.\n",
      problem, *problem != '\0' ? "\n" : "", program, zoom_offered ? " [--zoom 1|2|4]" : "",
      kMaxFps,
      zoom_offered
          ? "  --zoom F   open at the window menu's \"Zoom F x F\" (F: 1, 2 or 4, the menu's\n"
            "             zooms; the library's screen_zoom takes any whole factor)\n"
          : "");
}

}  // namespace

OptionsVerdict options_parse(int argc, const char *const *argv, const char *program,
                             bool zoom_offered, DemoOptions &options, char *message,
                             int32_t message_size) {
  options = DemoOptions{};
  char problem[160] = "";
  for (int i = 1; i < argc && problem[0] == '\0'; ++i) {
    const char *word = argv[i];
    // "--fps 60" and "--fps=60" alike.
    const char *value = nullptr;
    const char *equals = std::strchr(word, '=');
    // Stays empty for a name of 32 bytes or more, which then matches no option and is reported as
    // unknown.
    char name[32] = "";
    if (equals != nullptr && static_cast<size_t>(equals - word) < sizeof name) {
      // No terminator is copied: the zeroed array supplies it, as the length is at most 31.
      std::memcpy(name, word, static_cast<size_t>(equals - word));
      value = equals + 1;
    } else if (equals == nullptr && std::strlen(word) < sizeof name) {
      std::memcpy(name, word, std::strlen(word) + 1);
    }
    const bool takes_value =
        std::strcmp(name, "--fps") == 0 || (zoom_offered && std::strcmp(name, "--zoom") == 0);
    // "--help=x" carries a value, so it falls through to the unknown arguments.
    if (std::strcmp(name, "--help") == 0 && value == nullptr) {
      write_usage(program, zoom_offered, "", message, message_size);
      return OptionsVerdict::kHelp;
    }
    if (!takes_value) {
      std::snprintf(problem, sizeof problem, "%s: unknown argument \"%.*s\"", program,
                    quoted_length(word, 60), word);
      break;
    }
    if (value == nullptr) {
      if (i + 1 >= argc) {
        std::snprintf(problem, sizeof problem, "%s: %s needs a value", program, name);
        break;
      }
      // The next word is taken whatever it looks like: in "--fps --help", "--help" is the value
      // and is refused as a number.
      value = argv[++i];
    }
    uint32_t number = 0;
    if (std::strcmp(name, "--fps") == 0) {
      if (decimal_parse(value, kMaxFps, number)) {
        options.fps = static_cast<int32_t>(number);
      } else {
        std::snprintf(problem, sizeof problem,
                      "%s: --fps takes a whole number from 0 to %d, not \"%.*s\"", program, kMaxFps,
                      quoted_length(value, 40), value);
      }
    } else {
      // The limit of 4 still lets 0 and 3 through, so the factors are checked one by one.
      if (!decimal_parse(value, 4, number) || (number != 1 && number != 2 && number != 4)) {
        std::snprintf(problem, sizeof problem, "%s: --zoom takes 1, 2 or 4, not \"%.*s\"", program,
                      quoted_length(value, 40), value);
      }
      options.zoom = static_cast<int32_t>(number);
    }
  }
  if (problem[0] == '\0') return OptionsVerdict::kRun;
  write_usage(program, zoom_offered, problem, message, message_size);
  return OptionsVerdict::kBad;
}
