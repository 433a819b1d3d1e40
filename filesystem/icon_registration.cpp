// YVKIconPlugin: what it adds to the language, in registration order.
#include <stddef.h>

#include "../frame/entry.h"
#include "icons.h"

namespace {

// N is deduced from the array type, so a table can grow or shrink without a separate count to
// maintain: gIconProperties gives 4 and gIconFamilyProperties gives 5. It works only on real
// arrays; a pointer to a table is rejected at compile time.
template <typename T, size_t N>
uint32_t CountOf(T (&)[N]) { return N; }

// ---- IconYVK ----
PropertyEntry gIconProperties[] = {
    // group, name, type, flags, getter, setter, field offset, reserved
    {0, "Handle", "Integer", kRecordFlags, StandardAccessor, StandardAccessor, offsetof(IconData, handle), {}},
    {0, "Valid", "Boolean", kRecordFlags, StandardAccessor, StandardAccessor, offsetof(IconData, valid), {}},
    {0, "LastError", "Integer", kRecordFlags, StandardAccessor, StandardAccessor, offsetof(IconData, lastError), {}},
    {0, "Release", "Boolean", kRecordFlags, StandardAccessor, StandardAccessor, offsetof(IconData, release), {}},
};

// The three DrawIcon overloads differ in their number of parameters (5, 6 and 7) and run separate
// functions, because each function's parameter list has to match its declaration after the leading
// instance. PointInIcon, for example, declares 7 integers and its function takes the instance and
// 7 integers. The three entries named IconYVK run empty functions, so the fields stay as they
// were. Close shares its function with the class's destructor; as that function is empty, running
// it twice does no harm.
MethodEntry gIconMethods[] = {
    {FN(IconDrawIcon), 0, "DrawIcon(g as graphics,x as integer,y as integer,width as integer,height as integer)",
     kRecordFlags},
    {FN(IconDrawIconAligned), 0,
     "DrawIcon(g as graphics,x as integer,y as integer,width as integer,height as integer,align as integer)",
     kRecordFlags},
    {FN(IconDrawIconTransformed), 0,
     "DrawIcon(g as graphics,x as integer,y as integer,width as integer,height as integer,align as integer,transform as integer)",
     kRecordFlags},
    {FN(IconFromFolderItem), 0, "IconYVK(f as folderitem)", kRecordFlags},
    {FN(IconIconFamily), 0, "IconFamily as IconFamilyYVK", kRecordFlags},
    {FN(IconIsIconRefMaskEmpty), 0, "IsIconRefMaskEmpty as boolean", kRecordFlags},
    {FN(IconGetForeground), 0, "GetForeground as IconYVK", kRecordFlags},
    {FN(IconGetBackground), 0, "GetBackground as IconYVK", kRecordFlags},
    {FN(IconRetainCount), 0, "RetainCount as integer", kRecordFlags},
    {FN(IconFromTypeAndCreator), 0, "IconYVK(type as string, creator as string)", kRecordFlags},
    {FN(IconNew), 0, "IconYVK", kRecordFlags},
    {FN(IconPointInIcon), 0,
     "PointInIcon(pointx as integer,pointy as integer,x as integer,y as integer,width as integer,height as integer,align as integer) as boolean",
     kRecordFlags},
    {FN(IconRectInIcon), 0,
     "RectInIcon(rectx as integer,recty as integer,rectwidth as integer,rectheight as integer,x as integer,y as integer,width as integer,height as integer,align as integer) as boolean",
     kRecordFlags},
    {FN(IconClose), 0, "Close", kRecordFlags},
};

// ---- IconFamilyYVK ----
PropertyEntry gIconFamilyProperties[] = {
    // group, name, type, flags, getter, setter, field offset, reserved
    {0, "Dither", "Boolean", kRecordFlags, StandardAccessor, StandardAccessor, offsetof(IconFamilyData, dither), {}},
    {0, "Handle", "Integer", kRecordFlags, StandardAccessor, StandardAccessor, offsetof(IconFamilyData, handle), {}},
    {0, "Valid", "Boolean", kRecordFlags, StandardAccessor, StandardAccessor, offsetof(IconFamilyData, valid), {}},
    {0, "LastError", "Integer", kRecordFlags, StandardAccessor, StandardAccessor, offsetof(IconFamilyData, lastError),
     {}},
    {0, "Release", "Boolean", kRecordFlags, StandardAccessor, StandardAccessor, offsetof(IconFamilyData, release), {}},
};

// Each picture accessor reads nil and ignores an assigned picture.
#define PICTURE_ACCESSOR(name) {FN(IconFamilyPicture), FN(IconFamilySetPicture), name " as picture", kRecordFlags}

// All 20 picture entries share one getter and one setter, which receive the instance but not the
// name that was used. They can't tell Huge8BitData from Small1BitMask, so giving one entry its own
// result would take a separate function. Reading or assigning any of them sets LastError to -1,
// while Data, the last entry, leaves LastError alone.
MethodEntry gIconFamilyMethods[] = {
    {FN(IconFamilyWriteFile), 0, "WriteFile(f as folderitem)", kRecordFlags},
    PICTURE_ACCESSOR("Thumbnail32BitData"),
    PICTURE_ACCESSOR("Thumbnail8BitMask"),
    PICTURE_ACCESSOR("Huge1BitMask"),
    PICTURE_ACCESSOR("Huge1BitData"),
    PICTURE_ACCESSOR("Huge4BitData"),
    PICTURE_ACCESSOR("Huge8BitData"),
    PICTURE_ACCESSOR("Huge32BitData"),
    PICTURE_ACCESSOR("Huge8BitMask"),
    PICTURE_ACCESSOR("Large1BitMask"),
    PICTURE_ACCESSOR("Large1BitData"),
    PICTURE_ACCESSOR("Large4BitData"),
    PICTURE_ACCESSOR("Large8BitData"),
    PICTURE_ACCESSOR("Large32BitData"),
    PICTURE_ACCESSOR("Large8BitMask"),
    PICTURE_ACCESSOR("Small1BitMask"),
    PICTURE_ACCESSOR("Small1BitData"),
    PICTURE_ACCESSOR("Small4BitData"),
    PICTURE_ACCESSOR("Small8BitData"),
    PICTURE_ACCESSOR("Small32BitData"),
    PICTURE_ACCESSOR("Small8BitMask"),
    {FN(IconFamilyPutOnScrap), 0, "PutOnScrap", kRecordFlags},
    {FN(IconFamilyClose), 0, "Close", kRecordFlags},
    {FN(IconFamilyRegister), 0, "Register(creator as string, type as string) as IconYVK", kRecordFlags},
    {FN(IconFamilyGetData), FN(IconFamilySetData), "Data as string", kRecordFlags},
};

#undef PICTURE_ACCESSOR

// ---- folderitem extension ----
MethodEntry gFolderItemMethods[] = {
    // the shell's icon
    {FN(IconPictureYVK), 0, "IconYVK as picture", kRecordFlags},
    {FN(IconPictureOfSizeYVK), 0, "IconYVK(width as integer) as picture", kRecordFlags},
    {FN(IconMaskYVK), 0, "IconMaskYVK(width as integer) as picture", kRecordFlags},
    {FN(IconImageYVK), 0, "IconImageYVK(width as integer) as picture", kRecordFlags},
    {FN(DrawIconYVK), 0, "DrawIconYVK(g as Graphics,x as integer,y as integer)", kRecordFlags},
    {FN(DrawWideIconYVK), 0, "DrawWideIconYVK(g as Graphics,x as integer,y as integer,width as integer)",
     kRecordFlags},
    {FN(DrawResourceIconYVK), 0,
     "DrawWideIconYVK(g as Graphics,x as integer,y as integer,width as integer, WindowsIconIndex as integer)",
     kRecordFlags},
    // icon families and custom icons, which Windows does not keep
    {FN(OpenAsIconFamilyYVK), 0, "OpenAsIconFamilyYVK as IconFamilyYVK", kRecordFlags},
    {FN(OpenAsIconFamilyYVK), 0, "OpenAsIconsFamilyYVK as IconFamilyYVK", kRecordFlags},
    {FN(RemoveCustomIconFromFileYVK), 0, "RemoveCustomIconFromFileYVK as integer", kRecordFlags},
    {FN(AddCustomIconYVK), 0, "AddCustomIconYVK(icon as IconFamilyYVK, Compat as boolean) as integer", kRecordFlags},
    {FN(FinderUpdateYVK), 0, "FinderUpdateYVK as integer", kRecordFlags},
};

// ---- global methods ----
MethodEntry gGlobalMethods[] = {
    {FN(NewIconFamilyYVKFromScrap), 0, "NewIconFamilyYVKFromScrap as IconFamilyYVK", kRecordFlags},
    {FN(NewIconFamilyYVK), 0, "NewIconFamilyYVK as IconFamilyYVK", kRecordFlags},
    {FN(CompositeIconsYVK), 0, "CompositeIconsYVK(ForeGround as IconYVK, BackGround as IconYVK) as IconYVK",
     kRecordFlags},
};

// The host already has a folderitem class, so this record only adds methods: superclass, instance
// size, constructor, destructor and properties are all 0. The functions take the folder item as
// their first parameter, ahead of the declared ones. AddCustomIconYVK declares two parameters and
// its function takes three.
ClassDefinition gFolderItemExtension =
    MakeClass("folderitem", 0, 0, 0, 0, 0, 0, gFolderItemMethods, CountOf(gFolderItemMethods));

}  // namespace

