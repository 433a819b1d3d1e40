// The standard alert, with the system's message box replaced in the plug-in's imports so that no real,
// blocking box appears: its text bytes, caption and flags, and the button answered. Then the menu
// classes' fixed results and assignment forms.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "interface_test.h"
#include "support/import_patch.h"

namespace {
// What the replaced message box was given.
struct BoxCall {
  HWND owner;
  std::string text;     // as the system reads it: up to the first zero byte
  std::string raw;      // the first gRawLength bytes of the text buffer
  bool hasCaption;
  std::string caption;
  UINT style;
};
std::vector<BoxCall> gBoxes;
// Bytes FakeMessageBox copies from the text buffer, zeros included. A test must set it to no more
// than the length of the text it expects with its terminator, or the copy runs past the buffer; 0
// leaves raw empty.
size_t gRawLength = 0;
int gPressed = IDOK;
// Runs inside the box, as the program's event code may while the box waits.
std::function<void()> gWhileShown;

// Runs the callback first and reads text and caption only afterwards, so a string that the
// callback caused to be freed would be read too late and show up in the test. The record holds
// copies because the buffers belong to the caller and need not outlive this call.
int WINAPI FakeMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style) {
  if (gWhileShown) gWhileShown();
  BoxCall call{owner, text ? text : "", std::string(), caption != nullptr, caption ? caption : "", style};
  if (text) call.raw.assign(text, gRawLength);
  gBoxes.push_back(call);
  return gPressed;
}

// The replacement goes in after the base SetUp and is cleared before the base TearDown. The
// recorded boxes and the chosen answer are globals, so SetUp resets them to keep one test's state
// out of the next.
class Alerts : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    // A fatal failure in SetUp keeps the test framework from running the test body, so no alert
    // can then reach the real box and block the run.
    ASSERT_NE(patches_.Add("USER32.dll", "MessageBoxA", &FakeMessageBox), nullptr)
        << "the message box must be replaced before any alert runs";
    gBoxes.clear();
    gRawLength = 0;
    gPressed = IDOK;
    gWhileShown = nullptr;
  }
  void TearDown() override {
    // The callback may capture a test's locals by reference, and those are gone by now.
    gWhileShown = nullptr;
    patches_.Clear();
    MenuTest::TearDown();
  }
  // Sets a string property from bytes; nil for a null pointer.
  static void SetString(REALobject alert, const char* property, const std::string* bytes) {
    REALstring s = bytes ? host::NewString(*bytes) : nullptr;
    host::Set(alert, property, s);
    // Gives up the creator's reference, leaving the property's own as the one that keeps the
    // string alive. For a nil property this releases null.
    host::Release(s);
  }

 private:
  ImportPatches patches_;
};

TEST_F(Alerts, ShortTitleWithStopIconAndOk) {
  Held alert(host::NewInstance("StandardAlertYVK"));
  std::string title = "Disk full";
  SetString(alert, "Error", &title);
  // "Disk full" has 9 bytes, so 12 are captured: the text, the two bytes of the line break and the
  // terminating zero.
  gRawLength = title.size() + 3;
  host::Call(alert, "Run");
  ASSERT_EQ(gBoxes.size(), 1u);
  EXPECT_EQ(gBoxes[0].owner, nullptr);
  EXPECT_EQ(gBoxes[0].raw, std::string("Disk full\r\n\0", 12));
  EXPECT_FALSE(gBoxes[0].hasCaption) << "a nil title passes no caption";
  // Neither Type nor WindowsButtons was set, so their initial 0 picks the stop icon and a single
  // OK button.
  EXPECT_EQ(gBoxes[0].style, static_cast<UINT>(MB_ICONHAND | MB_OK));
  EXPECT_EQ(host::Get(alert, "ResultButton").integer(), IDOK);
  EXPECT_EQ(host::Get(alert, "ResultError").integer(), 0);
  host::Call(alert, "Close");
}

