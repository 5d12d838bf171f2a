// The capture presenter in a folder that another process can write: the frame's temporary file
// is swapped for a link or a stranger's file between its write and its rename. This binary puts
// its own fclose and rename in front of the C library's, to make the swap at those moments.

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "present/capture.h"
#include "present/presenter.h"

namespace fs = std::filesystem;

namespace {

enum class SwapAt { kNever, kClose, kRename };
enum class SwapFor { kLink, kFile };

SwapAt swap_at = SwapAt::kNever;
SwapFor swap_for = SwapFor::kLink;
fs::path folder, outside;

// Every temporary file in the folder goes aside, and a link to a file outside it, or a file
// of the stranger's own, takes its name.
void swap_temporaries() {
  for (const fs::directory_entry &entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.size() < 5 || name.compare(name.size() - 5, 5, ".part") != 0) continue;
    ASSERT_EQ(renameat(AT_FDCWD, entry.path().c_str(), AT_FDCWD, (outside / "moved").c_str()), 0);
    if (swap_for == SwapFor::kLink) {
      fs::create_symlink(outside / "precious", entry.path());
    } else {
      std::ofstream(entry.path()) << "stranger's";
    }
  }
}

template <typename Function>
Function next(const char *name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fclose(FILE *stream) {
  static const auto real = next<int (*)(FILE *)>("fclose");
  if (swap_at == SwapAt::kClose) {
    swap_at = SwapAt::kNever;
    swap_temporaries();
  }
  return real(stream);
}

extern "C" int rename(const char *from, const char *to) {
  if (swap_at == SwapAt::kRename) {
    swap_at = SwapAt::kNever;
    swap_temporaries();
  }
  return renameat(AT_FDCWD, from, AT_FDCWD, to);
}

namespace {

std::set<std::string> listing(const fs::path &dir) {
  std::set<std::string> names;
  for (const fs::directory_entry &entry : fs::directory_iterator(dir))
    names.insert(entry.path().filename().string());
  return names;
}

std::string contents(const fs::path &file) {
  std::ifstream in(file);
  std::string text;
  std::getline(in, text);
  return text;
}

class CaptureSwap : public testing::Test {
 protected:
  void SetUp() override {
    const fs::path base =
        fs::temp_directory_path() / ("tw-capture-swap-" + std::to_string(getpid()));
    folder = base / "out";
    outside = base / "outside";
    fs::remove_all(base);
    fs::create_directories(folder);
    fs::create_directories(outside);
    std::ofstream(outside / "precious") << "precious";
  }
  void TearDown() override {
    swap_at = SwapAt::kNever;
    fs::remove_all(folder.parent_path());
  }
};

// Swapped before the rename's check or between it and the rename, for a link or a file: the
// write fails, the link or file in its place stays, the file outside is untouched, and the
// frame written, set aside by the stranger, is left where they put it.
TEST_F(CaptureSwap, ASwappedTemporaryFileFailsTheWriteAndNothingOfTheirsIsRemoved) {
  for (const SwapAt at : {SwapAt::kClose, SwapAt::kRename}) {
    for (const SwapFor what : {SwapFor::kLink, SwapFor::kFile}) {
      SCOPED_TRACE(testing::Message() << (at == SwapAt::kClose ? "at the close" : "at the rename")
                                      << (what == SwapFor::kLink ? ", a link" : ", a file"));
      fs::remove_all(folder);
      fs::create_directories(folder);
      fs::remove(outside / "moved");
      swap_at = at;
      swap_for = what;
      const uint32_t pixels[6] = {0x00FF0000};
      const std::string frame = (folder / "frame-0001.png").string();
      errno = 0;
      EXPECT_FALSE(capture_write_png(frame.c_str(), pixels, 3, 2));
      EXPECT_EQ(errno, EEXIST);
      EXPECT_EQ(swap_at, SwapAt::kNever) << "the swap never came";
      const std::set<std::string> names = listing(folder);
      ASSERT_EQ(names.size(), 1u);
      const fs::path left = folder / *names.begin();
      EXPECT_EQ(*names.begin() == "frame-0001.png", at == SwapAt::kRename) << *names.begin();
      EXPECT_EQ(fs::is_symlink(fs::symlink_status(left)), what == SwapFor::kLink);
      EXPECT_EQ(contents(left), what == SwapFor::kLink ? "precious" : "stranger's");
      EXPECT_EQ(contents(outside / "precious"), "precious");
      EXPECT_TRUE(fs::is_regular_file(outside / "moved"));
    }
  }
}

// The capture ends with status 1 and one line that says why.
TEST_F(CaptureSwap, TheCaptureEndsWithStatusOneAndSaysWhy) {
  const std::string where = folder.string();
  capture_configure(CaptureSettings{1, 2, where.c_str()});
  ASSERT_EQ(screen_open("swap", 3, 2), 1);
  const uint32_t pixels[6] = {};
  EXPECT_EXIT(
      {
        swap_at = SwapAt::kClose;
        screen_flip(pixels);
      },
      testing::ExitedWithCode(1),
      "^[^\n]*: cannot write [^\n]*/frame-0001.png: its temporary file was replaced before it "
      "was renamed into place\n$");
  screen_close();
}

}  // namespace
