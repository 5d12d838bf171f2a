// The commands as a user types them: demo-windowed, demo-fullscreen and scripts/run, each run as
// a process with no display named. --help and bad arguments are answered on the right stream,
// with the right status, before anything is opened, built or installed; scripts/run names the
// frames it renders, and only those.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

extern char **environ;

namespace {

struct Outcome {
  int status;
  std::string out, err;
};

std::string contents(const fs::path &file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string first_line(const std::string &text) {
  return text.substr(0, text.find('\n'));
}

std::set<std::string> listing(const fs::path &dir) {
  std::set<std::string> names;
  for (const auto &entry : fs::recursive_directory_iterator(dir))
    names.insert(fs::relative(entry.path(), dir).string());
  return names;
}

struct Command {
  const char *name;
  const char *program;  // "demo-windowed", "demo-fullscreen" or "scripts/run"
  std::vector<const char *> arguments;
  int status;
  const char *first_line;  // on the output for status 0, on the error stream otherwise
};

const Command kCommands[] = {
    {"WindowedHelp",
     "demo-windowed",
     {"--help"},
     0,
     "usage: demo-windowed [--fps N] [--zoom 1|2|4] [--help]"},
    {"FullscreenHelp",
     "demo-fullscreen",
     {"--fps", "30", "--help"},
     0,
     "usage: demo-fullscreen [--fps N] [--help]"},
    {"WindowedBadFps",
     "demo-windowed",
     {"--fps", "fast"},
     2,
     "demo-windowed: --fps takes a whole number from 0 to 1000, not \"fast\""},
    {"WindowedBadZoom",
     "demo-windowed",
     {"--zoom=3"},
     2,
     "demo-windowed: --zoom takes 1, 2 or 4, not \"3\""},
    {"FullscreenHasNoZoom",
     "demo-fullscreen",
     {"--zoom", "2"},
     2,
     "demo-fullscreen: unknown argument \"--zoom\""},
    {"RunHelp", "scripts/run", {"--help"}, 0, "usage: scripts/run [--web] [--help]"},
    {"RunWebHelp", "scripts/run", {"--web", "--help"}, 0, "usage: scripts/run [--web] [--help]"},
    {"RunHelpBeforeBad",
     "scripts/run",
     {"--help", "--frames"},
     0,
     "usage: scripts/run [--web] [--help]"},
    {"RunTakesNoCaptureArguments",
     "scripts/run",
     {"--frames", "2"},
     2,
     "scripts/run: unknown argument \"--frames\""},
    {"RunWebWithMore",
     "scripts/run",
     {"--web", "extra"},
     2,
     "scripts/run: unknown argument \"extra\""},
    {"RunEmptyArgument", "scripts/run", {""}, 2, "scripts/run: unknown argument \"\""},
    {"RunBadBeforeHelp",
     "scripts/run",
     {"--bogus", "--help"},
     2,
     "scripts/run: unknown argument \"--bogus\""},
};

// A folder of the test's own: the command runs in tree/, its streams go beside it.
class Tree : public testing::Test {
 protected:
  void SetUp() override {
    // A parameterised test's name holds a '/', which a folder's name cannot.
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char &c : name)
      c = c == '/' ? '-' : c;
    dir_ = fs::temp_directory_path() /
           ("programs-commands-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "tree");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A copy of scripts/run alone in the tree: should it go on to build or install, there is
  // nothing beside it to do so, unless the test puts it there.
  std::string copy_run() {
    fs::create_directories(dir_ / "tree" / "scripts");
    fs::copy_file(SCRIPTS_RUN, dir_ / "tree" / "scripts" / "run");
    return (dir_ / "tree" / "scripts" / "run").string();
  }

  // Runs the program with no display in its environment, and with path_first ahead of PATH
  // when given.
  Outcome run(std::string program, const std::vector<const char *> &arguments,
              const std::string &path_first = "") {
    std::vector<char *> argv{program.data()};
    for (const char *argument : arguments)
      argv.push_back(const_cast<char *>(argument));
    argv.push_back(nullptr);
    std::string path = "PATH=" + path_first;
    std::vector<char *> env;
    for (char **e = environ; *e != nullptr; ++e) {
      if (std::strncmp(*e, "DISPLAY=", 8) == 0 || std::strncmp(*e, "WAYLAND_DISPLAY=", 16) == 0)
        continue;
      if (!path_first.empty() && std::strncmp(*e, "PATH=", 5) == 0) {
        path += std::string(":") + (*e + 5);
        continue;
      }
      env.push_back(*e);
    }
    if (!path_first.empty()) env.push_back(path.data());
    env.push_back(nullptr);
    const std::string out = (dir_ / "out").string(), err = (dir_ / "err").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addchdir_np(&actions, (dir_ / "tree").c_str());
    pid_t pid = -1;
    const int spawned =
        posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return {-1, "", std::strerror(spawned)};
    int raw = 0;
    if (waitpid(pid, &raw, 0) != pid) return {-1, "", "lost the process"};
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw), contents(out), contents(err)};
  }

  fs::path dir_;
};

class Commands : public Tree, public testing::WithParamInterface<Command> {};

TEST_P(Commands, AnsweredOnItsStreamWithItsStatusAndNothingDone) {
  const Command &c = GetParam();
  const bool script = std::strcmp(c.program, "scripts/run") == 0;
  const Outcome run = this->run(script                                         ? copy_run()
                                : std::strcmp(c.program, "demo-windowed") == 0 ? DEMO_WINDOWED
                                                                               : DEMO_FULLSCREEN,
                                c.arguments);
  EXPECT_EQ(run.status, c.status) << run.err;
  if (c.status == 0) {
    EXPECT_EQ(first_line(run.out), c.first_line) << run.out;
    EXPECT_EQ(run.err, "");
  } else {
    EXPECT_EQ(first_line(run.err), c.first_line) << run.err;
    // The usage follows the line naming the fault.
    EXPECT_EQ(run.err.find("\nusage: "), run.err.find('\n')) << run.err;
    EXPECT_EQ(run.out, "");
  }
  const std::set<std::string> made = listing(dir_ / "tree");
  if (script) {
    EXPECT_EQ(made, (std::set<std::string>{"scripts", "scripts/run"}));
  } else {
    EXPECT_TRUE(made.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Words, Commands, testing::ValuesIn(kCommands),
                         [](const testing::TestParamInfo<Command> &info) {
                           return info.param.name;
                         });

// With no display, scripts/run renders frames 1 to 8 into frames/ and says so; the frames an
// earlier run left there go first, so that none passes for new, and nothing else there is
// touched. The build is stood in for: cmake and the installer do nothing, and demo-capture
// only notes what it was asked.
TEST_F(Tree, RunRendersFreshFramesAndNamesThem) {
  const std::string script = copy_run();
  const fs::path tree = dir_ / "tree";
  const auto stand_in = [](const fs::path &file, const char *text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "#!/bin/sh\n" << text;
    fs::permissions(file, fs::perms::owner_all);
  };
  stand_in(tree / "scripts" / "install-packages", "exit 0\n");
  stand_in(dir_ / "bin" / "cmake", "exit 0\n");
  stand_in(tree / "build" / "native" / "demo-capture", "echo \"$@\" >asked\n");
  fs::create_directories(tree / "frames");
  for (const char *name : {"frame-0003.png", "frame-0012.png", "notes.txt"})
    std::ofstream(tree / "frames" / name) << "an earlier run's";

  const Outcome run = this->run(script, {}, (dir_ / "bin").string());
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string frames = (tree / "frames").string();
  EXPECT_EQ(run.out, "No display here: rendered frames 1 to 8 into " + frames +
                         " (frame-0001.png ... frame-0008.png).\n");
  EXPECT_EQ(contents(tree / "asked"), "--frames 1-8 --out " + frames + "\n");
  EXPECT_EQ(listing(tree / "frames"), std::set<std::string>{"notes.txt"});
}

}  // namespace