// Runs all 6 * 9 * 6 * 2 = 648 combinations on one alert object, so a flag left over from the
// previous run would show up as a wrong style.
TEST_F(Alerts, StyleFromTypeButtonsDefaultAndHelp) {
  struct Choice {
    int32_t value;
    UINT flags;
  };
  // Only 0 to 2 name an icon; 3, 7 and -1 are out of range and must add no flag.
  const Choice types[] = {{0, MB_ICONHAND}, {1, MB_ICONEXCLAMATION}, {2, MB_ICONASTERISK}, {3, 0}, {7, 0}, {-1, 0}};
  // Values outside 0 to 5, here 6, 9 and -2, fall back to a single OK button.
  const Choice buttons[] = {{0, MB_OK},          {1, MB_OKCANCEL}, {2, MB_RETRYCANCEL},        {3, MB_YESNO},
                            {4, MB_YESNOCANCEL}, {5, MB_ABORTRETRYIGNORE}, {6, MB_OK}, {9, MB_OK}, {-2, MB_OK}};
  // The default button is counted from 1 to 4; 0 and 5 are out of range and select the first
  // button.
  const Choice defaults[] = {{0, MB_DEFBUTTON1}, {1, MB_DEFBUTTON1}, {2, MB_DEFBUTTON2},
                             {3, MB_DEFBUTTON3}, {4, MB_DEFBUTTON4}, {5, MB_DEFBUTTON1}};
  const Choice helps[] = {{0, 0}, {1, MB_HELP}};
  Held alert(host::NewInstance("StandardAlertYVK"));
  for (const Choice& type : types)
    for (const Choice& button : buttons)
      for (const Choice& byDefault : defaults)
        for (const Choice& help : helps) {
          host::Set(alert, "Type", type.value);
          host::Set(alert, "WindowsButtons", button.value);
          host::Set(alert, "WhichisDefaultButton", byDefault.value);
          host::Set(alert, "HelpButton", help.value != 0);
          // Emptied for each combination so that the single entry checked below belongs to this
          // run.
          gBoxes.clear();
          host::Call(alert, "Run");
          ASSERT_EQ(gBoxes.size(), 1u);
          // For example Type 1, WindowsButtons 3, WhichisDefaultButton 2 and HelpButton 1 give
          // 0x30 | 0x4 | 0x100 | 0x4000 = 0x4134.
          EXPECT_EQ(gBoxes[0].style, type.flags | button.flags | byDefault.flags | help.flags)
              << "Type " << type.value << ", WindowsButtons " << button.value << ", WhichisDefaultButton "
              << byDefault.value << ", HelpButton " << help.value;
        }
}

TEST_F(Alerts, ResultButtonIsTheButtonPressed) {
  Held alert(host::NewInstance("StandardAlertYVK"));
  host::Set(alert, "WindowsButtons", 3);
  host::Set(alert, "WhichisDefaultButton", 2);
  // 0 when the box failed to appear, then IDOK, IDCANCEL, IDABORT, IDRETRY, IDIGNORE, IDYES, IDNO.
  for (int pressed : {IDYES, 0, IDOK, IDCANCEL, IDABORT, IDRETRY, IDIGNORE, IDNO}) {
    gPressed = pressed;
    // A leftover 99 is planted so that the 0 read below proves Run writes the field, even when the
    // box answers 0.
    host::Set(alert, "ResultError", 99);
    host::Call(alert, "Run");
    // The answer is passed on unchanged, including ones such as IDABORT that a yes/no box does not
    // offer.
    EXPECT_EQ(host::Get(alert, "ResultButton").integer(), pressed);
    EXPECT_EQ(host::Get(alert, "ResultError").integer(), 0);
  }
  // The list is not emptied inside the loop, so eight answers leave eight records, and the first
  // still holds the style of the first run.
  EXPECT_EQ(gBoxes.size(), 8u);
  EXPECT_EQ(gBoxes[0].style, static_cast<UINT>(MB_ICONHAND | MB_YESNO | MB_DEFBUTTON2));
}

