// GoogleTest's Notification for the win32 thread model compilers, whose standard library has no
// std::mutex or std::condition_variable: a manual-reset event of the system does the same work.
// Every file that sees GoogleTest's headers gets this one first (a forced include), so that
// GoogleTest keeps its own one.
#pragma once

#define GTEST_HAS_NOTIFICATION_ 1

namespace testing {
namespace internal {

class Notification {
 public:
  Notification();
  ~Notification();
  Notification(const Notification&) = delete;
  Notification& operator=(const Notification&) = delete;

  // Lets every thread waiting on this notification go on; called from the controlling thread.
  void Notify();
  // Blocks until Notify has been called.
  void WaitForNotification();

 private:
  void* event_;  // the event's handle, kept untyped so that this header needs no <windows.h>
};

}  // namespace internal
}  // namespace testing
