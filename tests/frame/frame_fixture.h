// Runs the frame linked into this test program against the stand-in host, checking for leaks.
#pragma once
#include <gtest/gtest.h>

#include "frame/entry.h"
#include "frame/services.h"
#include "host/host.h"

extern "C" void REALPluginMain(Resolver resolver);

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::LoadEntry(reinterpret_cast<void*>(&REALPluginMain));
    before_ = host::LiveCounts();
    faults_ = host::Faults();
  }
  void TearDown() override {
    host::FailPicturesAfter(-1);
    EXPECT_EQ(host::LiveCounts().ToString(), before_.ToString());
    EXPECT_EQ(host::Faults(), faults_) << (host::Faults() ? host::FaultLog().back() : "");
    EXPECT_EQ(host::OutstandingLocks(), 0);
    host::Unload();
  }

 private:
  host::Counts before_;
  int faults_ = 0;
};
