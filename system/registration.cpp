// YVKMainPlugin: what it adds to the language, in registration order.
// Property rows: group, name, type, flags, getter, setter, field offset (standard accessor), reserved.
// Method rows: function, setter of an assignable method, declaration, flags.
#include <stddef.h>

#include "../frame/entry.h"
#include "../frame/services.h"
#include "keys.h"
#include "misc.h"
#include "sound.h"
#include "streams.h"
#include "string_memoryblock.h"
#include "strings.h"
#include "style_data.h"
#include "timezone.h"
#include "volumes.h"

namespace {

// Takes the array by reference, so the row count is deduced from the table's type at compile time
// and follows any row added or removed; gKeyCodesMethods gives 6. A plain pointer does not match
// the parameter and fails to compile instead of giving a wrong count. C++ has no empty arrays, so
// a record without properties or methods is given 0, 0 instead of a table.
template <typename Entry, size_t N>
constexpr uint32_t CountOf(Entry (&)[N]) { return N; }

// ---- StdoutYVK ----
MethodEntry gStdoutMethods[] = {
    {FN(StdoutWrite), 0, "Write(data as string)", kRecordFlags},
};

// ---- StdinYVK ----
MethodEntry gStdinMethods[] = {
    {FN(StdinRead), 0, "Read(count as integer) as string", kRecordFlags},
};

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
// The declaration is a string, so the compiler cannot compare it with the function behind it.
// Parameters, their order and the result have to be kept in step by hand, and the class named as
// the result must be spelled as in gStyleDataClass.
MethodEntry gStyleDataListMethods[] = {
    {FN(StyleDataListStyle), 0, "Style(index as integer) as StyleDataYVK", kRecordFlags},
};

// ---- TimeZoneYVK ----
PropertyEntry gTimeZoneProperties[] = {
    {0, "GmtDeltaTotalseconds", "Integer", kRecordFlags, StandardAccessor, 0,
     offsetof(TimeZoneData, GmtDeltaTotalseconds), {}},
    {0, "GmtDeltaSeconds", "Integer", kRecordFlags, StandardAccessor, 0, offsetof(TimeZoneData, GmtDeltaSeconds), {}},
    {0, "GmtDeltaMinutes", "Integer", kRecordFlags, StandardAccessor, 0, offsetof(TimeZoneData, GmtDeltaMinutes), {}},
    {0, "GmtDeltaHours", "Integer", kRecordFlags, StandardAccessor, 0, offsetof(TimeZoneData, GmtDeltaHours), {}},
    {0, "Latitude", "Double", kRecordFlags, FN(TimeZoneLatitude), 0, 0, {}},
    {0, "Longitude", "Double", kRecordFlags, FN(TimeZoneLongitude), 0, 0, {}},
};

// ---- KeyCodesYVK ----
PropertyEntry gKeyCodesProperties[] = {
    {0, "LastError", "Integer", kRecordFlags, StandardAccessor, StandardAccessor, offsetof(KeyCodesData, LastError), {}},
    {0, "State", "Integer", kRecordFlags, StandardAccessor, StandardAccessor, offsetof(KeyCodesData, State), {}},
    {0, "Name", "String", kRecordFlags, FN(KeyCodesName), 0, 0, {}},
};
// The functions take the instance first and then the declared parameters, so Update, declared
// without any, still receives one argument. KeyCodeToAscii and KeyCodeToAsciiWithSecondKeyCode
// share one function and give the same answer for the same key code; a change to
// KeyCodesKeyCodeToAscii alters both. The two results declared as boolean are returned as int32_t.
MethodEntry gKeyCodesMethods[] = {
    {FN(KeyCodesUpdate), 0, "Update", kRecordFlags},
    {FN(KeyCodesAsciiToKeyCode), 0, "AsciiToKeyCode(ascii as integer) as integer", kRecordFlags},
    {FN(KeyCodesKeyCodeToAscii), 0, "KeyCodeToAscii(keycode as integer) as integer", kRecordFlags},
    {FN(KeyCodesKeyCodeToAscii), 0, "KeyCodeToAsciiWithSecondKeyCode(keycode as integer) as integer", kRecordFlags},
    {FN(KeyCodesTestForKeyDown), 0, "TestForKeyDown(keycode as integer) as boolean", kRecordFlags},
    {FN(KeyCodesTestForAsciiKeyDown), 0, "TestForAsciiKeyDown(ascii as integer) as boolean", kRecordFlags},
};

// ---- folderitem extension ----
MethodEntry gFolderItemMethods[] = {
    {FN(VolumeSizeKBYVK), 0, "VolumeSizeKBYVK as Integer", kRecordFlags},
    {FN(VolumeSizeYVK), 0, "VolumeSizeYVK as Double", kRecordFlags},
    {FN(VolumeFreeSizeKBYVK), 0, "VolumeFreeSizeKBYVK as Integer", kRecordFlags},
    {FN(VolumeFreeSizeYVK), 0, "VolumeFreeSizeYVK as Double", kRecordFlags},
    {FN(FSSpecYVK), 0, "FSSpecYVK as memoryblock", kRecordFlags},
    {FN(IsFileDataForkOpenReadWriteYVK), 0, "IsFileDataForkOpenReadWriteYVK as boolean", kRecordFlags},
    {FN(IsFileResourceForkOpenReadWriteYVK), 0, "IsFileResourceForkOpenReadWriteYVK as boolean", kRecordFlags},
    {FN(FSRefYVK), 0, "FSRefYVK as memoryblock", kRecordFlags},
    {FN(FSRefNameYVK), 0, "FSRefNameYVK(byref name as string) as memoryblock", kRecordFlags},
    {FN(FlushVolumeYVK), 0, "FlushVolumeYVK as integer", kRecordFlags},
};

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
    // delays
    {FN(DelayYVK), 0, "DelayYVK(time as double)", kRecordFlags},
    {FN(DelayModeYVK), 0, "DelayYVK(time as double, mode as integer)", kRecordFlags},
    // sound volume and mute
    {FN(SetSoundVolumeYVK), 0, "SetSoundVolumeYVK(percent as double)", kRecordFlags},
    {FN(GetSoundVolumeYVK), 0, "GetSoundVolumeYVK as double", kRecordFlags},
    {FN(SetSoundMuteYVK), 0, "SetSoundMuteYVK(mute as boolean)", kRecordFlags},
    {FN(GetSoundMuteYVK), 0, "GetSoundMuteYVK as boolean", kRecordFlags},
    // cursor, menu bar, system font and double-click interval
    {FN(ShowCursorYVK), 0, "ShowCursorYVK", kRecordFlags},
    {FN(HideCursorYVK), 0, "HideCursorYVK", kRecordFlags},
    {FN(ObscureCursorYVK), 0, "ObscureCursorYVK", kRecordFlags},
    {FN(FlashMenuBarYVK), 0, "FlashMenuBarYVK", kRecordFlags},
    {FN(SystemFontYVK), 0, "SystemFontYVK as string", kRecordFlags},
    {FN(GetDoubleClickIntervalYVK), 0, "GetDoubleClickIntervalYVK as integer", kRecordFlags},
    // folder items of FSSpec and FSRef records
    {FN(NewFolderItemFSSpecYVK), 0, "NewFolderItemFSSpecYVK(fsspec as memoryblock) as FolderItem", kRecordFlags},
    {FN(NewFolderItemFSRefYVK), 0, "NewFolderItemFSRefYVK(fsref as memoryblock) as FolderItem", kRecordFlags},
    {FN(NewFolderItemFSRefNameYVK), 0,
     "NewFolderItemFSRefNameYVK(fsref as memoryblock,name as string) as FolderItem", kRecordFlags},
    // reference peeks
    {FN(MemoryAddressYVK), 0, "GetObjectMemoryAddressYVK(o as object) as integer", kRecordFlags},
    {FN(MemoryAddressYVK), 0, "GetStringMemoryAddressYVK(s as string) as integer", kRecordFlags},
    {FN(ReferenceCountYVK), 0, "GetObjectLockCountYVK(o as object) as integer", kRecordFlags},
    {FN(ReferenceCountYVK), 0, "GetStringLockCountYVK(s as string) as integer", kRecordFlags},
    // string memory blocks
    {FN(NewStringMemoryBlockYVK), 0, "NewStringMemoryBlockYVK(data as string) as StringMemoryBlockYVK",
     kRecordFlags},
};

