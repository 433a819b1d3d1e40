// KeyCodesYVK on Wine's real keyboard functions, with the key state and the layout calls replaced where
// a test needs a pressed key or a failure.
#include <string>

#include "platform_fixture.h"

namespace {

// Gives each test a fresh KeyCodesYVK object and a set of import patches. The object is made
// before the test body can patch anything, so a test that needs a failure during construction has
// to make its own instance.
class Keys : public MainPluginTest {
 protected:
  void SetUp() override {
    MainPluginTest::SetUp();
    codes_ = host::NewInstance("KeyCodesYVK");
    ASSERT_NE(codes_, nullptr);
  }
  void TearDown() override {
    patches_.Clear();
    host::Release(codes_);
    MainPluginTest::TearDown();
  }
  int32_t CallInteger(const char* declaration, int argument) {
    return host::Call(codes_, declaration, {argument}).integer();
  }
  bool CallBoolean(const char* declaration, int argument) {
    return host::Call(codes_, declaration, {argument}).boolean();
  }

  REALobject codes_ = nullptr;
  ImportPatches patches_;
};

// These strings select the methods to call, and ClassRecord also compares them with the registered
// declarations. A changed signature has to be changed here too.
const char* const kAsciiToKeyCode = "AsciiToKeyCode(ascii as integer) as integer";
const char* const kKeyCodeToAscii = "KeyCodeToAscii(keycode as integer) as integer";
const char* const kKeyCodeToAsciiSecond = "KeyCodeToAsciiWithSecondKeyCode(keycode as integer) as integer";
const char* const kKeyDown = "TestForKeyDown(keycode as integer) as boolean";
const char* const kAsciiKeyDown = "TestForAsciiKeyDown(ascii as integer) as boolean";

// A character that no key of the layout gives.
const int kNoKeyCharacter = 0xA4;

TEST_F(Keys, TranslatesThroughTheCurrentLayout) {
  ASSERT_EQ(host::Get(codes_, "LastError").integer(), 0);
  struct Case {
    // Both cases of a letter give the same key. 'A' + 256 is 321, whose low byte is 65, so it
    // counts as 'A'. 255 is the answer for a character without a key.
    int ascii, keycode;
  } toKeyCode[] = {
      {'A', 'A'}, {'a', 'A'}, {'A' + 256, 'A'},  // only the low byte counts
      {'0', '0'}, {' ', VK_SPACE}, {kNoKeyCharacter, 255},
  };
  for (const Case& c : toKeyCode) EXPECT_EQ(CallInteger(kAsciiToKeyCode, c.ascii), c.keycode) << c.ascii;
  struct Back {
    // Keys that give no character, such as Shift, and the code 255 translate to 0. Both methods
    // must agree for every key listed.
    int keycode, ascii;
  } toAscii[] = {{'A', 'A'}, {VK_RETURN, 13}, {'7', '7'}, {VK_SHIFT, 0}, {255, 0}};
  for (const Back& c : toAscii) {
    EXPECT_EQ(CallInteger(kKeyCodeToAscii, c.keycode), c.ascii) << c.keycode;
    EXPECT_EQ(CallInteger(kKeyCodeToAsciiSecond, c.keycode), c.ascii) << c.keycode;
  }
}

int gAsked = -1;
SHORT gKeyState = 0;
// Keeps the key it was asked for and returns the state set by the test. Its signature and calling
// convention must match GetAsyncKeyState, because the plug-in calls it through its import table.
SHORT WINAPI StandInKeyState(int key) {
  gAsked = key;
  return gKeyState;
}

TEST_F(Keys, KeyDownIsTheTopBitOfTheAsyncState) {
  ASSERT_TRUE(patches_.Add("user32.dll", "GetAsyncKeyState", &StandInKeyState));
  struct Case {
    SHORT state;
    bool down;
  } cases[] = {{0, false}, {1, false}, {static_cast<SHORT>(0x8000), true}, {static_cast<SHORT>(0x8001), true}};
  // A state of 1 has only the lowest bit set and does not count as down; 0x8001 does, because its
  // top bit is set.
  for (const Case& c : cases) {
    gKeyState = c.state;
    EXPECT_EQ(CallBoolean(kKeyDown, VK_F5), c.down) << c.state;
    EXPECT_EQ(gAsked, VK_F5);
    EXPECT_EQ(CallBoolean(kAsciiKeyDown, 'q'), c.down) << c.state;
    // The character is translated to a key code before the state is asked for, so 'q' asks for the
    // key 'Q'.
    EXPECT_EQ(gAsked, 'Q');
  }
  CallBoolean(kAsciiKeyDown, kNoKeyCharacter);
  EXPECT_EQ(gAsked, 255) << "a character no key gives asks for key 255";
}

TEST_F(Keys, NameIsTheActiveLayoutsIdentifier) {
  char expected[KL_NAMELENGTH] = {};
  ASSERT_TRUE(GetKeyboardLayoutNameA(expected));
  HeldString name(host::Get(codes_, "Name").string());
  ASSERT_NE(name.get(), nullptr);
  EXPECT_EQ(host::Bytes(name.get()), expected);
  // A layout identifier is eight hexadecimal digits; the terminating NUL that Windows also writes
  // is not part of the string.
  EXPECT_EQ(host::Bytes(name.get()).size(), 8u);
  EXPECT_EQ(host::Encoding(name.get()), 0u);
}

BOOL WINAPI NoLayoutName(LPSTR) { return FALSE; }

TEST_F(Keys, NameIsNilWhenTheSystemGivesNone) {
  ASSERT_TRUE(patches_.Add("user32.dll", "GetKeyboardLayoutNameA", &NoLayoutName));
  EXPECT_EQ(host::Get(codes_, "Name").string(), nullptr);
}

HKL WINAPI NoLayout(DWORD) { return 0; }

TEST_F(Keys, AMissingLayoutShowsOnlyAsLastErrorUntilUpdate) {
  ASSERT_TRUE(patches_.Add("user32.dll", "GetKeyboardLayout", &NoLayout));
  // The patch must be in place before this instance is made, since the constructor sets LastError.
  // The fixture's own object was built with the real function.
  Held codes(host::NewInstance("KeyCodesYVK"));
  EXPECT_EQ(host::Get(codes, "LastError").integer(), -1);
  EXPECT_EQ(host::Call(codes, kAsciiToKeyCode, {'b'}).integer(), 'B') << "translations ask the system again";
  host::Call(codes, "Update");
  EXPECT_EQ(host::Get(codes, "LastError").integer(), 0);

  // Both integer properties are plain stored numbers.
  host::Set(codes, "LastError", 17);
  host::Set(codes, "State", -5);
  EXPECT_EQ(host::Get(codes, "LastError").integer(), 17);
  EXPECT_EQ(host::Get(codes, "State").integer(), -5);
  // Update resets LastError only; State keeps the value that was set.
  host::Call(codes, "Update");
  EXPECT_EQ(host::Get(codes, "LastError").integer(), 0);
  EXPECT_EQ(host::Get(codes, "State").integer(), -5);
}

TEST_F(Keys, ClassRecord) {
  // ClassRows lists the data size first, then the properties, then the methods, each in
  // registration order. Only properties with a standard accessor show an offset, so Name has none.
  const std::vector<std::string> expected = {
      "data 16 constructor",
      "LastError as Integer get standard set standard at 0",
      "State as Integer get standard set standard at 4",
      "Name as String get function set none",
      "Update",
      kAsciiToKeyCode,
      kKeyCodeToAscii,
      kKeyCodeToAsciiSecond,
      kKeyDown,
      kAsciiKeyDown,
  };
  EXPECT_EQ(ClassRows("KeyCodesYVK"), expected);
}

}  // namespace
