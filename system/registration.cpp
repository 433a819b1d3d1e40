// YVKMainPlugin: what it adds to the language, in registration order.
// Property rows: group, name, type, flags, getter, setter, field offset (standard accessor), reserved.
// Method rows: function, setter of an assignable method, declaration, flags.
#include <stddef.h>

#include "../frame/entry.h"
#include "../frame/services.h"
#include "string_memoryblock.h"
#include "strings.h"
#include "style_data.h"

namespace {

template <typename Entry, size_t N>
constexpr uint32_t CountOf(Entry (&)[N]) { return N; }

// system-platform: class StdoutYVK (its method table)
// system-platform: class StdinYVK (its method table)

// ---- StyleDataYVK ----
PropertyEntry gStyleDataProperties[] = {
    {0, "Bold", "Boolean", kRecordFlags, StandardAccessor, StandardAccessor, offsetof(StyleData, Bold), {}},
    {0, "TextOffset", "Integer", kRecordFlags, StandardAccessor, StandardAccessor, offsetof(StyleData, TextOffset), {}},
    {0, "Italic", "Boolean", kRecordFlags, StandardAccessor, StandardAccessor, offsetof(StyleData, Italic), {}},
    {0, "TextHeight", "Integer", kRecordFlags, StandardAccessor, StandardAccessor, offsetof(StyleData, TextHeight), {}},
    {0, "Underline", "Boolean", kRecordFlags, StandardAccessor, StandardAccessor, offsetof(StyleData, Underline), {}},
    {0, "FontID", "Integer", kRecordFlags, StandardAccessor, FN(StyleDataSetFontID), offsetof(StyleData, FontID), {}},
    {0, "Outline", "Boolean", kRecordFlags, StandardAccessor, StandardAccessor, offsetof(StyleData, Outline), {}},
    {0, "FontName", "String", kRecordFlags, StandardAccessor, FN(StyleDataSetFontName), offsetof(StyleData, FontName), {}},
    {0, "Shadow", "Boolean", kRecordFlags, StandardAccessor, StandardAccessor, offsetof(StyleData, Shadow), {}},
    {0, "TextSize", "Integer", kRecordFlags, StandardAccessor, StandardAccessor, offsetof(StyleData, TextSize), {}},
    {0, "Condense", "Boolean", kRecordFlags, StandardAccessor, StandardAccessor, offsetof(StyleData, Condense), {}},
    {0, "TextColor", "Color", kRecordFlags, StandardAccessor, FN(StyleDataSetTextColor), offsetof(StyleData, TextColor), {}},
    {0, "Extend", "Boolean", kRecordFlags, StandardAccessor, StandardAccessor, offsetof(StyleData, Extend), {}},
    {0, "Red", "Integer", kRecordFlags, StandardAccessor, FN(StyleDataSetRed), offsetof(StyleData, Red), {}},
    {0, "ColorAvailable", "Boolean", kRecordFlags, StandardAccessor, StandardAccessor,
     offsetof(StyleData, ColorAvailable), {}},
    {0, "Green", "Integer", kRecordFlags, StandardAccessor, FN(StyleDataSetGreen), offsetof(StyleData, Green), {}},
    {0, "FontAvailable", "Boolean", kRecordFlags, StandardAccessor, StandardAccessor,
     offsetof(StyleData, FontAvailable), {}},
    {0, "Blue", "Integer", kRecordFlags, StandardAccessor, FN(StyleDataSetBlue), offsetof(StyleData, Blue), {}},
    {0, "Text", "String", kRecordFlags, StandardAccessor, FN(StyleDataSetText), offsetof(StyleData, Text), {}},
    {0, "TextLength", "Integer", kRecordFlags, StandardAccessor, 0, offsetof(StyleData, TextLength), {}},
    {0, "Style", "Integer", kRecordFlags, StandardAccessor, StandardAccessor, offsetof(StyleData, Style), {}},
};

// ---- StyleDataListYVK ----
PropertyEntry gStyleDataListProperties[] = {
    {0, "Count", "Integer", kRecordFlags, StandardAccessor, StandardAccessor, offsetof(StyleListData, Count), {}},
};
MethodEntry gStyleDataListMethods[] = {
    {FN(StyleDataListStyle), 0, "Style(index as integer) as StyleDataYVK", kRecordFlags},
};

// system-platform: class TimeZoneYVK (its property table)
// system-platform: class KeyCodesYVK (its property and method tables)
// system-platform: extension folderitem (its method table)

// ---- object extension ----
MethodEntry gObjectMethods[] = {
    {FN(ReferenceCountYVK), 0, "ReferenceCountYVK as Integer", kRecordFlags},
    {FN(MemoryAddressYVK), 0, "MemoryAddressYVK as Integer", kRecordFlags},
};

// ---- StringMemoryBlockYVK ----
PropertyEntry gStringMemoryBlockProperties[] = {
    {0, "StorageString", "String", kRecordFlags, FN(StringMemoryBlockStorageString), 0, 0, {}},
};

// ---- global methods ----
MethodEntry gGlobalMethods[] = {
    // style data
    {FN(DecompileMacStyleDataYVK), 0,
     "DecompileMacStyleDataYVK(text as string, styles as string) as StyleDataListYVK", kRecordFlags},
    {FN(DecompileWinStyleDataYVK), 0,
     "DecompileWinStyleDataYVK(text as string, styles as string) as StyleDataListYVK", kRecordFlags},
    // strings and memory blocks
    {FN(GetHash32YVK), 0, "GetHash32YVK(s as string) as integer", kRecordFlags},
    {FN(NewInstanceYVK), 0, "NewInstanceYVK(ClassName as string) as object", kRecordFlags},
    {FN(GetEncodingOfStringYVK), 0, "GetEncodingOfStringYVK(s as string) as integer", kRecordFlags},
    {FN(SetEncodingOfStringYVK), 0, "SetEncodingOfStringYVK(s as string, encoding as integer)", kRecordFlags},
    {FN(StringFromOSTypeYVK), 0, "StringFromOSTypeYVK(int as integer) as string", kRecordFlags},
    {FN(OSTypeFromStringYVK), 0, "OSTypeFromStringYVK(str as string) as integer", kRecordFlags},
    {FN(StringToMemoryBlockYVK), 0, "StringToMemoryBlockYVK(s as string) as memoryblock", kRecordFlags},
    {FN(StringToMemoryBlockByReferenceYVK), 0, "StringToMemoryBlockByReferenceYVK(s as string) as memoryblock",
     kRecordFlags},
    {FN(MemoryBlockToStringYVK), 0, "MemoryBlockToStringYVK(s as memoryblock) as string", kRecordFlags},
    {FN(MemoryBlockToStringWithLengthYVK), 0,
     "MemoryBlockToStringWithLengthYVK(s as memoryblock,len as integer) as string", kRecordFlags},
    {FN(CloneStringYVK), 0, "CloneStringYVK(s as string) as string", kRecordFlags},
    {FN(CloneMemoryBlockYVK), 0, "CloneMemoryBlockYVK(s as memoryblock) as memoryblock", kRecordFlags},
    {FN(CloneMemoryBlockWithLengthYVK), 0,
     "CloneMemoryBlockWithLengthYVK(s as memoryblock,len as integer) as memoryblock", kRecordFlags},
    // fixed native functions
    {FN(ReturnErrPtrYVK), 0, "ReturnErrPtrYVK as Integer", kRecordFlags},
    {FN(ReturnOutPtrYVK), 0, "ReturnOutPtrYVK as Integer", kRecordFlags},
    {FN(ReturnInPtrYVK), 0, "ReturnInPtrYVK as Integer", kRecordFlags},
    {FN(BitwiseXORStringBytesYVK), 0, "BitwiseXORStringBytesYVK(s as string, v as integer) as string", kRecordFlags},
    // system-platform: "DelayYVK(time as double)"
    // system-platform: "DelayYVK(time as double, mode as integer)"
    // system-platform: "SetSoundVolumeYVK(percent as double)"
    // system-platform: "GetSoundVolumeYVK as double"
    // system-platform: "SetSoundMuteYVK(mute as boolean)"
    // system-platform: "GetSoundMuteYVK as boolean"
    // system-platform: "ShowCursorYVK"
    // system-platform: "HideCursorYVK"
    // system-platform: "ObscureCursorYVK"
    // system-platform: "FlashMenuBarYVK"
    // system-platform: "SystemFontYVK as string"
    // system-platform: "GetDoubleClickIntervalYVK as integer"
    // system-platform: "NewFolderItemFSSpecYVK(fsspec as memoryblock) as FolderItem"
    // system-platform: "NewFolderItemFSRefYVK(fsref as memoryblock) as FolderItem"
    // system-platform: "NewFolderItemFSRefNameYVK(fsref as memoryblock,name as string) as FolderItem"
    // reference peeks
    {FN(MemoryAddressYVK), 0, "GetObjectMemoryAddressYVK(o as object) as integer", kRecordFlags},
    {FN(MemoryAddressYVK), 0, "GetStringMemoryAddressYVK(s as string) as integer", kRecordFlags},
    {FN(ReferenceCountYVK), 0, "GetObjectLockCountYVK(o as object) as integer", kRecordFlags},
    {FN(ReferenceCountYVK), 0, "GetStringLockCountYVK(s as string) as integer", kRecordFlags},
    // string memory blocks
    {FN(NewStringMemoryBlockYVK), 0, "NewStringMemoryBlockYVK(data as string) as StringMemoryBlockYVK",
     kRecordFlags},
};

ClassDefinition gObjectExtension = MakeClass(
    /* extended class */ "object", /* superclass */ 0, /* instance data */ 0,
    /* constructor */ 0, /* destructor */ 0,
    /* properties */ 0, 0,
    /* methods */ gObjectMethods, CountOf(gObjectMethods));

}  // namespace

