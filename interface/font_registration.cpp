// YVKFontPlugin: what it adds to the language, in registration order.
#include <stddef.h>

#include "../frame/entry.h"
#include "fixed_results.h"
#include "font.h"

namespace {

// A read-only property the host reads itself from its 32-bit field.
#define READ_ONLY(name, type, field)                                                                      \
  {0 /* group */, name, type, kRecordFlags, StandardAccessor /* getter */, 0 /* read-only */,             \
   offsetof(FontData, field) /* field offset */, {} /* reserved */}

// ---- FontYVK ----
PropertyEntry gFontProperties[] = {
    READ_ONLY("Size", "Integer", size),
    READ_ONLY("File", "Folderitem", file),
    READ_ONLY("Bold", "Boolean", bold),
    READ_ONLY("Italic", "Boolean", italic),
    READ_ONLY("Underline", "Boolean", underline),
    READ_ONLY("Outline", "Boolean", outline),
    READ_ONLY("Shadow", "Boolean", shadow),
    READ_ONLY("Condense", "Boolean", condense),
    READ_ONLY("Extend", "Boolean", extend),
    READ_ONLY("Format", "String", format),
    READ_ONLY("Style", "Integer", style),
};
#undef READ_ONLY
// The second member of an entry is its assigning form; the 0 in each method table here means the
// method can be called or read but not assigned to.
MethodEntry gFontMethods[] = {
    {FN(ZeroResult), 0, "GenerationCount as integer", kRecordFlags},
};

// ---- FontFamilyFontIteratorYVK ----
MethodEntry gFontIteratorMethods[] = {
    {FN(DoNothing), 0, "Close", kRecordFlags},
    {FN(DoNothing), 0, "Reset", kRecordFlags},
    {FN(NilResult), 0, "NextFont as FontYVK", kRecordFlags},
};

// ---- FontFamilyYVK ----
MethodEntry gFamilyMethods[] = {
    {FN(DoNothing), 0, "Close", kRecordFlags},
    {FN(NilResult), 0, "Fonts as FontFamilyFontIteratorYVK", kRecordFlags},
    {FN(EmptyStringResult), 0, "Name as string", kRecordFlags},
    {FN(ZeroResult), 0, "Encoding as integer", kRecordFlags},
    {FN(ZeroResult), 0, "GenerationCount as integer", kRecordFlags},
};

// ---- FontFamilyIteratorYVK ----
MethodEntry gFamilyIteratorMethods[] = {
    {FN(DoNothing), 0, "Close", kRecordFlags},
    {FN(DoNothing), 0, "Reset", kRecordFlags},
    {FN(NilResult), 0, "NextFontFamily as FontFamilyYVK", kRecordFlags},
};

// ---- folderitem extension ----
MethodEntry gFolderItemMethods[] = {
    {FN(FontActivateYVK), 0, "FontActivateYVK(OnlyLocal as boolean) as integer", kRecordFlags},
    {FN(FontDeactivateYVK), 0, "FontDeactivateYVK(OnlyLocal as boolean) as integer", kRecordFlags},
};

// ---- global methods ----
MethodEntry gGlobalMethods[] = {
    {FN(FontGenerationCountYVK), 0, "FontGenerationCountYVK as integer", kRecordFlags},
    {FN(GetFontFamilyYVK), 0, "GetFontFamilyYVK(name as string) as FontFamilyYVK", kRecordFlags},
};

// A font exists only when the program makes one, and holds nothing: no constructor or destructor.
ClassDefinition gFontClass = MakeClass("FontYVK", 0, sizeof(FontData), 0, 0, gFontProperties,
                                       CountOf(gFontProperties), gFontMethods, CountOf(gFontMethods));
// The two zeros after the destructor are the absent property table and its count. CountOf takes
// the method table by reference to read its length from the type, so it needs the array itself; a
// pointer would not compile.
ClassDefinition gFontIteratorClass =
    MakeClass("FontFamilyFontIteratorYVK", 0, sizeof(UnusedData), 0, FN(DoNothing), 0, 0, gFontIteratorMethods,
              CountOf(gFontIteratorMethods));
// The plug-in's own methods never hand out a family: NextFontFamily and GetFontFamilyYVK both
// answer nil.
ClassDefinition gFamilyClass = MakeClass("FontFamilyYVK", 0, sizeof(UnusedData), 0, FN(DoNothing), 0, 0,
                                         gFamilyMethods, CountOf(gFamilyMethods));
// Unlike the two classes above, this one names a constructor as well, but it is DoNothing too and
// leaves the data word as it was.
ClassDefinition gFamilyIteratorClass =
    MakeClass("FontFamilyIteratorYVK", 0, sizeof(UnusedData), FN(DoNothing), FN(DoNothing), 0, 0,
              gFamilyIteratorMethods, CountOf(gFamilyIteratorMethods));
// Only the method table is filled in: an extension adds methods to the host's own class, so it has
// no instance data, constructor, destructor or properties.
ClassDefinition gFolderItemExtension =
    MakeClass("folderitem", 0, 0, 0, 0, 0, 0, gFolderItemMethods, CountOf(gFolderItemMethods));

}  // namespace

// The font functions are looked up before any method is registered, so no call can find their
// pointers not yet set. A pointer that stays null makes its folderitem method answer -1.
void RegisterPlugin() {
  BindFontFunctions();
  // Each class follows the classes its declarations name: FontYVK comes before the iterator whose
  // NextFont returns it, and that iterator before the family whose Fonts returns it. Keep this
  // order when adding a class.
  RegisterClassRecord(gFontClass);
  RegisterClassRecord(gFontIteratorClass);
  RegisterClassRecord(gFamilyClass);
  RegisterClassRecord(gFamilyIteratorClass);
  // folderitem is the host's class, so its record goes in as an extension and not as a new class.
  RegisterExtensionRecord(gFolderItemExtension);
  RegisterGlobalMethods(gGlobalMethods);
}