TEST_F(Alerts, TextIsErrorLineBreakExplanation) {
  // The length 4 is given explicitly because the text contains zero bytes; without it the string
  // would end after "a".
  const std::string longText(40000, 'L'), zeros("a\0b\0", 4), one("x");
  struct Case {
    const std::string* error;
    const std::string* explanation;
    std::string shown;  // what the box reads, up to the first zero byte
  } cases[] = {
      {nullptr, nullptr, "\r\n"},
      {&one, nullptr, "x\r\n"},
      {nullptr, &one, "\r\nx"},
      {&zeros, &one, "a"},
      {&one, &zeros, "x\r\na"},
      {&longText, &longText, longText + "\r\n" + longText},
  };
  Held alert(host::NewInstance("StandardAlertYVK"));
  for (const Case& c : cases) {
    SetString(alert, "Error", c.error);
    SetString(alert, "Explanation", c.explanation);
    // A nil string is expected to contribute no bytes, just like an empty one.
    std::string error = c.error ? *c.error : "", explanation = c.explanation ? *c.explanation : "";
    // The whole buffer, zeros included. For error "a\0b\0" and explanation "x" that is 4 + 2 + 1 +
    // 1 = 8 bytes, although the box reads only "a". The two long texts give 80003 bytes, so a
    // fixed-size buffer or a cut-off text would fail here.
    std::string raw = error + "\r\n" + explanation + std::string(1, '\0');
    gRawLength = raw.size();
    gBoxes.clear();
    host::Call(alert, "Run");
    ASSERT_EQ(gBoxes.size(), 1u);
    EXPECT_EQ(gBoxes[0].raw, raw) << "error " << error.size() << " bytes, explanation " << explanation.size();
    EXPECT_EQ(gBoxes[0].text, c.shown);
  }
  host::Call(alert, "Close");
}

// Nil and empty titles must stay apart: nil passes a null caption, for which the system shows its
// own default title, while an empty string passes a pointer to an empty text. A title with a zero
// inside is read only up to it.
TEST_F(Alerts, CaptionIsTheWindowsTitle) {
  const std::string box = "My Box", empty = "", zero("Ti\0tle", 6);
  struct Case {
    const std::string* title;
    bool hasCaption;
    std::string caption;
  } cases[] = {{&box, true, "My Box"}, {nullptr, false, ""}, {&empty, true, ""}, {&zero, true, "Ti"}};
  Held alert(host::NewInstance("StandardAlertYVK"));
  for (const Case& c : cases) {
    SetString(alert, "WindowsTitle", c.title);
    gBoxes.clear();
    host::Call(alert, "Run");
    ASSERT_EQ(gBoxes.size(), 1u);
    EXPECT_EQ(gBoxes[0].hasCaption, c.hasCaption);
    EXPECT_EQ(gBoxes[0].caption, c.caption);
  }
  host::Call(alert, "Close");
}

TEST_F(Alerts, TitleReplacedWhileTheBoxIsOpenStaysValid) {
  Held alert(host::NewInstance("StandardAlertYVK"));
  std::string first = "First title";
  SetString(alert, "WindowsTitle", &first);
  // Keeps the bare pointer to follow the count. The property holds one reference and the running
  // alert a second; replacing the title inside the box drops the first and leaves 1, and closing
  // the box drops the last and leaves 0.
  REALstring shown = host::Get(alert, "WindowsTitle").string();
  gWhileShown = [&] {
    std::string second = "Second";
    SetString(alert, "WindowsTitle", &second);
    EXPECT_EQ(host::RefCount(shown), 1) << "the box's caption is still held";
  };
  host::Call(alert, "Run");
  ASSERT_EQ(gBoxes.size(), 1u);
  // FakeMessageBox copies the caption after the callback has replaced the title, so this also
  // shows that the first string's bytes were still readable then.
  EXPECT_EQ(gBoxes[0].caption, "First title");
  EXPECT_EQ(host::RefCount(shown), 0) << "released once the box is closed";
  host::Call(alert, "Close");
}

// The text buffer refused: the box is not shown and the results tell so.
void* gOriginalCalloc = nullptr;
// Declared __cdecl to match the C runtime function it stands in for. It refuses any size, so the
// patch is kept around the single Run call.
void* __cdecl RefusingCalloc(size_t, size_t) { return nullptr; }

