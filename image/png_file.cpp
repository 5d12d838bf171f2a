#if defined(_WIN32)
#define _CRT_RAND_S  // rand_s, Windows' randomness from the system
#endif

#include "image/png_file.h"

#include <fcntl.h>
#include <signal.h>
#if defined(_WIN32)
#include <io.h>
#include <sys/stat.h>
#else
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

#if defined(_WIN32)
// Windows' own names: no links to follow there, and randomness from the C runtime.
constexpr int kCreateFlags = _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT;
int open_new(const char *path) {
  return _open(path, kCreateFlags, _S_IREAD | _S_IWRITE);
}
void remove_file(const char *path) {
  _unlink(path);
}
bool random_bytes(uint8_t *bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    unsigned int value = 0;
    if (rand_s(&value) != 0) return false;
    bytes[i] = static_cast<uint8_t>(value);
  }
  return true;
}
// A file open here cannot be renamed or removed by another process: the name is still ours.
bool still_ours(const char *, int) {
  return true;
}
#else
constexpr int kCreateFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
int open_new(const char *path) {
  return open(path, kCreateFlags, 0666);
}
void remove_file(const char *path) {
  unlink(path);
}
bool random_bytes(uint8_t *bytes, size_t count) {
  return getentropy(bytes, count) == 0;
}
// Whether name is still the file open at fd: a regular file, the same device and inode. In a
// folder that others can write, the name can be swapped for a link or another file at any time;
// while fd stays open its inode cannot be handed to another file. Under node, emscripten's dup
// shares node's descriptor, which the stream's close closes: there is nothing to hold the file
// by, and the names go unchecked (fd is -1), as on Windows.
bool still_ours(const char *name, int fd) {
  if (fd < 0) return true;
  struct stat written {
  }, named{};
  return fstat(fd, &written) == 0 && lstat(name, &named) == 0 && S_ISREG(named.st_mode) &&
         named.st_dev == written.st_dev && named.st_ino == written.st_ino;
}
#endif

// Removes name where it is still the file open at fd, and nothing put in its place.
void remove_if_ours(const char *name, int fd) {
  if (still_ours(name, fd)) remove_file(name);
}

// The temporary file being written, for a quit signal's handler to remove: its name is complete
// whenever pending is set.
char pending_path[4096];
volatile sig_atomic_t pending;
// The descriptor that holds it once written, for the handler to check the name against: -1
// until then.
volatile sig_atomic_t pending_fd = -1;
// Whether the last write failed because its temporary file was no longer the one written.
bool replaced;

// Creates path's temporary file beside it under a name nobody can guess, only if nothing of
// that name exists, never through a link: whatever someone planted in the folder is never
// written through. Its name is left in pending_path.
int create_temporary(const char *path) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    uint8_t random[8] = {};
    if (!random_bytes(random, sizeof random)) return -1;
    char tag[2 * sizeof random + 1] = {};
    for (size_t i = 0; i < sizeof random; ++i) {
      std::snprintf(tag + 2 * i, sizeof tag - 2 * i, "%02x", random[i]);
    }
    pending = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (std::snprintf(pending_path, sizeof pending_path, "%s.%s.part", path, tag) >=
        int{sizeof pending_path}) {
      errno = ENAMETOOLONG;
      return -1;
    }
    std::atomic_signal_fence(std::memory_order_seq_cst);
    pending = 1;
    const int fd = open_new(pending_path);
    if (fd >= 0) return fd;
    pending = 0;
    if (errno != EEXIST) return -1;
  }
  return -1;
}

}  // namespace

bool png_file_replaced() {
  return replaced;
}

void png_file_abandon() {
  if (pending != 0 && (pending_fd < 0 || still_ours(pending_path, pending_fd)))
    remove_file(pending_path);
}

bool png_file_probe(const char *name) {
  const int fd = create_temporary(name);
  if (fd < 0) return false;
  remove_if_ours(pending_path, fd);
  close(fd);
  pending = 0;
  return true;
}

bool png_file_write(const char *path, const uint32_t *pixels, uint32_t width, uint32_t height,
                    size_t pitch) {
  replaced = false;
  const int fd = create_temporary(path);
  if (fd < 0) return false;
  std::FILE *file = fdopen(fd, "wb");
  if (file == nullptr) {
    const int error = errno;
    close(fd);
    remove_file(pending_path);
    pending = 0;
    errno = error;
    return false;
  }

  errno = 0;
  const bool encoded = png_write_rgb(file, pixels, width, height, pitch);
  const int saved = errno;
  int error = 0;
  if (!encoded) {
    error = saved != 0 ? saved : EIO;
  } else if (std::fflush(file) != 0 || std::ferror(file) != 0) {
    error = errno != 0 ? errno : EIO;
  }
#if defined(_WIN32) || defined(__EMSCRIPTEN__)
  // Windows: nobody renames or removes a file there while it is open, and an open file cannot be
  // renamed. Node: see still_ours.
  const int held = -1;
#else
  // A descriptor of our own outlives the stream: while it is open the file's inode stays ours,
  // and the names can be checked against it.
  const int held = dup(fileno(file));
  if (held < 0 && error == 0) error = errno;
  pending_fd = held;
#endif
  if (std::fclose(file) != 0 && error == 0) error = errno;
  // In a folder others can write, the temporary name may have been swapped for a link or
  // another file since it was written: that is renamed nowhere and removed by nobody here.
  replaced = error == 0 && !still_ours(pending_path, held);
#if defined(_WIN32)
  // Windows' rename does not replace a file: a file written again replaces the old one.
  if (error == 0) std::remove(path);
#endif
  if (error == 0 && !replaced && std::rename(pending_path, path) != 0) error = errno;
  // The same swap between the check and the rename puts the stranger's file in place.
  if (error == 0 && !replaced) replaced = !still_ours(path, held);
  if (error != 0) {
    if (held >= 0) {
      remove_if_ours(pending_path, held);
    } else {
      remove_file(pending_path);
    }
  }
  pending = 0;
  pending_fd = -1;
  if (held >= 0) close(held);
  if (replaced) error = EEXIST;
  errno = error;
  return error == 0;
}
