// The host's services, found by name through the resolver on first use and cached.
// A service the host does not offer is skipped: the call does nothing and reads as 0 or nil.
#pragma once
#include "records.h"

typedef void* (*Resolver)(const char* serviceName);

// Stores the resolver; every service is looked up through it from then on.
void SetResolver(Resolver resolver);

// A Mac rectangle of 16-bit top, left, bottom, right.
struct Rect16 { int16_t top, left, bottom, right; };

void RegisterPluginVersion(int version);
void PluginRegisterClass(ClassDefinition* definition);
void PluginRegisterClassExtension(ClassDefinition* definition);
void PluginRegisterMethod(MethodEntry* method);
double REALGetRBVersion();
void REALenterMovies();
REALobject PluginNewInstance(const char* className);
void REALLockObject(REALobject object);
void REALUnlockObject(REALobject object);
void REALLockString(REALstring string);
void REALUnlockString(REALstring string);
REALstring REALBuildString(const void* bytes, int length);
void REALSetStringEncoding(REALstring string, uint32_t encoding);
uint32_t REALGetStringEncoding(REALstring string);
uint32_t REALGetFontEncoding(const char* fontName);
REALstring REALConvertString(REALstring string, uint32_t encoding);
REALstring REALpathFromFolderItem(REALfolderItem item);
REALfolderItem FolderItemFromPath(const char* path);
REALmemoryBlock newMemoryBlock(int size);
void* memoryBlockGetPtr(REALmemoryBlock block);
int memoryBlockGetSize(REALmemoryBlock block);
REALmemoryBlock PtrToMemoryBlock(void* address);
REALpicture newPicture(int width, int height, int depth);
void lockPictureDescription(REALpicture picture, PictureDescription* description);
void unlockPictureDescription(REALpicture picture);
REALgraphics pluginPictureGraphicsGetter(REALpicture picture);
void* REALGraphicsDC(REALgraphics graphics);
void drawPicturePrimitive(void* dc, REALpicture picture, const Rect16* bounds, int zero);
REALpicture REALBuildPictureFromDIB(void* packedDib, int hostTakesOver);
REALpicture REALBuildPictureFromGWorld(void* world, int bypassOwnership);
REALpicture REALGetPictureMask(REALpicture picture, int create);
void REALYieldToRB();

// Bytes of a host string (nil reads as empty). The text is NUL-terminated.
const char* StringText(REALstring string);
uint32_t StringLength(REALstring string);