TEST_F(Alerts, RefusedTextBufferShowsNothing) {
  Held alert(host::NewInstance("StandardAlertYVK"));
  // A leftover answer is planted so that the 0 expected below shows that Run overwrote it although
  // no box appeared.
  host::Set(alert, "ResultButton", 6);
  gOriginalCalloc = host::PatchImport(host::Module(), "msvcrt.dll", "calloc", reinterpret_cast<void*>(&RefusingCalloc));
  ASSERT_NE(gOriginalCalloc, nullptr);
  host::Call(alert, "Run");
  // Put back before the checks, so that later calls into the plug-in, including the alert's
  // release, can allocate again.
  host::PatchImport(host::Module(), "msvcrt.dll", "calloc", gOriginalCalloc);
  EXPECT_TRUE(gBoxes.empty());
  EXPECT_EQ(host::Get(alert, "ResultButton").integer(), 0);
  EXPECT_EQ(host::Get(alert, "ResultError").integer(), -1);
}

TEST_F(Alerts, CloseReleasesTheStringsAndKeepsTheRest) {
  const char* strings[] = {"Error", "Explanation", "DefaultButtonCaption", "CancelButtonCaption",
                           "OtherButtonCaption", "WindowsTitle"};
  // A plain reference instead of Held, because the test itself must release the object at a chosen
  // point and then look at the string counts.
  REALobject alert = host::NewInstance("StandardAlertYVK");
  std::vector<REALstring> held;
  for (const char* property : strings) {
    held.push_back(host::NewString(property));
    host::Set(alert, property, held.back());
    // One reference belongs to the list in this test and one to the property.
    EXPECT_EQ(host::RefCount(held.back()), 2) << property;
  }
  // This answer and the Type below are nonzero, so it is visible that Close leaves them alone.
  gPressed = IDCANCEL;
  host::Set(alert, "Type", 2);
  host::Call(alert, "Run");
  host::Call(alert, "Close");
  for (size_t i = 0; i < held.size(); ++i) {
    EXPECT_EQ(host::Get(alert, strings[i]).string(), nullptr) << strings[i];
    // Back to the test's own reference, so Close dropped exactly the property's one.
    EXPECT_EQ(host::RefCount(held[i]), 1) << strings[i];
  }
  EXPECT_EQ(host::Get(alert, "ResultButton").integer(), IDCANCEL);
  EXPECT_EQ(host::Get(alert, "Type").integer(), 2);
  host::Call(alert, "Close");  // safe twice, and before the destructor
  // Strings set again are released by the destructor.
  host::Set(alert, "Error", held[0]);
  // The index follows the order of the property names above: 5 is WindowsTitle, as 0 is Error.
  host::Set(alert, "WindowsTitle", held[5]);
  host::Release(alert);
  for (REALstring s : held) {
    // Holds for the two strings set again, which the destructor released, and for the other four,
    // which it must not release a second time after Close.
    EXPECT_EQ(host::RefCount(s), 1);
    host::Release(s);
  }
}

// Assigned properties keep nonzero values while the next one is still expected to read 0, so two
// properties sharing the same storage would be noticed.
TEST_F(Alerts, EveryPropertyIsAssignable) {
  Held alert(host::NewInstance("StandardAlertYVK"));
  int32_t value = 1;
  for (const PropertyEntry& p : host::FindClass("StandardAlertYVK")->properties) {
    if (std::string(p.type) == "String") continue;
    EXPECT_EQ(host::Get(alert, p.name).integer(), 0) << p.name;
    // Booleans take 1, while integers count up from 2 so that no two of them get the same value.
    host::Set(alert, p.name, std::string(p.type) == "Boolean" ? 1 : ++value);
    EXPECT_EQ(host::Get(alert, p.name).integer(), std::string(p.type) == "Boolean" ? 1 : value) << p.name;
  }
}

// ---- menus ----
using Menus = MenuTest;

// The registered method of a class or extension with exactly this declaration.
const host::Method* MethodOf(const char* owner, const char* declaration) {
  // The declaration must match the registered text in full, letter case included: the tables below
  // contain both "as boolean" and "as Boolean". With no match the result is null, so callers
  // assert before using it.
  for (const host::ClassInfo* c : host::Classes())
    if (c->name == owner)
      for (const host::Method& m : c->methods)
        if (m.declaration == declaration) return &m;
  return nullptr;
}

