#pragma once

// GoogleTest's own configuration hook, for the 32-bit Windows build. mingw-w64's win32 thread
// model has no std::mutex or std::condition_variable, which GoogleTest's Notification is built
// on; this one waits on a Windows event instead (notification.cpp). Nothing else changes.
#include <cstddef>

#if defined(_WIN32) && !defined(_GLIBCXX_HAS_GTHREADS)
#define GTEST_HAS_NOTIFICATION_ 1

namespace testing::internal {

class Notification {
 public:
  Notification();
  ~Notification();
  Notification(const Notification &) = delete;
  Notification &operator=(const Notification &) = delete;

  // Releases every thread that waits, now and later.
  void Notify();
  void WaitForNotification();

 private:
  void *event_;
};

}  // namespace testing::internal
#endif
