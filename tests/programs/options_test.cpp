// The programs' command line: what runs, what shows the usage, what is refused.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programs/options.h"
#include "programs/quote.h"

namespace {

// Checks the programs' command-line parser through tables of command lines. One suite feeds it
// lines that must be accepted and looks at the resulting options, the other feeds it help requests
// and faulty lines and looks at the text left in the message buffer. Both go through one helper
// that builds the argument array, and each table row becomes its own named test. The last two
// tests call the parser with a small buffer and the quoting cut directly.
struct Case {
  const char *name;
  std::vector<const char *> words;  // after the program's own name
  bool zoom_offered;
  int32_t fps, zoom;
};

// A zoom of 0 is what comes out when --zoom is absent, since the option itself takes only 1, 2 or
// 4. An fps of 0 comes out both when --fps is absent and when 0 is given.
const Case kRuns[] = {
    {"Nothing", {}, true, 0, 0},
    {"Fps", {"--fps", "60"}, true, 60, 0},
    {"FpsJoined", {"--fps=144"}, false, 144, 0},
    {"FpsZeroIsUnpaced", {"--fps", "0"}, false, 0, 0},
    {"FpsTop", {"--fps", "1000"}, false, 1000, 0},
    {"ZoomAndFps", {"--zoom", "4", "--fps", "30"}, true, 30, 4},
    {"ZoomJoined", {"--zoom=2"}, true, 0, 2},
};

// The message is taken as a reference to an array so that sizeof gives its 1024 bytes, not the
// size of a pointer.
OptionsVerdict parse(const std::vector<const char *> &words, bool zoom_offered,
                     DemoOptions &options, char (&message)[1024]) {
  // The array has no null pointer after its last word, so the count passed along is its only end.
  std::vector<const char *> argv{"demo-windowed"};
  argv.insert(argv.end(), words.begin(), words.end());
  return options_parse(static_cast<int>(argv.size()), argv.data(), "demo-windowed", zoom_offered,
                       options, message, sizeof message);
}

class Runs : public testing::TestWithParam<Case> {};

TEST_P(Runs, TheOptionsComeOutAndNothingIsSaid) {
  const Case &c = GetParam();
  // Starting from -1 shows that both fields get written even with no words at all, where 0 and 0
  // must come out.
  DemoOptions options{-1, -1};
  // An accepted line must leave the buffer alone; even an empty string written there would fail
  // the comparison below.
  char message[1024] = "untouched";
  ASSERT_EQ(parse(c.words, c.zoom_offered, options, message), OptionsVerdict::kRun);
  EXPECT_EQ(options.fps, c.fps);
  EXPECT_EQ(options.zoom, c.zoom);
  EXPECT_STREQ(message, "untouched");
}

// The row's name becomes part of the test's name, so it must be unique within its table and free
// of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Words, Runs, testing::ValuesIn(kRuns),
                         [](const testing::TestParamInfo<Case> &info) { return info.param.name; });

struct Message {
  const char *name;
  std::vector<const char *> words;
  bool zoom_offered;
  const char *problem;  // the first line, after "demo-windowed: "; nullptr for the usage
};

#define FPS_RANGE "--fps takes a whole number from 0 to 1000, not "
#define X10 "xxxxxxxxxx"
// Lengths are built from these blocks: X50 and nine more make 59 bytes, so a two-byte character
// after them would end at 61, past the limit of 60, and is dropped whole. After 58 bytes it ends
// exactly at 60 and stays.
#define X50 X10 X10 X10 X10 X10

