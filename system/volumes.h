// Size and free space of the volume a folder item lies on, the test whether a file is open for writing
// elsewhere, and folder items to and from QuickTime's FSSpec records. The FSRef methods, the resource
// fork and volume flushing exist for programs written for the Mac OS and answer fixed values here.
#pragma once
#include <stdint.h>

#include "../frame/records.h"

// Methods of the folderitem extension.
int32_t VolumeSizeKBYVK(REALfolderItem item);
double VolumeSizeYVK(REALfolderItem item);
int32_t VolumeFreeSizeKBYVK(REALfolderItem item);
double VolumeFreeSizeYVK(REALfolderItem item);
REALmemoryBlock FSSpecYVK(REALfolderItem item);
int32_t IsFileDataForkOpenReadWriteYVK(REALfolderItem item);
int32_t IsFileResourceForkOpenReadWriteYVK(REALfolderItem item);
REALmemoryBlock FSRefYVK(REALfolderItem item);
REALmemoryBlock FSRefNameYVK(REALfolderItem item, REALstring* name);
int32_t FlushVolumeYVK(REALfolderItem item);

// Global methods.
REALfolderItem NewFolderItemFSSpecYVK(REALmemoryBlock fsspec);
REALfolderItem NewFolderItemFSRefYVK(REALmemoryBlock fsref);
REALfolderItem NewFolderItemFSRefNameYVK(REALmemoryBlock fsref, REALstring name);
