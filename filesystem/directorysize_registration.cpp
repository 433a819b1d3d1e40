// YVKDirectorySizePlugin: what it adds to the language, in registration order. Like the stream
// plug-in, it flags its class, extension and methods with 4 and its properties with 6.
#include <stddef.h>

#include "../frame/entry.h"
#include "directorysize.h"

namespace {

const uint32_t kMethodFlags = kStreamRecordFlags;
const uint32_t kPropertyFlags = kStreamPropertyFlags;

// A sum computed on every read: read-only, through its getter.
#define COMPUTED(name, type, getter) {0, name, type, kPropertyFlags, FN(getter), 0, 0, {}}
// A writable double: its own getter and setter on the 8-byte field.
#define DOUBLE_FIELD(name)                                                                    \
  {0, #name, "Double", kPropertyFlags, FN(DirectorySizeGetField<&DirectorySizeData::name>), \
   FN(DirectorySizeSetField<&DirectorySizeData::name>), 0, {}}
// A 32-bit field the host reads and writes itself.
#define STANDARD_FIELD(name, type) \
  {0, #name, type, kPropertyFlags, StandardAccessor, StandardAccessor, offsetof(DirectorySizeData, name), {}}

// ---- DirectorySizeYVK ----
PropertyEntry gProperties[] = {
    // sums of the visible and hidden fields
    COMPUTED("PhysicalDataForkSize", "Double", DirectorySizePhysicalDataForkSize),
    COMPUTED("LogicalDataForkSize", "Double", DirectorySizeLogicalDataForkSize),
    COMPUTED("PhysicalResourceForkSize", "Double", DirectorySizePhysicalResourceForkSize),
    COMPUTED("LogicalResourceForkSize", "Double", DirectorySizeLogicalResourceForkSize),
    COMPUTED("PhysicalTotalSize", "Double", DirectorySizePhysicalTotalSize),
    COMPUTED("LogicalTotalSize", "Double", DirectorySizeLogicalTotalSize),
    // hidden files
    DOUBLE_FIELD(HiddenPhysicalDataForkSize),
    DOUBLE_FIELD(HiddenLogicalDataForkSize),
    DOUBLE_FIELD(HiddenPhysicalResourceForkSize),
    DOUBLE_FIELD(HiddenLogicalResourceForkSize),
    COMPUTED("HiddenPhysicalTotalSize", "Double", DirectorySizeHiddenPhysicalTotalSize),
    COMPUTED("HiddenLogicalTotalSize", "Double", DirectorySizeHiddenLogicalTotalSize),
    // visible files
    DOUBLE_FIELD(VisiblePhysicalDataForkSize),
    DOUBLE_FIELD(VisibleLogicalDataForkSize),
    DOUBLE_FIELD(VisiblePhysicalResourceForkSize),
    DOUBLE_FIELD(VisibleLogicalResourceForkSize),
    COMPUTED("VisiblePhysicalTotalSize", "Double", DirectorySizeVisiblePhysicalTotalSize),
    COMPUTED("VisibleLogicalTotalSize", "Double", DirectorySizeVisibleLogicalTotalSize),
    // the folder of the last walk
    STANDARD_FIELD(Directory, "Folderitem"),
    // counts
    COMPUTED("FolderCount", "Integer", DirectorySizeFolderCount),
    COMPUTED("ItemCount", "Integer", DirectorySizeItemCount),
    COMPUTED("FilesCount", "Integer", DirectorySizeFilesCount),
    STANDARD_FIELD(Cancel, "Boolean"),
    STANDARD_FIELD(HiddenFolderCount, "Integer"),
    COMPUTED("HiddenItemCount", "Integer", DirectorySizeHiddenItemCount),
    STANDARD_FIELD(HiddenFilesCount, "Integer"),
    STANDARD_FIELD(VisibleFolderCount, "Integer"),
    COMPUTED("VisibleItemCount", "Integer", DirectorySizeVisibleItemCount),
    STANDARD_FIELD(VisibleFilesCount, "Integer"),
    STANDARD_FIELD(IgnoreHiddenFolderContent, "Boolean"),
};
#undef COMPUTED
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
