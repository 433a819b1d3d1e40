// Image files as host pictures: PNG, BMP, JPEG, ... in; PNG, or BMP for a name ending in .bmp, out.
#pragma once
#include "host/host.h"

// A new 32-bit picture with the file's pixels, or nil when the file cannot be read.
REALpicture ReadImage(const char* path);
bool WriteImage(const char* path, REALpicture picture);
