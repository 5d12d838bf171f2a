// demo-capture end to end: the program is run as a process and its PNG files are decoded and
// compared with the framebuffer that the scene draws in this process.

#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "demo/main.h"
#include "demo/scene.h"
#include "platform/headless/headless.h"

namespace fs = std::filesystem;

extern char **environ;

namespace {

struct Outcome {
  int status;
  std::string err, out;
};

std::string take_file(const fs::path &file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  fs::remove(file);
  return text.str();
}

// The streams go to files beside the test's folder, so that a listing of it shows only what
// the program made.
Outcome run_capture(const std::string &arguments, const fs::path &cwd) {
  const fs::path err = cwd.string() + ".stderr", out = cwd.string() + ".stdout";
  const std::string command = "cd '" + cwd.string() + "' && '" DEMO_CAPTURE "' " + arguments +
                              " 2>'" + err.string() + "' >'" + out.string() + "'";
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, take_file(err), take_file(out)};
}

// 8-bit RGB pixels of a PNG file, as 0x00RRGGBB.
std::vector<uint32_t> decode(const fs::path &file, uint32_t &width, uint32_t &height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return {};
  width = image.width;
  height = image.height;
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
  std::vector<uint32_t> pixels(rgb.size() / 3);
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = uint32_t{rgb[3 * i]} << 16 | uint32_t{rgb[3 * i + 1]} << 8 | rgb[3 * i + 2];
  return pixels;
}

// The frames the scene draws from the start with the clock pinned at ticks.
std::vector<std::vector<uint32_t>> render(DWORD ticks, int last_frame) {
  fpu_setup();
  headless_set_tick_count(ticks);
  frame_angle_x = frame_angle_y = 0;
  frame_angle_z = 0.0f;
  scene_init();
  scene_set_steps();
  std::vector<std::vector<uint32_t>> frames;
  for (int f = 1; f <= last_frame; ++f) {
    scene_draw_frame();
    frames.emplace_back(framebuffer, framebuffer + kFramebufferPixels);
  }
  return frames;
}

std::set<std::string> listing(const fs::path &dir) {
  std::set<std::string> names;
  for (const auto &entry : fs::directory_iterator(dir))
    names.insert(entry.path().filename());
  return names;
}