// Every reading form: its fixed result, before and after an assignment where one exists.
TEST_F(Menus, FixedResultsAndIgnoredAssignments) {
  // The rows below share these objects, and DisposeMenu runs before later rows call the same menu,
  // so it must leave the object usable.
  Held menu(host::NewInstance("MenuYVK")), bar(host::NewInstance("MenuBarYVK"));
  Held application(host::NewHostObject("application")), popup(host::NewHostObject("PopupMenu"));
  HeldString text(host::NewString("item"));
  // The kind decides which value is assigned to a row; kNone marks methods without a result, which
  // are only called.
  enum Kind { kInteger, kBoolean, kString, kObject, kNone };
  struct Case {
    REALobject self;
    const char* declaration;
    std::vector<host::Arg> args;
    Kind kind;
    int32_t result;  // the word read; strings and objects read nil
    bool assignable;
  } cases[] = {
      {bar, "Item(index as integer) as MenuYVK", {1}, kObject, 0, false},
      {bar, "MenuBarVisible as boolean", {}, kBoolean, 1, true},
      {bar, "PreferencesMenuEnabled as boolean", {}, kBoolean, 0, true},
      {bar, "PreferencesMenuText as string", {}, kString, 0, true},
      {bar, "PreferencesMenuCommandKey as string", {}, kString, 0, true},
      {bar, "PreferencesMenuIconResID as Integer", {}, kInteger, 0, true},
      {bar, "PreferencesMenuVisible as Boolean", {}, kBoolean, 1, true},
      {bar, "PreferencesMenuSeparatorVisible as Boolean", {}, kBoolean, 1, true},
      {bar, "QuitMenuSeparatorVisible as boolean", {}, kBoolean, 1, true},
      {bar, "QuitMenuText as string", {}, kString, 0, true},
      {bar, "QuitMenuCommandKey as string", {}, kString, 0, true},
      {bar, "QuitMenuIconResID as Integer", {}, kInteger, 0, true},
      {bar, "QuitMenuVisible as Boolean", {}, kBoolean, 1, true},
      {bar, "HideMenuText as string", {}, kString, 0, true},
      {bar, "HideOthersMenuText as string", {}, kString, 0, true},
      {bar, "ShowAllMenuText as string", {}, kString, 0, true},
      {bar, "CreateStandardWindowMenu", {}, kNone, 0, false},
      {bar, "Close", {}, kNone, 0, false},
      {menu, "SubMenu(index as integer) as MenuYVK", {2}, kObject, 0, true},
      {menu, "MenuTitleCFString as object", {}, kObject, 0, true},
      {menu, "MenuTitle as string", {}, kString, 0, true},
      {menu, "MenuIconHandle as integer", {}, kInteger, 0, true},
      {menu, "FontName(index as integer) as string", {0}, kString, 0, true},
      {menu, "Count as integer", {}, kInteger, 0, false},
      {menu, "TextEncoding(index as integer) as integer", {1}, kInteger, 0, true},
      {menu, "Bold(index as integer) as boolean", {1}, kBoolean, 0, true},
      {menu, "Italic(index as integer) as boolean", {1}, kBoolean, 0, true},
      {menu, "Underline(index as integer) as boolean", {1}, kBoolean, 0, true},
      {menu, "Outline(index as integer) as boolean", {1}, kBoolean, 0, true},
      {menu, "Shadow(index as integer) as boolean", {1}, kBoolean, 0, true},
      {menu, "Condense(index as integer) as boolean", {1}, kBoolean, 0, true},
      {menu, "Extend(index as integer) as boolean", {1}, kBoolean, 0, true},
      {menu, "Mark(index as integer) as integer", {1}, kInteger, 0, true},
      {menu, "CommandID(index as integer) as integer", {1}, kInteger, 0, true},
      {menu, "IconResID(index as integer) as integer", {1}, kInteger, 0, true},
      {menu, "CommandKey(index as integer) as string", {1}, kString, 0, true},
      {menu, "Text(index as integer) as string", {1}, kString, 0, true},
      {menu, "AppendItems(description as string)", {text.string}, kNone, 0, false},
      {menu, "InsertItems(description as string,afteritem as integer)", {text.string, 1}, kNone, 0, false},
      {menu, "AppendItem(description as string)", {text.string}, kNone, 0, false},
      {menu, "InsertItem(description as string,afteritem as integer)", {text.string, 1}, kNone, 0, false},
      {menu, "DeleteItem(index as integer)", {1}, kNone, 0, false},
      {menu, "MenuFont as string", {}, kString, 0, true},
      {menu, "MenuFontSize as integer", {}, kInteger, -1, true},
      {menu, "DisposeMenu", {}, kNone, 0, false},
      {menu, "Enabled(index as integer) as boolean", {1}, kBoolean, 0, true},
      {menu, "IconEnabled(index as integer) as boolean", {1}, kBoolean, 0, true},
      {menu, "NewMenu(id as integer, name as string) as boolean", {128, text.string}, kBoolean, 0, false},
      {menu, "Close", {}, kNone, 0, false},
      {application, "DockTileMenuYVK as MenuYVK", {}, kObject, 0, true},
      {popup, "MenuYVK as MenuYVK", {}, kObject, 0, false},
  };
  for (const Case& c : cases) {
    host::Value read = host::Call(c.self, c.declaration, c.args);
    if (c.kind != kNone) EXPECT_EQ(read.integer(), c.result) << c.declaration;
    // The owner's name is found by comparing object pointers; whatever is not one of the first
    // three is taken to be the popup menu.
    const char* owner = c.self == menu.get()          ? "MenuYVK"
                        : c.self == bar.get()         ? "MenuBarYVK"
                        : c.self == application.get() ? "application"
                                                      : "PopupMenu";
    const host::Method* m = MethodOf(owner, c.declaration);
    ASSERT_NE(m, nullptr) << c.declaration;
    // Checks the table against the registration in both directions: a setter that is missing and
    // one that is not expected both fail.
    EXPECT_EQ(m->setter != nullptr, c.assignable) << c.declaration;
    if (!c.assignable) continue;
    // The value must differ from the fixed result, or an assignment that took effect would go
    // unseen. Booleans take the opposite, and integers add 7: MenuFontSize reads -1, is assigned 6
    // and must still read -1.
    host::Arg value = c.kind == kString ? host::Arg(text.string)
                      : c.kind == kObject ? host::Arg(menu.get())
                      : c.kind == kBoolean ? host::Arg(c.result == 0)
                                           : host::Arg(c.result + 7);
    host::Assign(c.self, c.declaration, c.args, value);
    EXPECT_EQ(host::Call(c.self, c.declaration, c.args).integer(), c.result) << c.declaration << " after assignment";
  }
  // Only the test's own reference may remain after all the calls and assignments that were given
  // this string.
  EXPECT_EQ(host::RefCount(text.string), 1) << "assigned strings are not kept";
  EXPECT_EQ(host::RefCount(menu.get()), 1) << "assigned menus are not kept";
}

