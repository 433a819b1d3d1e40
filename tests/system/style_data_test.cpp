// StyleDataYVK, StyleDataListYVK and the two style string decoders, through the host.
#include <gtest/gtest.h>

#include "system_test.h"

namespace {
using StyleDataTest = MainPluginTest;

// Both decoders take the text and the style bytes and give a list, or nil when no run could be
// made.
const char* const kMac = "DecompileMacStyleDataYVK(text as string, styles as string) as StyleDataListYVK";
const char* const kWin = "DecompileWinStyleDataYVK(text as string, styles as string) as StyleDataListYVK";
const char* const kStyle = "Style(index as integer) as StyleDataYVK";

// Appends the low 16 bits of v, high byte first, which is the order the Mac decoder reads. Higher
// bits are dropped by the casts.
void Put16(std::string& b, uint32_t v) {
  b += static_cast<char>(v >> 8);
  b += static_cast<char>(v);
}

// The fields of one style record that the tests vary; the ascent and the filler byte are written
// as 0 by MacStyles.
struct MacRun {
  int32_t first;
  uint16_t height, font;
  uint8_t face;
  uint16_t size, red, green, blue;
};

// Writes a two-byte count and then 20 bytes per run: 4 for the first byte's offset, 2 each for
// height, ascent and font, 1 for the face, 1 of filler, 2 for the size and 6 for the colour. The
// count is a parameter of its own so that a test can claim more or fewer runs than follow.
std::string MacStyles(uint32_t count, const std::vector<MacRun>& runs) {
  std::string b;
  Put16(b, count);
  for (const MacRun& r : runs) {
    // The offset goes out as two halves, high one first. A negative one keeps its bit pattern: -5
    // becomes FFFF FFFB.
    Put16(b, static_cast<uint32_t>(r.first) >> 16);
    Put16(b, static_cast<uint32_t>(r.first));
    Put16(b, r.height);
    Put16(b, 0);  // ascent
    Put16(b, r.font);
    b += static_cast<char>(r.face);
    b += '\0';
    Put16(b, r.size);
    Put16(b, r.red);
    Put16(b, r.green);
    Put16(b, r.blue);
  }
  return b;
}

REALobject Decode(const char* decoder, REALstring text, const std::string& styles) {
  // The style string lives just for the call. The list returned belongs to the caller.
  HeldString s(host::NewString(styles, 0xFFFF));
  return host::CallGlobal(decoder, {text, s.get()}).object();
}

int32_t Int(REALobject o, const char* property) { return host::Get(o, property).integer(); }
bool Bool(REALobject o, const char* property) { return host::Get(o, property).boolean(); }
// A string property read through the standard accessor: the instance keeps its reference.
std::string Str(REALobject o, const char* property) {
  REALstring s = host::Get(o, property).string();
  return s ? host::Bytes(s) : "<nil>";
}

// Element number index of a list, held for the caller.
REALobject Element(REALobject list, int index) { return host::Call(list, kStyle, {index}).object(); }

TEST_F(StyleDataTest, MacRunsCoverTheTextBetweenTheirFirstBytes) {
  HeldString text(host::NewString("Hello world!", 0x600));
  // A run ends where the next begins, and the last one ends with the text: bytes 0 to 4 and 5 to
  // 11 of the 12. Face 0x05 is 1 + 4, bold and underline.
  Held list(Decode(kMac, text, MacStyles(2, {{0, 16, 3, 0x05, 12, 0xFFFF, 0x8000, 0}, {5, 14, 21, 0x7A, 9, 1, 2, 3}})));
  ASSERT_NE(list.get(), nullptr);
  EXPECT_EQ(Int(list, "Count"), 2);

  Held first(Element(list, 1));
  ASSERT_NE(first.get(), nullptr);
  EXPECT_EQ(Str(first, "Text"), "Hello");
  EXPECT_EQ(host::Encoding(host::Get(first, "Text").string()), 0x600u);
  EXPECT_EQ(Int(first, "TextLength"), 5);
  EXPECT_EQ(Int(first, "TextOffset"), 0);
  EXPECT_EQ(Int(first, "TextHeight"), 16);
  EXPECT_EQ(Int(first, "FontID"), 3);
  EXPECT_EQ(Int(first, "TextSize"), 12);
  EXPECT_EQ(Int(first, "Style"), 5);
  EXPECT_TRUE(Bool(first, "Bold"));
  EXPECT_FALSE(Bool(first, "Italic"));
  EXPECT_TRUE(Bool(first, "Underline"));
  EXPECT_EQ(Int(first, "Red"), 0xFFFF);
  EXPECT_EQ(Int(first, "Green"), 0x8000);
  EXPECT_EQ(Int(first, "Blue"), 0);
  // TextColor takes the high byte of each 16-bit component: FFFF gives FF, 8000 gives 80 and 0
  // gives 00.
  EXPECT_EQ(host::Get(first, "TextColor").word(), 0xFF8000u);
  EXPECT_EQ(Str(first, "FontName"), "<nil>");
  EXPECT_FALSE(Bool(first, "FontAvailable"));
  EXPECT_FALSE(Bool(first, "ColorAvailable"));

  Held second(Element(list, 2));
  ASSERT_NE(second.get(), nullptr);
  EXPECT_EQ(Str(second, "Text"), " world!");
  EXPECT_EQ(Int(second, "TextLength"), 7);
  EXPECT_EQ(Int(second, "TextOffset"), 5);
  // Face 0x7A: italic, outline, shadow, condense, extend.
  const char* faces[] = {"Bold", "Italic", "Underline", "Outline", "Shadow", "Condense", "Extend"};
  // The names above stand in bit order, so entry i is bit i of the face: 0x7A is 2 + 8 + 16 + 32 +
  // 64.
  const bool expected[] = {false, true, false, true, true, true, true};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(Bool(second, faces[i]), expected[i]) << faces[i];
}

TEST_F(StyleDataTest, MacStylesThatHoldNoRunGiveNil) {
  HeldString text(host::NewString("abc"));
  std::string one = MacStyles(1, {{0, 1, 1, 0, 1, 0, 0, 0}});
  // One run needs 2 + 20 = 22 bytes, so 21 hold none. A count of 0 gives nil as well, even with a
  // whole record behind it.
  EXPECT_EQ(Decode(kMac, text, one.substr(0, 21)), nullptr);
  EXPECT_EQ(Decode(kMac, text, MacStyles(0, {{0, 1, 1, 0, 1, 0, 0, 0}})), nullptr);
  EXPECT_EQ(Decode(kMac, text, ""), nullptr);
  EXPECT_EQ(host::CallGlobal(kMac, {text.get(), nullptr}).object(), nullptr);

  Held whole(Decode(kMac, text, one));
  ASSERT_NE(whole.get(), nullptr);
  Held run(Element(whole, 1));
  EXPECT_EQ(Str(run, "Text"), "abc");
}

TEST_F(StyleDataTest, MacHostileRunsStayInsideBothStrings) {
  HeldString text(host::NewString("0123456789"));
  // Claims 1000 runs, holds three: one before the text, one past it, one that goes backwards.
  std::string styles = MacStyles(1000, {{-5, 0, 0, 0, 0, 0, 0, 0}, {50, 0, 0, 0, 0, 0, 0, 0}, {4, 0, 0, 0, 0, 0, 0, 0}});
  styles += std::string(19, '\x7F');  // part of a fourth record
  Held list(Decode(kMac, text, styles));
  ASSERT_NE(list.get(), nullptr);
  // The number of runs is limited by the bytes present: after the count there are 79, which is
  // three records of 20 and a rest of 19 that is ignored.
  EXPECT_EQ(Int(list, "Count"), 3);
  struct Expected {
    int32_t offset;
    const char* text;
    int32_t length;
  } runs[] = {{-5, "0123456789", 10}, {50, "<nil>", 0}, {4, "456789", 6}};
  for (int i = 0; i < 3; ++i) {
    Held run(Element(list, i + 1));
    ASSERT_NE(run.get(), nullptr);
    EXPECT_EQ(Int(run, "TextOffset"), runs[i].offset) << i;
    EXPECT_EQ(Str(run, "Text"), runs[i].text) << i;
    EXPECT_EQ(Int(run, "TextLength"), runs[i].length) << i;
  }
}

TEST_F(StyleDataTest, MacRunsOfAnEmptyTextHaveNoText) {
  // An empty text and nil must act alike: the runs are still made, without text.
  for (REALstring text : {host::NewString(""), static_cast<REALstring>(nullptr)}) {
    Held list(Decode(kMac, text, MacStyles(2, {{0, 1, 1, 1, 1, 0, 0, 0}, {3, 1, 1, 1, 1, 0, 0, 0}})));
    ASSERT_NE(list.get(), nullptr);
    Held run(Element(list, 2));
    EXPECT_EQ(Str(run, "Text"), "<nil>");
    EXPECT_EQ(Int(run, "TextLength"), 0);
    host::Release(text);
  }
}

TEST_F(StyleDataTest, WindowsRecordsGiveOneCharacterEach) {
  HeldString text(host::NewString("abc", 0x8000100));
  // A record is a flag byte, then the optional parts, then a size byte. Flag 1 is bold, 2 italic,
  // 4 underline; 8 announces a length byte and a name, 16 three colour bytes. 0x19 is 16 + 8 + 1,
  // so this record has 1 + 6 + 3 + 1 = 11 bytes.
  const std::string styles = std::string("\x19\x05" "Arial" "\x0A\x14\x1E\x0C", 11)  // bold, name, colour, 12
                             + std::string("\x06\x09", 2)                            // italic underline, 9
                             + std::string("\x10\x01\x02\x03\x07", 5);              // colour, 7
  Held list(Decode(kWin, text, styles));
  ASSERT_NE(list.get(), nullptr);
  EXPECT_EQ(Int(list, "Count"), 3);

  Held a(Element(list, 1));
  EXPECT_TRUE(Bool(a, "Bold"));
  EXPECT_EQ(Int(a, "Style"), 1);
  EXPECT_EQ(Str(a, "FontName"), "Arial");
  EXPECT_EQ(host::Encoding(host::Get(a, "FontName").string()), 0u);
  EXPECT_TRUE(Bool(a, "FontAvailable"));
  EXPECT_TRUE(Bool(a, "ColorAvailable"));
  // A colour byte is widened by 257, which repeats it in both halves: 0x0A gives 0x0A0A, or 2570.
  // The bytes come in the order red, blue, green, so 0x14 lands in Blue (5140) and 0x1E in Green
  // (7710).
  EXPECT_EQ(Int(a, "Red"), 2570);
  EXPECT_EQ(Int(a, "Blue"), 5140);
  EXPECT_EQ(Int(a, "Green"), 7710);
  EXPECT_EQ(host::Get(a, "TextColor").word(), 0u);
  EXPECT_EQ(Int(a, "TextSize"), 12);
  EXPECT_EQ(Str(a, "Text"), "a");
  EXPECT_EQ(host::Encoding(host::Get(a, "Text").string()), 0x8000100u);
  EXPECT_EQ(Int(a, "TextLength"), 0);
  EXPECT_EQ(Int(a, "TextOffset"), 0);

  // Without a colour of its own, a record repeats the last colour seen.
  Held b(Element(list, 2));
  EXPECT_EQ(Int(b, "Style"), 6);
  EXPECT_FALSE(Bool(b, "Bold"));
  EXPECT_TRUE(Bool(b, "Italic"));
  EXPECT_TRUE(Bool(b, "Underline"));
  EXPECT_FALSE(Bool(b, "ColorAvailable"));
  EXPECT_EQ(Int(b, "Red"), 2570);
  EXPECT_EQ(Str(b, "FontName"), "<nil>");
  EXPECT_FALSE(Bool(b, "FontAvailable"));
  EXPECT_EQ(Str(b, "Text"), "b");

  Held c(Element(list, 3));
  // This record's own colour bytes 1, 2 and 3 replace the remembered ones: 257, 514 and 771.
  EXPECT_EQ(Int(c, "Red"), 257);
  EXPECT_EQ(Int(c, "Blue"), 514);
  EXPECT_EQ(Int(c, "Green"), 771);
  EXPECT_EQ(Str(c, "Text"), "c");
}

TEST_F(StyleDataTest, WindowsHostileRecords) {
  HeldString text(host::NewString("xy"));
  // Before any colour the components are 0.
  Held plain(Decode(kWin, text, std::string("\x00\x0A", 2)));
  ASSERT_NE(plain.get(), nullptr);
  Held first(Element(plain, 1));
  EXPECT_EQ(Int(first, "Red"), 0);
  EXPECT_FALSE(Bool(first, "ColorAvailable"));

  // Three whole records over a two-byte text, then a cut one: the third has no character.
  Held list(Decode(kWin, text, std::string("\x00\x0A\x00\x0B\x00\x0C\x08\xC8" "ab", 10)));
  ASSERT_NE(list.get(), nullptr);
  EXPECT_EQ(Int(list, "Count"), 3);
  Held third(Element(list, 3));
  EXPECT_EQ(Str(third, "Text"), "<nil>");
  EXPECT_EQ(Int(third, "TextSize"), 12);

  // A name of no bytes is no name.
  Held unnamed(Decode(kWin, text, std::string("\x08\x00\x09", 3)));
  Held u(Element(unnamed, 1));
  EXPECT_EQ(Str(u, "FontName"), "<nil>");
  EXPECT_FALSE(Bool(u, "FontAvailable"));

  EXPECT_EQ(Decode(kWin, text, ""), nullptr);
  // Flag 16 asks for three colour bytes and a size, and one byte follows.
  EXPECT_EQ(Decode(kWin, text, std::string("\x10\x01", 2)), nullptr) << "no whole record";
  EXPECT_EQ(host::CallGlobal(kWin, {nullptr, nullptr}).object(), nullptr);
  // The temporary HeldString lasts until the end of the full expression, so its string stays valid
  // during the call. Missing text does not stop the decoder: the record still gives an element.
  Held noText(host::CallGlobal(kWin, {nullptr, HeldString(host::NewString("\x01\x05")).get()}).object());
  ASSERT_NE(noText.get(), nullptr);
}

TEST_F(StyleDataTest, StyleIndexWalksTheElementsNotCount) {
  HeldString text(host::NewString("ab"));
  Held list(Decode(kWin, text, std::string("\x01\x05\x02\x06", 4)));
  ASSERT_NE(list.get(), nullptr);
  // Indexes start at 1. Zero, negative ones and those past the last element give nil.
  EXPECT_EQ(Element(list, 0), nullptr);
  EXPECT_EQ(Element(list, -1), nullptr);
  EXPECT_EQ(Element(list, 3), nullptr);
  // Count can be written like any property, so it says nothing certain about the elements. Index
  // 100 is still nil after this.
  host::Set(list, "Count", 100);
  EXPECT_EQ(Int(list, "Count"), 100);
  EXPECT_EQ(Element(list, 100), nullptr);

  // Each call gives the caller a reference of its own; the element outlives the list.
  REALobject second = Element(list, 2);
  ASSERT_NE(second, nullptr);
  // One reference is the list's and one the caller's.
  EXPECT_EQ(host::RefCount(second), 2);
  host::Release(list.object);
  // The list was released by hand, so Held must not release it a second time when the test ends.
  list.object = nullptr;
  EXPECT_EQ(host::RefCount(second), 1);
  EXPECT_EQ(Str(second, "Text"), "b");
  host::Release(second);
}

TEST_F(StyleDataTest, ColourSettersKeepTheComponentsConsistent) {
  Held style(host::NewInstance("StyleDataYVK"));
  // Each byte is repeated to fill 16 bits: 0x12 becomes 0x1212.
  host::Set(style, "TextColor", 0x123456);
  EXPECT_EQ(Int(style, "Red"), 0x1212);
  EXPECT_EQ(Int(style, "Green"), 0x3434);
  EXPECT_EQ(Int(style, "Blue"), 0x5656);
  EXPECT_TRUE(Bool(style, "ColorAvailable"));
  // Setting one component rebuilds its byte of TextColor from the high half: FF00 gives FF, and
  // 00FF further down gives 00. The other two bytes stay.
  host::Set(style, "Green", 0xFF00);
  EXPECT_EQ(host::Get(style, "TextColor").word(), 0x12FF56u);
  host::Set(style, "Red", 0x00FF);
  host::Set(style, "Blue", 0xABCD);
  EXPECT_EQ(host::Get(style, "TextColor").word(), 0x00FFABu);

  Held fresh(host::NewInstance("StyleDataYVK"));
  // One component is enough to mark a colour as available; the two not set count as 0.
  host::Set(fresh, "Blue", 0x4000);
  EXPECT_TRUE(Bool(fresh, "ColorAvailable"));
  EXPECT_EQ(host::Get(fresh, "TextColor").word(), 0x000040u);
}

TEST_F(StyleDataTest, FontSettersExcludeEachOther) {
  Held style(host::NewInstance("StyleDataYVK"));
  HeldString name(host::NewString("Geneva"));
  host::Set(style, "FontID", 7);
  host::Set(style, "FontName", name.get());
  // Setting the name clears the ID, and setting the ID below releases the name, so an instance has
  // one or the other.
  EXPECT_EQ(Int(style, "FontID"), 0);
  EXPECT_EQ(Str(style, "FontName"), "Geneva");
  EXPECT_TRUE(Bool(style, "FontAvailable"));
  EXPECT_EQ(host::RefCount(name.get()), 2);

  // The count must come out unchanged, so the setter has to balance taking the new reference with
  // dropping the old one, though both are the same string.
  host::Set(style, "FontName", name.get());  // the string it already holds
  EXPECT_EQ(host::RefCount(name.get()), 2);

  host::Set(style, "FontID", 21);
  EXPECT_EQ(Int(style, "FontID"), 21);
  EXPECT_EQ(Str(style, "FontName"), "<nil>");
  EXPECT_EQ(host::RefCount(name.get()), 1);
  EXPECT_TRUE(Bool(style, "FontAvailable"));

  host::Set(style, "FontAvailable", false);
  // Nil still clears the ID, 21 before, although it leaves the flag alone.
  host::Set(style, "FontName", nullptr);
  EXPECT_FALSE(Bool(style, "FontAvailable")) << "nil leaves FontAvailable as it was";
  EXPECT_EQ(Int(style, "FontID"), 0);
}

TEST_F(StyleDataTest, TextSetterKeepsTheLength) {
  Held style(host::NewInstance("StyleDataYVK"));
  HeldString text(host::NewString("four"));
  host::Set(style, "Text", text.get());
  EXPECT_EQ(Int(style, "TextLength"), 4);
  EXPECT_EQ(host::RefCount(text.get()), 2);
  // Nil releases the old text and takes the length back to 0 with it.
  host::Set(style, "Text", nullptr);
  EXPECT_EQ(Int(style, "TextLength"), 0);
  EXPECT_EQ(host::RefCount(text.get()), 1);
  // The destructor releases what the instance still holds.
  host::Set(style, "Text", text.get());
  host::Set(style, "FontName", text.get());
  // One reference is the test's, one is held as Text and one as FontName. Locals go in reverse
  // order, so text lets go first and the instance's destructor drops the last two.
  EXPECT_EQ(host::RefCount(text.get()), 3);
}

// Without PluginNewInstance no element can be made: both decoders give nil, and the font names made
// for the records are released again.
class StyleDataWithoutInstances : public MissingServices {
 protected:
  void SetUp() override { LoadWithout("PluginNewInstance"); }
};

TEST_F(StyleDataWithoutInstances, DecodersGiveNilAndKeepNothing) {
  HeldString text(host::NewString("ab"));
  // Both records carry a name (5 and 2 bytes), so two name strings are made before the missing
  // elements show, and both need releasing. The records take 11 and 5 bytes.
  EXPECT_EQ(Decode(kWin, text, std::string("\x19\x05" "Arial" "\x01\x02\x03\x0C" "\x08\x02" "Hi" "\x09", 16)),
            nullptr);
  EXPECT_EQ(Decode(kMac, text, MacStyles(2, {{0, 1, 1, 1, 1, 0, 0, 0}, {1, 1, 1, 1, 1, 0, 0, 0}})), nullptr);
}

}  // namespace
