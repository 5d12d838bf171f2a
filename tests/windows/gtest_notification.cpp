#include <windows.h>

#include "gtest/gtest.h"

#if GTEST_HAS_NOTIFICATION_
namespace testing::internal {

// A manual-reset event: once set it stays set, as a notification must.
Notification::Notification() : event_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
Notification::~Notification() {
  CloseHandle(event_);
}
void Notification::Notify() {
  SetEvent(event_);
}
void Notification::WaitForNotification() {
  WaitForSingleObject(event_, INFINITE);
}

}  // namespace testing::internal
#endif
