// Internals shared by the stand-in host's files.
#pragma once
#include <string>
#include <vector>

#include "host.h"

namespace host {

// Every host object starts with this header; the first words are what plug-ins may read.
// A memory block's storage address is word 3, its size word 4.
struct Object;
struct PictureData;
struct GraphicsData;

const uint32_t kHeaderBytes = 64;

struct ObjectHeader {
  int32_t refs;          // word 0
  int32_t kind;          // word 1
  const ClassInfo* cls;  // word 2, instances only
  uint8_t* storage;      // word 3, memory blocks
  int32_t size;          // word 4, memory blocks
  int32_t ownsStorage;   // word 5: 1 malloc'd, 2 a guarded VirtualAlloc region
  PictureData* picture;  // word 6
  GraphicsData* graphics;  // word 7
  std::string* text;     // word 8: path of a folder item, class name of another host object
  int32_t dead;          // word 9
  uint32_t spare[6];
};
static_assert(sizeof(ObjectHeader) == kHeaderBytes, "header size");

struct PictureData {
  HGLOBAL dib = nullptr;  // packed DIB
  uint32_t descriptionType = 5;
  int width = 0, height = 0, depth = 0;
  int descriptionLocks = 0;
  REALpicture mask = nullptr;
};

struct GraphicsData {
  REALpicture picture = nullptr;  // reference held until released
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous = nullptr;
  void* bits = nullptr;
};

ObjectHeader* Header(REALobject object);
REALobject NewObject(Kind kind, uint32_t dataBytes);
void Fault(const std::string& what);
// Counts a request of that kind and tells whether it is to be refused (see host::Refuse).
bool Refused(Request request);

// Service implementations used across files.
void LockObject(REALobject object);
void UnlockObject(REALobject object);
void LockString(REALstring string);
REALstring BuildString(const void* bytes, int length);
void DestroyPicture(ObjectHeader* h);
void DestroyGraphics(ObjectHeader* h);
void DestroyInstance(REALobject object);
std::vector<REALobject>& LivePictures();

// Resolver table entries of each file.
struct ServiceEntry {
  const char* name;
  void* address;
};
extern const ServiceEntry kObjectServices[];
extern const ServiceEntry kPictureServices[];
extern const ServiceEntry kRegistryServices[];
void ResetRegistry();
// Loads a plug-in DLL (PluginPath) and runs its REALPluginMain with this host's resolver; null, with
// LoadError saying why, where the file does not load or has no such export.
HMODULE StartPlugin(const char* fileName);

}  // namespace host