// Neither class has a constructor: a new instance has every field zero.
ClassDefinition gIconClass = MakeClass("IconYVK", 0, sizeof(IconData), 0, FN(IconClose), gIconProperties,
                                       CountOf(gIconProperties), gIconMethods, CountOf(gIconMethods));
// The record is visible outside this source because Family() in icon_classes.cpp adds its
// instanceDataOffset to the instance address to find the IconFamilyData. With all fields zero at
// the start, Valid reads false and LastError reads 0 until the program assigns them or an
// unavailable operation sets LastError to -1.
ClassDefinition gIconFamilyClass =
    MakeClass("IconFamilyYVK", 0, sizeof(IconFamilyData), 0, FN(IconFamilyClose), gIconFamilyProperties,
              CountOf(gIconFamilyProperties), gIconFamilyMethods, CountOf(gIconFamilyMethods));

// Classes go first, then the extension and the global methods, whose declarations use IconYVK and
// IconFamilyYVK as types.
void RegisterPlugin() {
  // Icon() relies on the offset the host writes into this very record, so the global has to be
  // passed, not a copy of it.
  RegisterClassRecord(gIconClass);
  // The two classes name each other: IconFamily returns an IconFamilyYVK and Register returns an
  // IconYVK. Whichever is registered first therefore mentions a class that follows.
  RegisterClassRecord(gIconFamilyClass);
  // An extension has its own registration call, separate from the one for new classes. Two of its
  // 12 methods, OpenAsIconFamilyYVK and OpenAsIconsFamilyYVK, are spellings of one function.
  RegisterExtensionRecord(gFolderItemExtension);
  // All three global methods return nil on Windows, so a program has to check the result before
  // using it.
  RegisterGlobalMethods(gGlobalMethods);
}