class Capture : public testing::Test {
 protected:
  void SetUp() override {
    dir_ =
        fs::temp_directory_path() / ("capture-test-" + std::to_string(::getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  void expect_frame(const fs::path &file, const std::vector<uint32_t> &expected) {
    uint32_t width = 0, height = 0;
    const std::vector<uint32_t> pixels = decode(file, width, height);
    EXPECT_EQ(width, 640u);
    EXPECT_EQ(height, 480u);
    EXPECT_TRUE(pixels == expected) << file << " differs from the scene's framebuffer";
  }

  fs::path dir_;
};

TEST_F(Capture, DefaultsWriteFrameOneIntoFrames) {
  const Outcome run = run_capture("", dir_);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(listing(dir_ / "frames"), std::set<std::string>{"frame-0001.png"});
  expect_frame(dir_ / "frames" / "frame-0001.png", render(0, 1)[0]);
}

TEST_F(Capture, RangeWithPinnedClockMatchesTheScene) {
  const Outcome run = run_capture("--ticks 3000000000 --frames 3-4 --out out/nested", dir_);
  ASSERT_EQ(run.status, 0) << run.err;
  const fs::path out = dir_ / "out" / "nested";
  EXPECT_EQ(listing(out), (std::set<std::string>{"frame-0003.png", "frame-0004.png"}));
  const auto frames = render(3000000000u, 4);
  expect_frame(out / "frame-0003.png", frames[2]);
  expect_frame(out / "frame-0004.png", frames[3]);
  EXPECT_NE(frames[2], render(0, 3)[2]) << "the pinned clock must move the wobble";
}

TEST_F(Capture, CountWritesTheFirstFrames) {
  const Outcome run = run_capture("--frames 2 --out .", dir_);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(listing(dir_), (std::set<std::string>{"frame-0001.png", "frame-0002.png"}));
  expect_frame(dir_ / "frame-0002.png", render(0, 2)[1]);
}

// The last frame there is, reached without drawing the ones before it: the scene repeats every
// kScenePeriod frames with the clock pinned.
TEST_F(Capture, LastFramesAreTheScenesFramesOfTheirPlaceInItsPeriod) {
  const Outcome run = run_capture("--ticks 3600000 --frames 9998-9999 --out .", dir_);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(listing(dir_), (std::set<std::string>{"frame-9998.png", "frame-9999.png"}));
  const auto frames = render(3600000u, 9999 % kScenePeriod);
  expect_frame(dir_ / "frame-9998.png", frames[9998 % kScenePeriod - 1]);
  expect_frame(dir_ / "frame-9999.png", frames[9999 % kScenePeriod - 1]);
}

// The environment tells the presenter its frames only where the program did not: demo-capture's
// own defaults stand.
TEST_F(Capture, ItsOwnSettingsWinOverTheEnvironment) {
  ::setenv("TARNWEAVE_CAPTURE_FRAMES", "2-3", 1);
  ::setenv("TARNWEAVE_CAPTURE_DIR", ".", 1);
  const Outcome run = run_capture("", dir_);
  ::unsetenv("TARNWEAVE_CAPTURE_FRAMES");
  ::unsetenv("TARNWEAVE_CAPTURE_DIR");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(listing(dir_), std::set<std::string>{"frames"});
  EXPECT_EQ(listing(dir_ / "frames"), std::set<std::string>{"frame-0001.png"});
}

constexpr const char *kUsage =
    "usage: demo-capture [--ticks MS] [--frames N | --frames A-B] [--out DIR] [--help]\n";

#define FRAMES_RANGE \
  "demo-capture: --frames takes N or A-B, whole numbers from 1 with A at most B, "
#define FRAMES_LIMIT \
  "demo-capture: --frames goes up to frame 9999, the last with a four-digit name, "
#define TICKS_RANGE \
  "demo-capture: --ticks takes a whole number of milliseconds from 0 to 4294967295, "

// --help: the usage on the output and status 0; a bad argument: one line naming it and why,
// then the usage, on the error stream, status 2. Either way before anything is made.
TEST_F(Capture, HelpAndBadArgumentsAreAnsweredBeforeAnythingIsWritten) {
  struct {
    const char *arguments;
    int status;
    const char *first_line;  // nullptr: the usage on the output
  } const cases[] = {
      {"--help", 0, nullptr},
      {"--frames 2 --out x --help", 0, nullptr},
      {"--help --bogus", 0, nullptr},
      {"--frames 0", 2, FRAMES_RANGE "not \"0\""},
      {"--frames 5-3", 2, FRAMES_RANGE "not \"5-3\""},
      {"--frames x", 2, FRAMES_RANGE "not \"x\""},
      {"--frames 1-", 2, FRAMES_RANGE "not \"1-\""},
      {"--frames -2", 2, FRAMES_RANGE "not \"-2\""},
      {"--frames 1-2-3", 2, FRAMES_RANGE "not \"1-2-3\""},
      {"--frames 99999999999", 2, FRAMES_RANGE "not \"99999999999\""},
      {"--frames 10000", 2, FRAMES_LIMIT "not \"10000\""},
      {"--frames 9999-10000", 2, FRAMES_LIMIT "not \"9999-10000\""},
      {"--frames 4294967295", 2, FRAMES_LIMIT "not \"4294967295\""},
      {"--frames 4294967290-4294967295", 2, FRAMES_LIMIT "not \"4294967290-4294967295\""},
      {"--ticks -1", 2, TICKS_RANGE "not \"-1\""},
      {"--ticks 4294967296", 2, TICKS_RANGE "not \"4294967296\""},
      {"--ticks 12ms", 2, TICKS_RANGE "not \"12ms\""},
      {"--out ''", 2, "demo-capture: --out takes a directory's name, not \"\""},
      {"--out", 2, "demo-capture: --out needs a value"},
      {"--frames 2 --ticks", 2, "demo-capture: --ticks needs a value"},
      {"--bogus 1", 2, "demo-capture: unknown argument \"--bogus\""},
      {"extra", 2, "demo-capture: unknown argument \"extra\""},
      {"--frames=2", 2, "demo-capture: unknown argument \"--frames=2\""},
      {"--bogus --help", 2, "demo-capture: unknown argument \"--bogus\""},
      // Cut at 60 bytes (values at 40), whole characters only.
      {"yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy\xC3\xA9", 2,
       "demo-capture: unknown argument "
       "\"yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy\""},
      {"--frames 12345678901234567890123456789012345678\xE2\x82\xAC", 2,
       FRAMES_RANGE "not \"12345678901234567890123456789012345678\""},
      {"--frames 3 --frames 0 --ticks x", 2, FRAMES_RANGE "not \"0\""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.arguments);
    const Outcome run = run_capture(c.arguments, dir_);
    EXPECT_EQ(run.status, c.status);
    if (c.first_line == nullptr) {
      EXPECT_EQ(run.out.rfind(kUsage, 0), 0u) << run.out;
      EXPECT_NE(run.out.find("--help "), std::string::npos) << run.out;
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.first_line);
      EXPECT_EQ(run.err.find(kUsage), run.err.find('\n') + 1) << run.err;
      EXPECT_EQ(run.out, "");
    }
  }
  EXPECT_TRUE(listing(dir_).empty());
}

TEST_F(Capture, DirectoryThatCannotBeMadeOrWrittenGivesStatusOne) {
  std::ofstream(dir_ / "plain-file") << "x";
  const char *outs[] = {"plain-file/frames", "/proc/self"};
  for (const char *out : outs) {
    SCOPED_TRACE(out);
    const Outcome run = run_capture(std::string("--out ") + out, dir_);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(out), std::string::npos) << run.err;
  }
  EXPECT_EQ(listing(dir_), std::set<std::string>{"plain-file"});
}

// Names planted in the output folder as links to files outside it are never written through:
// the frames replace the links to them, the temporary files are never at a name that could be
// planted, and every file outside stays as it was.
TEST_F(Capture, PlantedLinksAreNeverWrittenThrough) {
  const fs::path out = dir_ / "out", outside = dir_ / "outside";
  fs::create_directories(out);
  fs::create_directories(outside);
  const char *planted[] = {"frame-0001.png", "frame-0001.png.part", "frame-0002.png.part",
                           ".demo-capture-probe", ".demo-capture-probe.png"};
  for (const char *name : planted) {
    std::ofstream(outside / name) << "precious";
    fs::create_symlink(outside / name, out / name);
  }
  const Outcome run = run_capture("--frames 2 --out out", dir_);
  ASSERT_EQ(run.status, 0) << run.err;
  for (const char *name : planted) {
    std::ifstream in(outside / name);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "precious") << name << " was written through";
  }
  EXPECT_EQ(listing(out),
            (std::set<std::string>{"frame-0001.png", "frame-0002.png", "frame-0001.png.part",
                                   "frame-0002.png.part", ".demo-capture-probe",
                                   ".demo-capture-probe.png"}));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(out / "frame-0001.png")));
  expect_frame(out / "frame-0001.png", render(0, 1)[0]);
}

