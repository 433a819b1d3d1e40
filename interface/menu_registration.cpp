// YVKMenuPlugin: what it adds to the language, in registration order.
#include <stddef.h>

#include "../frame/entry.h"
#include "alert.h"
#include "fixed_results.h"
#include "instance.h"

namespace {

// Fixed results: a reading form only, a reading form whose assignment is ignored, or assignment only.
#define READS(result, declaration) {FN(result), 0 /* no assignment */, declaration, kRecordFlags}
// DoNothing gets the index, if one is declared, and the new value as extra arguments and drops
// them. The assignment is accepted, yet the next read gives the same constant: after MenuFontSize
// is set to 12 it still reads -1.
#define READS_IGNORES(result, declaration) {FN(result), FN(DoNothing) /* assignment ignored */, declaration, kRecordFlags}
// With 0 in the first slot there is nothing to call for a read, so the type in the declaration
// only says what may be assigned.
#define ASSIGN_ONLY(declaration) {0 /* no reading form */, FN(DoNothing), declaration, kRecordFlags}

// ---- StandardAlertYVK ----
PropertyEntry gAlertProperties[] = {
    STANDARD_FIELD("Error", "String", AlertData, error),
    STANDARD_FIELD("Moveable", "Boolean", AlertData, moveable),
    STANDARD_FIELD("Type", "Integer", AlertData, type),
    STANDARD_FIELD("Explanation", "String", AlertData, explanation),
    STANDARD_FIELD("HelpButton", "Boolean", AlertData, helpButton),
    STANDARD_FIELD("DefaultButtonCaption", "String", AlertData, defaultButtonCaption),
    STANDARD_FIELD("UseDefaultDefaultButtonCaption", "Boolean", AlertData, useDefaultDefaultButtonCaption),
    STANDARD_FIELD("CancelButtonCaption", "String", AlertData, cancelButtonCaption),
    STANDARD_FIELD("UseDefaultCancelButtonCaption", "Boolean", AlertData, useDefaultCancelButtonCaption),
    STANDARD_FIELD("OtherButtonCaption", "String", AlertData, otherButtonCaption),
    STANDARD_FIELD("UseDefaultOtherButtonCaption", "Boolean", AlertData, useDefaultOtherButtonCaption),
    STANDARD_FIELD("WhichisDefaultButton", "Integer", AlertData, whichIsDefaultButton),
    STANDARD_FIELD("WhichisCancelButton", "Integer", AlertData, whichIsCancelButton),
    STANDARD_FIELD("Position", "Integer", AlertData, position),
    STANDARD_FIELD("ResultButton", "Integer", AlertData, resultButton),
    STANDARD_FIELD("ResultError", "Integer", AlertData, resultError),
    STANDARD_FIELD("WindowsButtons", "Integer", AlertData, windowsButtons),
    STANDARD_FIELD("WindowsTitle", "String", AlertData, windowsTitle),
};
// CloseAlert is also the destructor in gStandardAlertClass, so one alert can reach it twice: when
// the program calls Close and again when the instance is destroyed. A change to it must keep a
// second call on the same data harmless.
MethodEntry gAlertMethods[] = {
    {FN(RunAlert), 0, "Run", kRecordFlags},
    {FN(CloseAlert), 0, "Close", kRecordFlags},
};

// ---- MenuYVK ----
struct MenuData {
  // Must stay a 32-bit field, because the host reads and writes it directly at its offset.
  int32_t handle;
};
// Handle is the one member of MenuYVK that keeps what is assigned to it. The methods below never
// look at the instance data, so a stored handle does not change their results.
PropertyEntry gMenuProperties[] = {
    STANDARD_FIELD("Handle", "Integer", MenuData, handle),
};
// The first slot holds whatever runs on a call, so READS also serves procedures such as
// DeleteItem, whose declarations have no result type. The macros do not compare a function with
// its declaration: when adding an entry, pick the result function by the declared type, such as
// NilResult for an object and EmptyStringResult for a string. The constants agree with each other:
// NewMenu answers false, Count answers 0 and SubMenu answers nil for every index.
MethodEntry gMenuMethods[] = {
    READS_IGNORES(NilResult, "SubMenu(index as integer) as MenuYVK"),
    READS_IGNORES(NilResult, "MenuTitleCFString as object"),
    READS_IGNORES(EmptyStringResult, "MenuTitle as string"),
    READS_IGNORES(ZeroResult, "MenuIconHandle as integer"),
    READS_IGNORES(EmptyStringResult, "FontName(index as integer) as string"),
    READS(ZeroResult, "Count as integer"),
    READS_IGNORES(ZeroResult, "TextEncoding(index as integer) as integer"),
    READS_IGNORES(FalseResult, "Bold(index as integer) as boolean"),
    READS_IGNORES(FalseResult, "Italic(index as integer) as boolean"),
    READS_IGNORES(FalseResult, "Underline(index as integer) as boolean"),
    READS_IGNORES(FalseResult, "Outline(index as integer) as boolean"),
    READS_IGNORES(FalseResult, "Shadow(index as integer) as boolean"),
    READS_IGNORES(FalseResult, "Condense(index as integer) as boolean"),
    READS_IGNORES(FalseResult, "Extend(index as integer) as boolean"),
    READS_IGNORES(ZeroResult, "Mark(index as integer) as integer"),
    READS_IGNORES(ZeroResult, "CommandID(index as integer) as integer"),
    READS_IGNORES(ZeroResult, "IconResID(index as integer) as integer"),
    READS_IGNORES(EmptyStringResult, "CommandKey(index as integer) as string"),
    READS_IGNORES(EmptyStringResult, "Text(index as integer) as string"),
    READS(DoNothing, "AppendItems(description as string)"),
    READS(DoNothing, "InsertItems(description as string,afteritem as integer)"),
    READS(DoNothing, "AppendItem(description as string)"),
    READS(DoNothing, "InsertItem(description as string,afteritem as integer)"),
    READS(DoNothing, "DeleteItem(index as integer)"),
    READS_IGNORES(EmptyStringResult, "MenuFont as string"),
    READS_IGNORES(MinusOneResult, "MenuFontSize as integer"),
    READS(DoNothing, "DisposeMenu"),
    READS_IGNORES(FalseResult, "Enabled(index as integer) as boolean"),
    READS_IGNORES(FalseResult, "IconEnabled(index as integer) as boolean"),
    READS(FalseResult, "NewMenu(id as integer, name as string) as boolean"),
    ASSIGN_ONLY("IconSelector(index as integer) as string"),
    ASSIGN_ONLY("IconRefHandle(index as integer) as integer"),
    ASSIGN_ONLY("IconCGImageHandle(index as integer) as integer"),
    ASSIGN_ONLY("IconCFStringHandle(index as integer) as integer"),
    READS(DoNothing, "Close"),
};

// ---- MenuBarYVK ----
struct MenuBarData {
  // Gives the class record a data size of one 32-bit word; the methods of the class never read it.
  int32_t unused;
};
// The visibility entries answer true and PreferencesMenuEnabled answers false, whatever the
// program assigned before: after MenuBarVisible is set to false it still reads true. Item answers
// nil for every index, so a program cannot reach a MenuYVK through the menu bar and must test the
// result before using it.
MethodEntry gMenuBarMethods[] = {
    READS(NilResult, "Item(index as integer) as MenuYVK"),
    READS_IGNORES(TrueResult, "MenuBarVisible as boolean"),
    READS_IGNORES(FalseResult, "PreferencesMenuEnabled as boolean"),
    READS_IGNORES(EmptyStringResult, "PreferencesMenuText as string"),
    READS_IGNORES(EmptyStringResult, "PreferencesMenuCommandKey as string"),
    READS_IGNORES(ZeroResult, "PreferencesMenuIconResID as Integer"),
    READS_IGNORES(TrueResult, "PreferencesMenuVisible as Boolean"),
    READS_IGNORES(TrueResult, "PreferencesMenuSeparatorVisible as Boolean"),
    READS_IGNORES(TrueResult, "QuitMenuSeparatorVisible as boolean"),
    READS_IGNORES(EmptyStringResult, "QuitMenuText as string"),
    READS_IGNORES(EmptyStringResult, "QuitMenuCommandKey as string"),
    READS_IGNORES(ZeroResult, "QuitMenuIconResID as Integer"),
    READS_IGNORES(TrueResult, "QuitMenuVisible as Boolean"),
    READS_IGNORES(EmptyStringResult, "HideMenuText as string"),
    READS_IGNORES(EmptyStringResult, "HideOthersMenuText as string"),
    READS_IGNORES(EmptyStringResult, "ShowAllMenuText as string"),
    READS(DoNothing, "CreateStandardWindowMenu"),
    READS(DoNothing, "Close"),
};

// ---- PopupMenu and application extensions ----
MethodEntry gPopupMenuMethods[] = {
    READS(NilResult, "MenuYVK as MenuYVK"),
};
// An assigned dock menu is dropped and not kept, so reading the property back gives nil and not
// the menu that was set.
MethodEntry gApplicationMethods[] = {
    READS_IGNORES(NilResult, "DockTileMenuYVK as MenuYVK"),
};

#undef READS
#undef READS_IGNORES
#undef ASSIGN_ONLY

// The menu classes hold nothing: their constructor and destructor do nothing.
ClassDefinition gMenuClass = MakeClass("MenuYVK", 0, sizeof(MenuData), FN(DoNothing), FN(DoNothing),
                                       gMenuProperties, CountOf(gMenuProperties), gMenuMethods, CountOf(gMenuMethods));
// The zeros stand for no property table and no properties: names that look like properties, such
// as QuitMenuText, are method entries with a reading and an assigning form.
ClassDefinition gMenuBarClass = MakeClass("MenuBarYVK", 0, sizeof(MenuBarData), FN(DoNothing), FN(DoNothing), 0,
                                          0, gMenuBarMethods, CountOf(gMenuBarMethods));
// Size, constructor, destructor and properties are all zero because the record only adds a method
// to a class that belongs to the host.
ClassDefinition gPopupMenuExtension =
    MakeClass("PopupMenu", 0, 0, 0, 0, 0, 0, gPopupMenuMethods, CountOf(gPopupMenuMethods));
// Has the same form as the record above: its name selects the host class to extend and does not
// create a new one.
ClassDefinition gApplicationExtension =
    MakeClass("application", 0, 0, 0, 0, 0, 0, gApplicationMethods, CountOf(gApplicationMethods));

}  // namespace

// No constructor: a new alert has every field zero or nil.
ClassDefinition gStandardAlertClass =
    MakeClass("StandardAlertYVK", 0, sizeof(AlertData), 0, FN(CloseAlert), gAlertProperties,
              CountOf(gAlertProperties), gAlertMethods, CountOf(gAlertMethods));

// The records and the tables they point to are globals, so they are still there after this
// function returns. The host writes a class's data offset into its record, which is why the
// records are not const.
void RegisterPlugin() {
  // This record stands outside the unnamed namespace so that code in other files can name it;
  // InstanceData needs it to find an alert's fields.
  RegisterClassRecord(gStandardAlertClass);
  // MenuYVK goes in before the menu bar and both extensions, since their declarations name it as a
  // result type.
  RegisterClassRecord(gMenuClass);
  RegisterClassRecord(gMenuBarClass);
  // The extension records must go through this call and not RegisterClassRecord, which is for the
  // classes the plug-in defines itself.
  RegisterExtensionRecord(gPopupMenuExtension);
  RegisterExtensionRecord(gApplicationExtension);
}