TEST_F(Menus, AssignmentOnlyFormsAndHandle) {
  Held menu(host::NewInstance("MenuYVK"));
  HeldString selector(host::NewString("icns"));
  struct Case {
    const char* declaration;
    host::Arg value;
  } cases[] = {
      {"IconSelector(index as integer) as string", selector.string},
      {"IconRefHandle(index as integer) as integer", 1234},
      {"IconCGImageHandle(index as integer) as integer", 5},
      {"IconCFStringHandle(index as integer) as integer", -1},
  };
  for (const Case& k : cases) {
    const host::Method* m = MethodOf("MenuYVK", k.declaration);
    ASSERT_NE(m, nullptr) << k.declaration;
    // The declaration is registered with a setter alone, so there is no value to read back; the
    // test can only make the assignment and check that the string's count is unchanged.
    EXPECT_EQ(m->function, nullptr) << k.declaration << " has no reading form";
    host::Assign(menu, k.declaration, {3}, k.value);
  }
  EXPECT_EQ(host::RefCount(selector.string), 1);
  EXPECT_EQ(host::Get(menu, "Handle").integer(), 0);
  // Unlike the assignments in the table of fixed results, this one is stored and reads back.
  host::Set(menu, "Handle", 77);
  EXPECT_EQ(host::Get(menu, "Handle").integer(), 77);
}
}  // namespace