// The directory's probe takes a name of its own: a user's file or folder of any name it could
// have taken stays as it was and is no obstacle.
TEST_F(Capture, TheDirectoryProbeLeavesTheUsersNamesAlone) {
  const char *names[] = {".demo-capture-probe", ".demo-capture-probe.png",
                         ".demo-capture-probe.png.part"};
  for (const bool folders : {false, true}) {
    SCOPED_TRACE(folders ? "folders" : "files");
    const fs::path out = dir_ / (folders ? "d9" : "f9");
    fs::create_directories(out);
    for (const char *name : names) {
      if (folders) {
        fs::create_directories(out / name);
      } else {
        std::ofstream(out / name) << "mine";
      }
    }
    const Outcome run = run_capture("--out " + out.filename().string(), dir_);
    ASSERT_EQ(run.status, 0) << run.err;
    std::set<std::string> expected(std::begin(names), std::end(names));
    expected.insert("frame-0001.png");
    EXPECT_EQ(listing(out), expected);
    for (const char *name : names) {
      if (folders) {
        EXPECT_TRUE(fs::is_directory(fs::symlink_status(out / name))) << name;
      } else {
        std::ifstream in(out / name);
        std::string text;
        std::getline(in, text);
        EXPECT_EQ(text, "mine") << name;
      }
    }
  }
}

