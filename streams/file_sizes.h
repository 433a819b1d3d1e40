// The folderitem methods of the large stream plug-in that report a file's sizes and attributes, and
// those that answer fixed values on this system (no resource forks).
#pragma once
#include "../frame/records.h"

// The file's size; physical and logical, data and total are the same here. 0 for no file.
double FileDataLengthYVK(REALfolderItem item);
// The bytes the file takes on disk, less than its size when compressed or sparse; 0 for no file.
double CompressedFileLengthYVK(REALfolderItem item);
bool IsCompressedFileYVK(REALfolderItem item);
bool IsEncryptedFileYVK(REALfolderItem item);

double FileResLengthYVK(REALfolderItem item);      // 0
REALobject OpenAsResStreamYVK(REALfolderItem item, uint32_t write);  // nil
REALobject CreateResStreamYVK(REALfolderItem item, REALstring macType, REALstring macCreator);  // nil
void DeleteForkYVK(REALfolderItem item);            // no effect
