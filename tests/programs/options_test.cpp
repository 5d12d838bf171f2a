// The programs' command line: what runs, what shows the usage, what is refused.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programs/options.h"

namespace {

// Runs options_parse over a table of command lines and compares the verdict, the parsed values and
// the message text. Each row becomes one parameterised test: the body puts a program name before
// the row's words, parses them, then takes one path for a run and another for help or a refusal. A
// separate test pushes an overlong argument through a small buffer.
struct Case {
  const char *name;
  std::vector<const char *> words;  // after the program's own name
  bool zoom_offered;
  OptionsVerdict verdict;
  // Compared only when the verdict is kRun; the zeros in the other rows are fillers, even where a
  // good --fps 60 comes before --help.
  int32_t fps, zoom;
};

const Case kCases[] = {
    {"Nothing", {}, true, OptionsVerdict::kRun, 0, 0},
    {"Fps", {"--fps", "60"}, true, OptionsVerdict::kRun, 60, 0},
    {"FpsJoined", {"--fps=144"}, false, OptionsVerdict::kRun, 144, 0},
    {"FpsZeroIsUnpaced", {"--fps", "0"}, false, OptionsVerdict::kRun, 0, 0},
    {"FpsTop", {"--fps", "1000"}, false, OptionsVerdict::kRun, 1000, 0},
    {"ZoomAndFps", {"--zoom", "4", "--fps", "30"}, true, OptionsVerdict::kRun, 30, 4},
    {"ZoomJoined", {"--zoom=2"}, true, OptionsVerdict::kRun, 0, 2},
    {"Help", {"--help"}, true, OptionsVerdict::kHelp, 0, 0},
    {"HelpAfterGoodOptions", {"--fps", "60", "--help"}, false, OptionsVerdict::kHelp, 0, 0},
    {"FpsTooHigh", {"--fps", "1001"}, true, OptionsVerdict::kBad, 0, 0},
    {"FpsHuge", {"--fps", "99999999999999999999"}, true, OptionsVerdict::kBad, 0, 0},
    {"FpsNegative", {"--fps", "-1"}, true, OptionsVerdict::kBad, 0, 0},
    {"FpsNotANumber", {"--fps", "6o"}, true, OptionsVerdict::kBad, 0, 0},
    {"FpsEmpty", {"--fps="}, true, OptionsVerdict::kBad, 0, 0},
    {"FpsWithoutValue", {"--fps"}, true, OptionsVerdict::kBad, 0, 0},
    {"ZoomThree", {"--zoom", "3"}, true, OptionsVerdict::kBad, 0, 0},
    {"ZoomZero", {"--zoom", "0"}, true, OptionsVerdict::kBad, 0, 0},
    {"ZoomWithoutAMenu", {"--zoom", "2"}, false, OptionsVerdict::kBad, 0, 0},
    {"Unknown", {"--fullscreen"}, true, OptionsVerdict::kBad, 0, 0},
    {"BareWord", {"60"}, true, OptionsVerdict::kBad, 0, 0},
    {"HelpWithAValue", {"--help=yes"}, true, OptionsVerdict::kBad, 0, 0},
    {"BadBeforeHelp", {"--bogus", "--help"}, true, OptionsVerdict::kBad, 0, 0},
};

class Options : public testing::TestWithParam<Case> {};

TEST_P(Options, VerdictAndValues) {
  const Case &c = GetParam();
  std::vector<const char *> argv{"demo-windowed"};
  argv.insert(argv.end(), c.words.begin(), c.words.end());
  // No run row expects -1, so the row without words passes only if the parser itself writes 0 to
  // both fields.
  DemoOptions options{-1, -1};
  char message[1024] = "untouched";
  const OptionsVerdict verdict =
      options_parse(static_cast<int>(argv.size()), argv.data(), "demo-windowed", c.zoom_offered,
                    options, message, sizeof message);
  ASSERT_EQ(verdict, c.verdict);
  const std::string text = message;
  if (verdict == OptionsVerdict::kRun) {
    EXPECT_EQ(options.fps, c.fps);
    EXPECT_EQ(options.zoom, c.zoom);
    EXPECT_EQ(text, "untouched");
    return;
  }
  // Help and refusals both show the usage; a refusal first says what was wrong.
  const size_t usage = text.find("usage: demo-windowed [--fps N]");
  ASSERT_NE(usage, std::string::npos) << text;
  EXPECT_EQ(text.find("[--zoom 1|2|4]") != std::string::npos, c.zoom_offered) << text;
  if (verdict == OptionsVerdict::kHelp) {
    EXPECT_EQ(usage, 0u);
  } else {
    // A backward search from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(text.rfind("demo-windowed: ", 0), 0u) << text;
    EXPECT_GT(usage, 0u);
  }
}

// Row names become part of the test names, so a new row needs a unique one made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Words, Options, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case> &info) { return info.param.name; });

TEST(OptionsMessage, AVeryLongArgumentIsCutAndTheMessageStaysInItsBuffer) {
  const std::string word(4000, 'x');
  const char *argv[] = {"demo-fullscreen", word.c_str()};
  DemoOptions options{};
  char message[200];
  EXPECT_EQ(options_parse(2, argv, "demo-fullscreen", false, options, message, sizeof message),
            OptionsVerdict::kBad);
  // The string ends at the first zero byte, so a length under 200 shows the 4000-character word
  // was cut with the terminator inside the buffer.
  EXPECT_LT(std::string(message).size(), sizeof message);
  EXPECT_EQ(std::string(message).rfind("demo-fullscreen: unknown argument 'xxx", 0), 0u);
}

}  // namespace
