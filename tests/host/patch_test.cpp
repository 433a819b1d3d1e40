// Replacing a system function that a loaded plug-in imports.
#include <gtest/gtest.h>

#include "host/host.h"

namespace {
// Swaps the plug-in's imported GlobalLock for a counting wrapper, runs a rotation through it, then
// puts the original back and rotates again: the counter must move in the first run and stand still
// in the second. PatchImport returns the address it displaced, which the wrapper forwards to and
// which later restores the import.
int gLocks = 0;
LPVOID(WINAPI* gOriginalLock)(HGLOBAL) = nullptr;

LPVOID WINAPI CountingLock(HGLOBAL memory) {
  ++gLocks;
  return gOriginalLock(memory);
}

TEST(PatchImport, ReplacesWhatThePluginCallsAndRestores) {
  ASSERT_TRUE(host::Load("YVKPicturePlugin.dll"));
  void* original = host::PatchImport(host::Module(), "KERNEL32.dll", "GlobalLock", reinterpret_cast<void*>(&CountingLock));
  ASSERT_EQ(original, reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "GlobalLock")));
  // Must be set before the plug-in runs with the patch in place, because CountingLock calls
  // through this pointer without a null test.
  gOriginalLock = reinterpret_cast<LPVOID(WINAPI*)(HGLOBAL)>(original);

  REALpicture p = host::NewPicture(3, 3);
  REALpicture rotated = host::Call(p, "Rotate90YVK as picture").object();
  EXPECT_GT(gLocks, 0) << "the plug-in's pixel access went through the replacement";
  host::Release(rotated);

  EXPECT_EQ(host::PatchImport(host::Module(), "KERNEL32.dll", "GlobalLock", original),
            reinterpret_cast<void*>(&CountingLock));
  int seen = gLocks;
  rotated = host::Call(p, "Rotate90YVK as picture").object();
  EXPECT_EQ(gLocks, seen);
  host::Release(rotated);
  host::Release(p);
  EXPECT_EQ(host::PatchImport(host::Module(), "KERNEL32.dll", "NoSuchFunctionYVK", original), nullptr);
  EXPECT_EQ(host::PatchImport(host::Module(), "NOSUCH.dll", "GlobalLock", original), nullptr);
  host::Unload();
}
}  // namespace
