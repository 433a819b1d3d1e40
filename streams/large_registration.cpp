// YVKLargeStreamPlugin: what it adds to the language, in registration order. Every class, method and
// property record carries the flags of this plug-in (4 for classes and methods, 6 for properties).
#include "../frame/entry.h"
#include "file_sizes.h"
#include "large_stream.h"
#include "value_methods.h"

namespace {

// FileChannel supplies the instance's data, the ReadFile and WriteFile primitives and the current
// littleEndian flag. For an instance without data it supplies a closed stream, on which those
// primitives transfer 0 bytes.
typedef ValueMethods<FileChannel> File;

// ---- LargeBinaryStreamYVK ----
PropertyEntry gStreamProperties[] = {
    // group, name, type, flags, getter, setter, field offset, reserved
    {0, "CanWrite", "Boolean", kStreamPropertyFlags, FN(GetFlag<&LargeStreamData::canWrite>), 0, 0, {}},
    {0, "NoCache", "Boolean", kStreamPropertyFlags, FN(GetFlag<&LargeStreamData::noCache>),
     FN(SetFlag<&LargeStreamData::noCache>), 0, {}},
    {0, "LittleEndian", "Boolean", kStreamPropertyFlags, FN(GetFlag<&LargeStreamData::littleEndian>),
     FN(SetFlag<&LargeStreamData::littleEndian>), 0, {}},
    {0, "EOF", "Boolean", kStreamPropertyFlags, FN(GetEOF), 0, 0, {}},
    {0, "Length", "Double", kStreamPropertyFlags, FN(GetLength), FN(SetLength), 0, {}},
    {0, "Position", "Double", kStreamPropertyFlags, FN(GetPosition), FN(SetPosition), 0, {}},
};

// Each declaration is text for the host, so its parameters and result must be kept in step with
// the C++ function beside it by hand. Flush and Allocate are present for callers but do no work:
// Flush returns at once and Allocate answers 0 whatever it is given.
MethodEntry gStreamMethods[] = {
    // function, setter, declaration, flags
    {FN(LargeStreamFlush), 0, "Flush", kStreamRecordFlags},
    {FN(LargeStreamClose), 0, "Close", kStreamRecordFlags},
    {FN(File::ReadBlock), 0, "ReadBlock(count as integer) as memoryblock", kStreamRecordFlags},
    {FN(File::WriteBlock), 0, "WriteBlock(data as memoryblock,count as integer)", kStreamRecordFlags},
    {FN(File::Read), 0, "Read(count as integer) as string", kStreamRecordFlags},
    {FN(File::Write), 0, "Write(data as string)", kStreamRecordFlags},
    {FN(File::ReadByte), 0, "ReadByte as Integer", kStreamRecordFlags},
    {FN(File::WriteByte), 0, "WriteByte(data as Integer)", kStreamRecordFlags},
    {FN(File::ReadLong), 0, "ReadLong as Integer", kStreamRecordFlags},
    {FN(File::WriteLong), 0, "WriteLong(data as Integer)", kStreamRecordFlags},
    {FN(File::ReadShort), 0, "ReadShort as Integer", kStreamRecordFlags},
    {FN(File::WriteShort), 0, "WriteShort(data as Integer)", kStreamRecordFlags},
    {FN(File::ReadPString), 0, "ReadPString as string", kStreamRecordFlags},
    {FN(File::WritePString), 0, "WritePString(data as string)", kStreamRecordFlags},
    {FN(LargeStreamAllocate), 0, "Allocate(count as double, flags as integer) as double", kStreamRecordFlags},
};

// ---- ResStreamYVK: the subclass, with nothing of its own ----
ClassDefinition gResStreamClass =
    MakeClass("ResStreamYVK", "LargeBinaryStreamYVK", 0, 0, 0, 0, 0, 0, 0, kStreamRecordFlags);

// ---- folderitem extension ----
MethodEntry gFolderItemMethods[] = {
    // sizes
    {FN(FileDataLengthYVK), 0, "PhysicalFileDataLengthYVK as double", kStreamRecordFlags},
    {FN(FileDataLengthYVK), 0, "LogicalFileDataLengthYVK as double", kStreamRecordFlags},
    {FN(FileResLengthYVK), 0, "PhysicalFileResLengthYVK as double", kStreamRecordFlags},
    {FN(FileResLengthYVK), 0, "LogicalFileResLengthYVK as double", kStreamRecordFlags},
    {FN(FileDataLengthYVK), 0, "PhysicalFileTotalLengthYVK as double", kStreamRecordFlags},
    {FN(FileDataLengthYVK), 0, "LogicalFileTotalLengthYVK as double", kStreamRecordFlags},
    // streams
    {FN(OpenAsLargeBinaryStreamYVK), 0, "OpenAsLargeBinaryStreamYVK(write as Boolean) as LargeBinaryStreamYVK",
     kStreamRecordFlags},
    {FN(CreateLargeBinaryStreamYVK), 0,
     "CreateLargeBinaryStreamYVK(MacType as string, MacCreator as string) as LargeBinaryStreamYVK",
     kStreamRecordFlags},
    // attributes and size on disk
    {FN(IsCompressedFileYVK), 0, "IsCompressedFileYVK as boolean", kStreamRecordFlags},
    {FN(IsEncryptedFileYVK), 0, "IsEncryptedFileYVK as boolean", kStreamRecordFlags},
    {FN(CompressedFileLengthYVK), 0, "CompressedFileLengthYVK as double", kStreamRecordFlags},
    // resource forks: none on this system
    {FN(OpenAsResStreamYVK), 0, "OpenAsResStreamYVK(write as Boolean) as ResStreamYVK", kStreamRecordFlags},
    {FN(CreateResStreamYVK), 0, "CreateResStreamYVK(MacType as string, MacCreator as string) as ResStreamYVK",
     kStreamRecordFlags},
    {FN(DeleteForkYVK), 0, "DeleteResourceForkYVK", kStreamRecordFlags},
    {FN(DeleteForkYVK), 0, "DeleteDataForkYVK", kStreamRecordFlags},
};

// The array is taken by reference so that its length is deduced, which gives 15 for
// gStreamMethods. A table can therefore grow without a count to update, and passing a plain
// pointer does not compile.
template <typename T, size_t N>
uint32_t CountOf(T (&)[N]) { return N; }

// Adds methods to folderitem and nothing else: the zeros mean no instance data, constructor,
// destructor or properties. Several names share one function, so a change to FileDataLengthYVK
// alters four methods, and one to FileResLengthYVK or DeleteForkYVK alters two.
ClassDefinition gFolderItemExtension =
    MakeClass("folderitem", 0, 0, 0, 0, 0, 0, gFolderItemMethods, CountOf(gFolderItemMethods), kStreamRecordFlags);

}  // namespace

// Outside the unnamed namespace because LargeStreamOf reads instanceDataOffset from this very
// record to find an instance's data. The name must match the string StreamOver passes to
// PluginNewInstance, the parent named by gResStreamClass and the result types in the folderitem
// declarations. LargeStreamClose is both method and destructor; it zeroes the handle, so the
// destructor finds nothing left to close after an explicit Close.
ClassDefinition gLargeStreamClass =
    MakeClass("LargeBinaryStreamYVK", 0, sizeof(LargeStreamData), FN(LargeStreamConstructor), FN(LargeStreamClose),
              gStreamProperties, CountOf(gStreamProperties), gStreamMethods, CountOf(gStreamMethods),
              kStreamRecordFlags);

// The order follows the names the records use: the base class, then ResStreamYVK, which names it
// as its parent, then the folderitem methods, whose declarations return both classes. Keep a new
// class ahead of the records that mention it.
void RegisterPlugin() {
  RegisterClassRecord(gLargeStreamClass);
  RegisterClassRecord(gResStreamClass);
  RegisterExtensionRecord(gFolderItemExtension);
}
