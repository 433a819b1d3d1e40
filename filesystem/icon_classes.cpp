// IconYVK, IconFamilyYVK and the icon family and custom icon methods: Windows keeps no icon
// references, families or custom icons, so each answers a fixed result, and the operations that are
// not available set LastError to -1.
#include <stdint.h>

#include "icons.h"

namespace {

IconData* Icon(REALobject self) {
  return self ? reinterpret_cast<IconData*>(reinterpret_cast<uint8_t*>(self) + gIconClass.instanceDataOffset) : 0;
}

IconFamilyData* Family(REALobject self) {
  return self ? reinterpret_cast<IconFamilyData*>(reinterpret_cast<uint8_t*>(self) + gIconFamilyClass.instanceDataOffset)
              : 0;
}

void IconNotAvailable(REALobject self) {
  if (IconData* data = Icon(self)) data->lastError = -1;
}

void FamilyNotAvailable(REALobject self) {
  if (IconFamilyData* data = Family(self)) data->lastError = -1;
}

}  // namespace

// ---- folderitem ----
REALobject OpenAsIconFamilyYVK(REALfolderItem) { return 0; }
int32_t RemoveCustomIconFromFileYVK(REALfolderItem) { return -1; }
int32_t AddCustomIconYVK(REALfolderItem, REALobject, int32_t) { return -1; }
int32_t FinderUpdateYVK(REALfolderItem) { return 0; }

// ---- global methods ----
REALobject NewIconFamilyYVKFromScrap() { return 0; }
REALobject NewIconFamilyYVK() { return 0; }
REALobject CompositeIconsYVK(REALobject, REALobject) { return 0; }

// ---- IconYVK ----
void IconClose(REALobject) {}

void IconDrawIcon(REALobject self, REALgraphics, int32_t, int32_t, int32_t, int32_t) { IconNotAvailable(self); }

void IconDrawIconAligned(REALobject self, REALgraphics, int32_t, int32_t, int32_t, int32_t, int32_t) {
  IconNotAvailable(self);
}

void IconDrawIconTransformed(REALobject self, REALgraphics, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {
  IconNotAvailable(self);
}

void IconFromFolderItem(REALobject, REALfolderItem) {}

REALobject IconIconFamily(REALobject self) {
  IconNotAvailable(self);
  return 0;
}

int32_t IconIsIconRefMaskEmpty(REALobject self) {
  IconNotAvailable(self);
  return 0;
}

REALobject IconGetForeground(REALobject self) {
  IconNotAvailable(self);
  return 0;
}

REALobject IconGetBackground(REALobject self) {
  IconNotAvailable(self);
  return 0;
}

int32_t IconRetainCount(REALobject self) {
  IconNotAvailable(self);
  return 0;
}

void IconFromTypeAndCreator(REALobject, REALstring, REALstring) {}
void IconNew(REALobject) {}

// Hit tests answer false and leave LastError as it was.
int32_t IconPointInIcon(REALobject, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }

int32_t IconRectInIcon(REALobject, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {
  return 0;
}

// ---- IconFamilyYVK ----
void IconFamilyClose(REALobject) {}
void IconFamilyWriteFile(REALobject self, REALfolderItem) { FamilyNotAvailable(self); }

REALpicture IconFamilyPicture(REALobject self) {
  FamilyNotAvailable(self);
  return 0;
}

void IconFamilySetPicture(REALobject self, REALpicture) { FamilyNotAvailable(self); }
void IconFamilyPutOnScrap(REALobject self) { FamilyNotAvailable(self); }

REALobject IconFamilyRegister(REALobject self, REALstring, REALstring) {
  FamilyNotAvailable(self);
  return 0;
}

// Data reads as the empty string and ignores what is assigned; LastError stays as it was.
REALstring IconFamilyGetData(REALobject) { return 0; }
void IconFamilySetData(REALobject, REALstring) {}
