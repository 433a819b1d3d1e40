// File and folder icons as the shell shows them, as pictures or drawn into a graphics; and the icon
// classes, folder item methods and global methods that have no icon store behind them on Windows.
#pragma once
#include "../frame/records.h"

// Instance data of IconYVK; every field is a property the host reads and writes itself.
struct IconData {
  int32_t handle;     // Handle: nothing on Windows sets it
  uint32_t valid;     // Valid: nothing on Windows sets it
  int32_t lastError;  // LastError: -1 after every operation that is not available
  uint32_t release;   // Release: kept for the program
};

// Instance data of IconFamilyYVK, served the same way.
struct IconFamilyData {
  uint32_t dither;    // Dither: kept for the program
  int32_t handle;     // Handle
  uint32_t valid;     // Valid
  int32_t lastError;  // LastError
  uint32_t release;   // Release
};

// The class records; the host writes the instance data offsets into them at registration.
extern ClassDefinition gIconClass;
extern ClassDefinition gIconFamilyClass;

// ---- working folderitem methods ----
REALpicture IconPictureYVK(REALfolderItem item);
REALpicture IconPictureOfSizeYVK(REALfolderItem item, int32_t width);
REALpicture IconMaskYVK(REALfolderItem item, int32_t width);
REALpicture IconImageYVK(REALfolderItem item, int32_t width);
void DrawIconYVK(REALfolderItem item, REALgraphics g, int32_t x, int32_t y);
void DrawWideIconYVK(REALfolderItem item, REALgraphics g, int32_t x, int32_t y, int32_t width);
void DrawResourceIconYVK(REALfolderItem item, REALgraphics g, int32_t x, int32_t y, int32_t width, int32_t index);

// ---- folderitem methods with a fixed result ----
REALobject OpenAsIconFamilyYVK(REALfolderItem item);
int32_t RemoveCustomIconFromFileYVK(REALfolderItem item);
int32_t AddCustomIconYVK(REALfolderItem item, REALobject icon, int32_t compat);
int32_t FinderUpdateYVK(REALfolderItem item);

// ---- global methods, all nil ----
REALobject NewIconFamilyYVKFromScrap();
REALobject NewIconFamilyYVK();
REALobject CompositeIconsYVK(REALobject foreground, REALobject background);

// ---- IconYVK ----
void IconClose(REALobject self);
void IconDrawIcon(REALobject self, REALgraphics g, int32_t x, int32_t y, int32_t width, int32_t height);
void IconDrawIconAligned(REALobject self, REALgraphics g, int32_t x, int32_t y, int32_t width, int32_t height,
                         int32_t align);
void IconDrawIconTransformed(REALobject self, REALgraphics g, int32_t x, int32_t y, int32_t width, int32_t height,
                             int32_t align, int32_t transform);
void IconFromFolderItem(REALobject self, REALfolderItem item);
REALobject IconIconFamily(REALobject self);
int32_t IconIsIconRefMaskEmpty(REALobject self);
REALobject IconGetForeground(REALobject self);
REALobject IconGetBackground(REALobject self);
int32_t IconRetainCount(REALobject self);
void IconFromTypeAndCreator(REALobject self, REALstring type, REALstring creator);
void IconNew(REALobject self);
int32_t IconPointInIcon(REALobject self, int32_t pointX, int32_t pointY, int32_t x, int32_t y, int32_t width,
                        int32_t height, int32_t align);
int32_t IconRectInIcon(REALobject self, int32_t rectX, int32_t rectY, int32_t rectWidth, int32_t rectHeight, int32_t x,
                       int32_t y, int32_t width, int32_t height, int32_t align);

// ---- IconFamilyYVK ----
void IconFamilyClose(REALobject self);
void IconFamilyWriteFile(REALobject self, REALfolderItem item);
// Every picture accessor, read and assigned.
REALpicture IconFamilyPicture(REALobject self);
void IconFamilySetPicture(REALobject self, REALpicture picture);
void IconFamilyPutOnScrap(REALobject self);
REALobject IconFamilyRegister(REALobject self, REALstring creator, REALstring type);
REALstring IconFamilyGetData(REALobject self);
void IconFamilySetData(REALobject self, REALstring data);
