// YVKMenuPlugin: what it adds to the language, in registration order.
#include <stddef.h>

#include "../frame/entry.h"
#include "alert.h"
#include "fixed_results.h"
#include "instance.h"

namespace {

// A property the host reads and writes itself: a 32-bit field at its offset in the instance data.
#define FIELD(name, type, Data, field)                                            \
  {0 /* group */, name, type, kRecordFlags, StandardAccessor /* getter */,        \
   StandardAccessor /* setter */, offsetof(Data, field) /* field offset */, {} /* reserved */}
// Fixed results: a reading form only, a reading form whose assignment is ignored, or assignment only.
#define READS(result, declaration) {FN(result), 0 /* no assignment */, declaration, kRecordFlags}
#define READS_IGNORES(result, declaration) {FN(result), FN(DoNothing) /* assignment ignored */, declaration, kRecordFlags}
#define ASSIGN_ONLY(declaration) {0 /* no reading form */, FN(DoNothing), declaration, kRecordFlags}

// ---- StandardAlertYVK ----
PropertyEntry gAlertProperties[] = {
    FIELD("Error", "String", AlertData, error),
    FIELD("Moveable", "Boolean", AlertData, moveable),
    FIELD("Type", "Integer", AlertData, type),
    FIELD("Explanation", "String", AlertData, explanation),
    FIELD("HelpButton", "Boolean", AlertData, helpButton),
    FIELD("DefaultButtonCaption", "String", AlertData, defaultButtonCaption),
    FIELD("UseDefaultDefaultButtonCaption", "Boolean", AlertData, useDefaultDefaultButtonCaption),
    FIELD("CancelButtonCaption", "String", AlertData, cancelButtonCaption),
    FIELD("UseDefaultCancelButtonCaption", "Boolean", AlertData, useDefaultCancelButtonCaption),
    FIELD("OtherButtonCaption", "String", AlertData, otherButtonCaption),
    FIELD("UseDefaultOtherButtonCaption", "Boolean", AlertData, useDefaultOtherButtonCaption),
    FIELD("WhichisDefaultButton", "Integer", AlertData, whichIsDefaultButton),
    FIELD("WhichisCancelButton", "Integer", AlertData, whichIsCancelButton),
    FIELD("Position", "Integer", AlertData, position),
    FIELD("ResultButton", "Integer", AlertData, resultButton),
    FIELD("ResultError", "Integer", AlertData, resultError),
    FIELD("WindowsButtons", "Integer", AlertData, windowsButtons),
    FIELD("WindowsTitle", "String", AlertData, windowsTitle),
};
MethodEntry gAlertMethods[] = {
    {FN(RunAlert), 0, "Run", kRecordFlags},
    {FN(CloseAlert), 0, "Close", kRecordFlags},
};

// ---- MenuYVK ----
struct MenuData {
  int32_t handle;
};
PropertyEntry gMenuProperties[] = {
    FIELD("Handle", "Integer", MenuData, handle),
};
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
  int32_t unused;
};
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
MethodEntry gApplicationMethods[] = {
    READS_IGNORES(NilResult, "DockTileMenuYVK as MenuYVK"),
};

#undef FIELD
#undef READS
#undef READS_IGNORES
#undef ASSIGN_ONLY

// The menu classes hold nothing: their constructor and destructor do nothing.
ClassDefinition gMenuClass = MakeClass("MenuYVK", 0, sizeof(MenuData), FN(DoNothing), FN(DoNothing),
                                       gMenuProperties, CountOf(gMenuProperties), gMenuMethods, CountOf(gMenuMethods));
ClassDefinition gMenuBarClass = MakeClass("MenuBarYVK", 0, sizeof(MenuBarData), FN(DoNothing), FN(DoNothing), 0,
                                          0, gMenuBarMethods, CountOf(gMenuBarMethods));
ClassDefinition gPopupMenuExtension =
    MakeClass("PopupMenu", 0, 0, 0, 0, 0, 0, gPopupMenuMethods, CountOf(gPopupMenuMethods));
ClassDefinition gApplicationExtension =
    MakeClass("application", 0, 0, 0, 0, 0, 0, gApplicationMethods, CountOf(gApplicationMethods));

}  // namespace

// No constructor: a new alert has every field zero or nil.
ClassDefinition gStandardAlertClass =
    MakeClass("StandardAlertYVK", 0, sizeof(AlertData), 0, FN(CloseAlert), gAlertProperties,
              CountOf(gAlertProperties), gAlertMethods, CountOf(gAlertMethods));

void RegisterPlugin() {
  RegisterClassRecord(gStandardAlertClass);
  RegisterClassRecord(gMenuClass);
  RegisterClassRecord(gMenuBarClass);
  RegisterExtensionRecord(gPopupMenuExtension);
  RegisterExtensionRecord(gApplicationExtension);
}