// system-platform: ClassDefinition gStdoutClass, gStdinClass

ClassDefinition gStyleDataClass = MakeClass(
    /* name */ "StyleDataYVK", /* superclass */ 0, /* instance data */ sizeof(StyleData),
    /* constructor */ 0, /* destructor */ FN(StyleDataDestructor),
    /* properties */ gStyleDataProperties, CountOf(gStyleDataProperties),
    /* methods */ 0, 0);

ClassDefinition gStyleDataListClass = MakeClass(
    /* name */ "StyleDataListYVK", /* superclass */ 0, /* instance data */ sizeof(StyleListData),
    /* constructor */ 0, /* destructor */ FN(StyleDataListDestructor),
    /* properties */ gStyleDataListProperties, CountOf(gStyleDataListProperties),
    /* methods */ gStyleDataListMethods, CountOf(gStyleDataListMethods));

// system-platform: ClassDefinition gTimeZoneClass, gKeyCodesClass, gFolderItemExtension

ClassDefinition gStringMemoryBlockClass = MakeClass(
    /* name */ "StringMemoryBlockYVK", /* superclass */ "MemoryBlock",
    /* instance data */ sizeof(StringMemoryBlockData),
    /* constructor */ 0, /* destructor */ FN(StringMemoryBlockDestructor),
    /* properties */ gStringMemoryBlockProperties, CountOf(gStringMemoryBlockProperties),
    /* methods */ 0, 0);

void RegisterPlugin() {
  REALenterMovies();
  // system-platform: RegisterClassRecord(gStdoutClass);
  // system-platform: RegisterClassRecord(gStdinClass);
  RegisterClassRecord(gStyleDataClass);
  RegisterClassRecord(gStyleDataListClass);
  // system-platform: RegisterClassRecord(gTimeZoneClass);
  // system-platform: RegisterClassRecord(gKeyCodesClass);
  // system-platform: RegisterExtensionRecord(gFolderItemExtension);
  RegisterExtensionRecord(gObjectExtension);
  RegisterClassRecord(gStringMemoryBlockClass);
  RegisterGlobalMethods(gGlobalMethods);
}