// Words are judged from left to right and the first help request or fault decides: --help before
// --bogus shows the usage, the other way round is refused.
const Message kMessages[] = {
    {"Help", {"--help"}, true, nullptr},
    {"HelpWithoutZoom", {"--help"}, false, nullptr},
    {"HelpAfterGoodOptions", {"--fps", "60", "--help"}, false, nullptr},
    {"HelpBeforeBad", {"--help", "--bogus"}, true, nullptr},
    {"FpsTooHigh", {"--fps", "1001"}, true, FPS_RANGE "\"1001\""},
    {"FpsHuge", {"--fps", "99999999999999999999"}, true, FPS_RANGE "\"99999999999999999999\""},
    {"FpsNegative", {"--fps", "-1"}, true, FPS_RANGE "\"-1\""},
    {"FpsNotANumber", {"--fps", "6o"}, true, FPS_RANGE "\"6o\""},
    {"FpsEmpty", {"--fps="}, true, FPS_RANGE "\"\""},
    {"FpsWithoutValue", {"--fps"}, true, "--fps needs a value"},
    {"ZoomThree", {"--zoom", "3"}, true, "--zoom takes 1, 2 or 4, not \"3\""},
    {"ZoomZeroJoined", {"--zoom=0"}, true, "--zoom takes 1, 2 or 4, not \"0\""},
    {"ZoomWithoutAMenu", {"--zoom", "2"}, false, "unknown argument \"--zoom\""},
    {"Unknown", {"--fullscreen"}, true, "unknown argument \"--fullscreen\""},
    {"BareWord", {"60"}, true, "unknown argument \"60\""},
    {"HelpWithAValue", {"--help=yes"}, true, "unknown argument \"--help=yes\""},
    {"BadBeforeHelp", {"--bogus", "--help"}, true, "unknown argument \"--bogus\""},
    {"FirstBadOneNamed", {"--zoom", "8", "--fps", "x"}, true, "--zoom takes 1, 2 or 4, not \"8\""},
    // Quoted words are cut at 60 (values at 40) bytes, never inside a character.
    {"UnknownCutBeforeACharacter",
     {X50 "xxxxxxxxx\xC3\xA9yy"},
     true,
     "unknown argument \"" X50 "xxxxxxxxx\""},
    {"UnknownCutBeforeAFourByteOne",
     {X50 "xxxxxxxx\xF0\x9F\x98\x80"},
     true,
     "unknown argument \"" X50 "xxxxxxxx\""},
    {"UnknownEndingInAWholeCharacter",
     {X50 "xxxxxxxx\xC3\xA9yy"},
     true,
     "unknown argument \"" X50 "xxxxxxxx\xC3\xA9\""},
    {"FpsCutBeforeACharacter",
     {"--fps", X10 X10 X10 "xxxxxxxxx\xE2\x82\xAC"},
     true,
     FPS_RANGE "\"" X10 X10 X10 "xxxxxxxxx\""},
    {"ZoomOfFortyBytesWhole",
     {"--zoom", X10 X10 X10 "xxxxxxx\xE2\x82\xAC"},
     true,
     "--zoom takes 1, 2 or 4, not \"" X10 X10 X10 "xxxxxxx\xE2\x82\xAC\""},
};

class Messages : public testing::TestWithParam<Message> {};

// --help shows the usage alone; a refusal first says, in one line, what was wrong, then the
// usage.
TEST_P(Messages, TheUsageAloneOrAfterOneLineNamingTheFault) {
  const Message &c = GetParam();
  DemoOptions options{};
  char message[1024] = "";
  const OptionsVerdict verdict = parse(c.words, c.zoom_offered, options, message);
  const std::string text = message;
  const std::string usage = c.zoom_offered
                                ? "usage: demo-windowed [--fps N] [--zoom 1|2|4] [--help]\n"
                                : "usage: demo-windowed [--fps N] [--help]\n";
  if (c.problem == nullptr) {
    EXPECT_EQ(verdict, OptionsVerdict::kHelp);
    // Searching backwards from position 0 can match only at the start, so this asks for a prefix
    // and allows further text after the usage line.
    EXPECT_EQ(text.rfind(usage, 0), 0u) << text;
    // Leaving here also keeps the null problem from being joined to a string below.
    return;
  }
  EXPECT_EQ(verdict, OptionsVerdict::kBad);
  const std::string first = std::string("demo-windowed: ") + c.problem + "\n";
  EXPECT_EQ(text.substr(0, first.size() + usage.size()), first + usage);
}

INSTANTIATE_TEST_SUITE_P(Words, Messages, testing::ValuesIn(kMessages),
                         [](const testing::TestParamInfo<Message> &info) {
                           return info.param.name;
                         });

TEST(OptionsMessage, AVeryLongArgumentIsCutAndTheMessageStaysInItsBuffer) {
  const std::string word(4000, 'x');
  const char *argv[] = {"demo-fullscreen", word.c_str()};
  DemoOptions options{};
  char message[200];
  EXPECT_EQ(options_parse(2, argv, "demo-fullscreen", false, options, message, sizeof message),
            OptionsVerdict::kBad);
  // The length is counted up to the terminating null, so one below 200 means the null itself fits
  // in the buffer.
  EXPECT_LT(std::string(message).size(), sizeof message);
  EXPECT_EQ(std::string(message).rfind("demo-fullscreen: unknown argument \"xxx", 0), 0u);
}

// The cut itself, where the messages cannot reach: text that is no UTF-8 is cut where asked.
TEST(QuotedLength, CutsOnlyAtTheStartOfACharacter) {
  // Limits and lengths are in bytes. With "a" and a two-byte character, a limit of 2 falls inside
  // that character, so the cut moves back to 1; a limit of 3 keeps both.
  struct {
    const char *text;
    size_t limit;
    int length;
  } const cases[] = {
      {"", 4, 0},
      {"abc", 3, 3},
      {"abcd", 3, 3},
      {"a\xC3\xA9", 2, 1},
      {"a\xC3\xA9", 3, 3},
      {"\xE2\x82\xAC\xE2\x82\xAC", 5, 3},
      {"\xF0\x9F\x98\x80", 3, 0},
      {"\xF0\x9F\x98\x80z", 4, 4},
      {"a\x80\x80\x80\x80\x80", 5, 5},  // five continuation bytes: no character's
      {"\x80\x80", 1, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(quoted_length(c.text, c.limit), c.length);
  }
}

}  // namespace