// Both functions take nothing but a reference, which is why they also serve in gGlobalMethods:
// o.MemoryAddressYVK and GetObjectMemoryAddressYVK(o) run the same code, and the string versions
// do too. The extension has no data of its own, so there is nothing to construct or destroy.
ClassDefinition gObjectExtension = MakeClass(
    /* extended class */ "object", /* superclass */ 0, /* instance data */ 0,
    /* constructor */ 0, /* destructor */ 0,
    /* properties */ 0, 0,
    /* methods */ gObjectMethods, CountOf(gObjectMethods));

}  // namespace

// StdoutWrite ignores its instance argument, so all objects of this class are interchangeable and
// write to the same process-wide stream.
ClassDefinition gStdoutClass = MakeClass(
    /* name */ "StdoutYVK", /* superclass */ 0, /* instance data */ kStandardStreamDataBytes,
    /* constructor */ 0, /* destructor */ 0,
    /* properties */ 0, 0,
    /* methods */ gStdoutMethods, CountOf(gStdoutMethods));

// StdinRead ignores its instance as well. Two objects do not each see the whole input: bytes taken
// through one are gone for the other.
ClassDefinition gStdinClass = MakeClass(
    /* name */ "StdinYVK", /* superclass */ 0, /* instance data */ kStandardStreamDataBytes,
    /* constructor */ 0, /* destructor */ 0,
    /* properties */ 0, 0,
    /* methods */ gStdinMethods, CountOf(gStdinMethods));

