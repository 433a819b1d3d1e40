// YVKDirectorySizePlugin: what it adds to the language, in registration order. Like the stream
// plug-in, it flags its class, extension and methods with 4 and its properties with 6.
#include <stddef.h>

#include "../frame/entry.h"
#include "directorysize.h"

namespace {

const uint32_t kMethodFlags = kStreamRecordFlags;
const uint32_t kPropertyFlags = kStreamPropertyFlags;

typedef DirectorySizeData D;

// Sums computed on every read: read-only, through a getter that adds the fields named.
#define SIZE_SUM(name, ...) {0, name, "Double", kPropertyFlags, FN((DirectorySizeSum<__VA_ARGS__>)), 0, 0, {}}
#define COUNT_SUM(name, ...) {0, name, "Integer", kPropertyFlags, FN((DirectorySizeCount<__VA_ARGS__>)), 0, 0, {}}
// A writable double: its own getter and setter on the 8-byte field.
#define DOUBLE_FIELD(name)                                                                           \
  {0, #name, "Double", kPropertyFlags, FN(DirectorySizeGetField<&D::name>), FN(DirectorySizeSetField<&D::name>), 0, \
   {}}
// A 32-bit field the host reads and writes itself.
#define STANDARD_FIELD(name, type) \
  {0, #name, type, kPropertyFlags, StandardAccessor, StandardAccessor, offsetof(D, name), {}}

// ---- DirectorySizeYVK ----
PropertyEntry gProperties[] = {
    // sums of the visible and hidden fields
    SIZE_SUM("PhysicalDataForkSize", &D::VisiblePhysicalDataForkSize, &D::HiddenPhysicalDataForkSize),
    SIZE_SUM("LogicalDataForkSize", &D::VisibleLogicalDataForkSize, &D::HiddenLogicalDataForkSize),
    SIZE_SUM("PhysicalResourceForkSize", &D::VisiblePhysicalResourceForkSize, &D::HiddenPhysicalResourceForkSize),
    SIZE_SUM("LogicalResourceForkSize", &D::VisibleLogicalResourceForkSize, &D::HiddenLogicalResourceForkSize),
    SIZE_SUM("PhysicalTotalSize", &D::VisiblePhysicalDataForkSize, &D::VisiblePhysicalResourceForkSize,
             &D::HiddenPhysicalDataForkSize, &D::HiddenPhysicalResourceForkSize),
    SIZE_SUM("LogicalTotalSize", &D::VisibleLogicalDataForkSize, &D::VisibleLogicalResourceForkSize,
             &D::HiddenLogicalDataForkSize, &D::HiddenLogicalResourceForkSize),
    // hidden files
    DOUBLE_FIELD(HiddenPhysicalDataForkSize),
    DOUBLE_FIELD(HiddenLogicalDataForkSize),
    DOUBLE_FIELD(HiddenPhysicalResourceForkSize),
    DOUBLE_FIELD(HiddenLogicalResourceForkSize),
    SIZE_SUM("HiddenPhysicalTotalSize", &D::HiddenPhysicalDataForkSize, &D::HiddenPhysicalResourceForkSize),
    SIZE_SUM("HiddenLogicalTotalSize", &D::HiddenLogicalDataForkSize, &D::HiddenLogicalResourceForkSize),
    // visible files
    DOUBLE_FIELD(VisiblePhysicalDataForkSize),
    DOUBLE_FIELD(VisibleLogicalDataForkSize),
    DOUBLE_FIELD(VisiblePhysicalResourceForkSize),
    DOUBLE_FIELD(VisibleLogicalResourceForkSize),
    SIZE_SUM("VisiblePhysicalTotalSize", &D::VisiblePhysicalDataForkSize, &D::VisiblePhysicalResourceForkSize),
    SIZE_SUM("VisibleLogicalTotalSize", &D::VisibleLogicalDataForkSize, &D::VisibleLogicalResourceForkSize),
    // the folder of the last walk
    STANDARD_FIELD(Directory, "Folderitem"),
    // counts
    COUNT_SUM("FolderCount", &D::HiddenFolderCount, &D::VisibleFolderCount),
    COUNT_SUM("ItemCount", &D::HiddenFilesCount, &D::HiddenFolderCount, &D::VisibleFilesCount, &D::VisibleFolderCount),
    COUNT_SUM("FilesCount", &D::HiddenFilesCount, &D::VisibleFilesCount),
    STANDARD_FIELD(Cancel, "Boolean"),
    STANDARD_FIELD(HiddenFolderCount, "Integer"),
    COUNT_SUM("HiddenItemCount", &D::HiddenFilesCount, &D::HiddenFolderCount),
    STANDARD_FIELD(HiddenFilesCount, "Integer"),
    STANDARD_FIELD(VisibleFolderCount, "Integer"),
    COUNT_SUM("VisibleItemCount", &D::VisibleFilesCount, &D::VisibleFolderCount),
    STANDARD_FIELD(VisibleFilesCount, "Integer"),
    STANDARD_FIELD(IgnoreHiddenFolderContent, "Boolean"),
};
#undef SIZE_SUM
#undef COUNT_SUM
#undef DOUBLE_FIELD
#undef STANDARD_FIELD

MethodEntry gMethods[] = {
    {FN(DirectorySizeUpdate), 0, "Update(folder as folderitem, recursive as boolean, ticks as integer) as boolean",
     kMethodFlags},
    {FN(DirectorySizeClose), 0, "Close", kMethodFlags},
};

// ---- folderitem extension ----
MethodEntry gFolderItemMethods[] = {
    {FN(CalculateDirectorySizeYVK), 0,
     "CalculateDirectorySizeYVK(recursive as boolean, ticks as integer) as DirectorySizeYVK", kMethodFlags},
};

template <typename Entry, size_t N>
uint32_t CountOf(Entry (&)[N]) { return N; }

ClassDefinition gFolderItemExtension =
    MakeClass("folderitem", 0, 0, 0, 0, 0, 0, gFolderItemMethods, CountOf(gFolderItemMethods), kMethodFlags);

}  // namespace

// No constructor: a new instance starts with every field zero. The destructor is "Close".
ClassDefinition gDirectorySizeClass =
    MakeClass("DirectorySizeYVK", 0, sizeof(DirectorySizeData), 0, FN(DirectorySizeClose), gProperties,
              CountOf(gProperties), gMethods, CountOf(gMethods), kMethodFlags);

void RegisterPlugin() {
  RegisterClassRecord(gDirectorySizeClass);
  RegisterExtensionRecord(gFolderItemExtension);
}