// Whether the process has its handler for the signal yet.
bool catches(pid_t pid, int signal_number) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("SigCgt:", 0) == 0) {
      return ((std::stoull(line.substr(7), nullptr, 16) >> (signal_number - 1)) & 1) != 0;
    }
  }
  return false;
}

void sleep_ms(int milliseconds) {
  timespec t{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  nanosleep(&t, nullptr);
}

// A quit signal ends a capture where it stands, wherever in a frame it comes, with 128 + its
// number: the frames written are whole and nothing else is left; more signals on its heels
// change nothing but which of them ends it.
TEST_F(Capture, QuitSignalsLeaveOnlyWholeFrames) {
  struct Case {
    int signal_number, after_ms, more;
  };
  const Case cases[] = {{SIGINT, 0, 0},   {SIGTERM, 40, 0},  {SIGHUP, 90, 0}, {SIGQUIT, 150, 0},
                        {SIGINT, 230, 3}, {SIGTERM, 310, 3}, {SIGHUP, 20, 3}, {SIGQUIT, 70, 3}};
  const fs::path out = dir_ / "out";
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << strsignal(c.signal_number) << " after " << c.after_ms
                                    << " ms, " << c.more << " more");
    fs::remove_all(out);
    std::string program = DEMO_CAPTURE, frames = "--frames", count = "9999", dir = "--out",
                where = out.string();
    char *argv[] = {program.data(), frames.data(), count.data(), dir.data(), where.data(), nullptr};
    pid_t pid = -1;
    // The signals at their defaults, whatever this test inherited (nohup ignores SIGHUP).
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigfillset(&defaults);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, &attributes, argv, environ), 0);
    posix_spawnattr_destroy(&attributes);
    // The output folder is made once the handlers are in: under an emulator the process's own
    // mask is the emulator's, which catches every signal from its start.
    for (int i = 0; i < 5000 && !(catches(pid, c.signal_number) && fs::exists(out)); ++i)
      sleep_ms(1);
    sleep_ms(c.after_ms);
    kill(pid, c.signal_number);
    for (int i = 0; i < c.more; ++i)
      kill(pid, i % 2 == 0 ? SIGTERM : SIGINT);
    int raw = 0;
    ASSERT_EQ(waitpid(pid, &raw, 0), pid);
    ASSERT_TRUE(WIFEXITED(raw)) << "ended by signal " << WTERMSIG(raw);
    const int status = WEXITSTATUS(raw);
    if (c.more == 0) {
      EXPECT_EQ(status, 128 + c.signal_number);
    } else {  // whichever came first
      EXPECT_TRUE(status == 128 + c.signal_number || status == 128 + SIGTERM ||
                  status == 128 + SIGINT)
          << status;
    }
    const std::set<std::string> names = fs::exists(out) ? listing(out) : std::set<std::string>{};
    int frame = 0;
    for (const std::string &name : names) {
      char expected[32];
      std::snprintf(expected, sizeof expected, "frame-%04d.png", ++frame);
      ASSERT_EQ(name, expected);
      uint32_t width = 0, height = 0;
      EXPECT_FALSE(decode(out / name, width, height).empty()) << name << " is not whole";
    }
  }
}

// Each message begins with the program's name, and says what stands in the way; a frame that
// cannot be written leaves nothing behind.
TEST_F(Capture, MessagesNameTheProgramAndWhatStandsInTheWay) {
  fs::create_symlink("nowhere", dir_ / "dangling");
  Outcome run = run_capture("--out dangling", dir_);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "demo-capture: cannot make directory dangling: it is a symbolic link to nowhere, "
            "which does not exist\n");
  fs::create_directories(dir_ / "out" / "frame-0001.png");
  run = run_capture("--out out", dir_);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err.rfind("demo-capture: cannot write out/frame-0001.png: ", 0), 0u) << run.err;
  EXPECT_EQ(listing(dir_ / "out"), std::set<std::string>{"frame-0001.png"});
}

}  // namespace
