// Test fixture for plug-in tests: loads the deliverable once and checks after every test that it
// leaked no host object, released nothing twice and left no picture locked. New pictures are white,
// as the host makes them, unless the fixture asks for the pattern fill: the tests of operations that
// write pictures do, so that a pixel left unwritten shows instead of passing for white.
#pragma once
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "host/host.h"

// The deliverable loaded last by any fixture, so that a test program mixing deliverables reloads.
inline const char* gLoadedDeliverable = nullptr;

template <const char* const* Deliverable, host::PictureFill Fill = host::PictureFill::kWhite>
class PluginTestOf : public ::testing::Test {
 protected:
  void SetUp() override {
    host::SetPictureFill(Fill);
    if (!host::Module() || gLoadedDeliverable != *Deliverable) {
      gLoadedDeliverable = nullptr;
      ASSERT_TRUE(host::Load(*Deliverable)) << *Deliverable;
      gLoadedDeliverable = *Deliverable;
    }
    before_ = host::LiveCounts();
    faults_ = host::Faults();
  }
  void TearDown() override {
    host::RefuseNothing();  // a test that stopped half-way may have left a refusal on
    host::SetPictureFill(host::PictureFill::kWhite);
    EXPECT_EQ(host::LiveCounts().ToString(), before_.ToString()) << "host objects leaked or over-released";
    EXPECT_EQ(host::Faults(), faults_) << (host::Faults() ? host::FaultLog().back() : "");
    EXPECT_EQ(host::OutstandingLocks(), 0);
  }

 private:
  host::Counts before_;
  int faults_ = 0;
};

inline const char* const kPicturePlugin = "YVKPicturePlugin.dll";
using PictureTest = PluginTestOf<&kPicturePlugin, host::PictureFill::kPattern>;

// Holds a host reference for the length of a test.
struct Held {
  REALobject object;
  explicit Held(REALobject o) : object(o) {}
  ~Held() { host::Release(object); }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  operator REALobject() const { return object; }
  REALobject get() const { return object; }
};

// Holds a host string for the length of a test.
struct HeldString {
  REALstring string;
  explicit HeldString(REALstring s) : string(s) {}
  ~HeldString() { host::Release(string); }
  HeldString(const HeldString&) = delete;
  HeldString& operator=(const HeldString&) = delete;
  operator REALstring() const { return string; }
  REALstring get() const { return string; }
};

// A 32-bit picture of random words (fourth byte random too), made with the host's newPicture.
inline REALpicture RandomPicture(int width, int height, std::mt19937& random) {
  REALpicture p = host::NewPicture(width, height, 32);
  std::vector<uint32_t> words(static_cast<size_t>(width) * height);
  for (uint32_t& w : words) w = static_cast<uint32_t>(random());
  host::SetWords(p, words);
  return p;
}

// The words of a 32-bit picture, row 0 first.
inline std::vector<uint32_t> WordsOf(REALpicture p) { return host::Words(p); }