// The size comes from the same struct as the offsetof values in the property table, so fields can
// be moved or added without touching numbers here. Rows with StandardAccessor on both sides read
// and write the field directly; colour, font and text rows name a setter function, so an
// assignment to them runs code. TextLength has no setter and is read-only to the program.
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

// No property here has a setter, so the four delta fields hold just what plug-in code puts there.
// Latitude and Longitude are answered by getter functions; the 0 in their offset column is a
// filler, not the place of a field.
ClassDefinition gTimeZoneClass = MakeClass(
    /* name */ "TimeZoneYVK", /* superclass */ 0, /* instance data */ sizeof(TimeZoneData),
    /* constructor */ FN(TimeZoneConstructor), /* destructor */ 0,
    /* properties */ gTimeZoneProperties, CountOf(gTimeZoneProperties),
    /* methods */ 0, 0);

// With 4-byte pointers the data is 4 + 4 + 4 + 4 = 16 bytes, LastError at offset 0 and State at 4.
// Both can be assigned by the program, so LastError tells the outcome of the construction only
// until something writes to it. The layout pointer has no property row and stays out of the
// program's reach.
ClassDefinition gKeyCodesClass = MakeClass(
    /* name */ "KeyCodesYVK", /* superclass */ 0, /* instance data */ sizeof(KeyCodesData),
    /* constructor */ FN(KeyCodesConstructor), /* destructor */ 0,
    /* properties */ gKeyCodesProperties, CountOf(gKeyCodesProperties),
    /* methods */ gKeyCodesMethods, CountOf(gKeyCodesMethods));

// The name is that of an existing class to which the methods are added, not of a new one. The
// instance data is 0 bytes, so these methods have no place to keep state in a folder item.
ClassDefinition gFolderItemExtension = MakeClass(
    /* extended class */ "folderitem", /* superclass */ 0, /* instance data */ 0,
    /* constructor */ 0, /* destructor */ 0,
    /* properties */ 0, 0,
    /* methods */ gFolderItemMethods, CountOf(gFolderItemMethods));

// NewStringMemoryBlockYVK creates its object by this name, so both spellings must agree. There is
// no constructor: that function stores the string after creation, and the getter and destructor
// both accept nil until then. The record's instanceDataOffset, which is not among the values given
// here, locates StorageString and also limits the search for the storage word: an offset of 48
// allows 48 / 4 = 12 words, while 100 would give 25 and is cut to 20.
ClassDefinition gStringMemoryBlockClass = MakeClass(
    /* name */ "StringMemoryBlockYVK", /* superclass */ "MemoryBlock",
    /* instance data */ sizeof(StringMemoryBlockData),
    /* constructor */ 0, /* destructor */ FN(StringMemoryBlockDestructor),
    /* properties */ gStringMemoryBlockProperties, CountOf(gStringMemoryBlockProperties),
    /* methods */ 0, 0);

// A record or table takes effect only through a call here, so a new class needs a line in this
// function besides its definition. The tables and records have static storage, and the pointers
// between them stay valid after the return. StyleDataYVK goes in before the list class whose
// method returns it, and all classes go in before the global methods that name them as results.
void RegisterPlugin() {
  // Comes before the registrations, so it has run before the program can reach DelayYVK, whose
  // waiting loop may call QuickTime on each pass.
  REALenterMovies();
  RegisterClassRecord(gStdoutClass);
  RegisterClassRecord(gStdinClass);
  RegisterClassRecord(gStyleDataClass);
  RegisterClassRecord(gStyleDataListClass);
  RegisterClassRecord(gTimeZoneClass);
  RegisterClassRecord(gKeyCodesClass);
  // Extensions take a different call from classes because their records name a class that already
  // exists.
  RegisterExtensionRecord(gFolderItemExtension);
  RegisterExtensionRecord(gObjectExtension);
  RegisterClassRecord(gStringMemoryBlockClass);
  // The array is passed without a count, so new rows need no change here. DelayYVK is declared
  // twice with different parameters: the time alone reaches DelayYVK, which passes mode 0 on, and
  // time with mode reaches DelayModeYVK directly. DelayYVK(0.5, 66), for instance, waits 500
  // milliseconds with neither sleep nor yield, since 66 is 0x40 + 2.
  RegisterGlobalMethods(gGlobalMethods);
}
