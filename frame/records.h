// Registration records and host data layouts shared by the plug-ins and the stand-in host.
// Every record crosses the DLL boundary as little-endian 32-bit words.
#pragma once
#include <stddef.h>
#include <stdint.h>

// Opaque host references; nil is 0.
typedef struct REALstringRecord* REALstring;
typedef struct REALobjectRecord* REALobject;
typedef REALobject REALpicture;
typedef REALobject REALmemoryBlock;
typedef REALobject REALgraphics;
typedef REALobject REALfolderItem;

// The host reads and writes the field itself, with no native function.
#define StandardAccessor (reinterpret_cast<void*>(static_cast<uintptr_t>(0xFFFFFFFFu)))

// Address of a native function as a record word.
#define FN(f) (reinterpret_cast<void*>(&(f)))

struct MethodEntry {
  void* function;           // native function, or 0 for an assign-only method
  void* setter;             // setter of an assignable method, or 0
  const char* declaration;  // declaration text
  uint32_t flags;
};

struct PropertyEntry {
  const char* group;     // group name, or 0
  const char* name;      // property name
  const char* type;      // type name
  uint32_t flags;
  void* getter;          // getter function, or StandardAccessor
  void* setter;          // setter function, StandardAccessor, or 0 (read-only)
  uint32_t param;        // StandardAccessor: field offset in the instance data; else 0
  uint32_t reserved[3];
};

struct ClassDefinition {
  uint32_t version;              // always 9
  const char* name;              // class name, or the extended host class
  const char* superName;         // superclass name, or 0
  uint32_t dataSize;             // instance data bytes; 0 for an extension
  uint32_t instanceDataOffset;   // written by the host at registration
  void* constructor;
  void* destructor;
  const PropertyEntry* properties;
  uint32_t propertyCount;
  const MethodEntry* methods;
  uint32_t methodCount;
  uint32_t reserved1[9];
  uint32_t flags;
  uint32_t reserved2[4];
};

// Filled by lockPictureDescription.
struct PictureDescription {
  uint32_t descriptionType;  // 5: packed DIB in a movable global memory block
  void* handle;              // that block, for type 5
  int32_t width;
  int32_t height;
  uint32_t unused[2];
};

// A host string record: word 1 addresses a length byte followed by the text and a NUL; word 3 is the length.
struct REALstringRecord {
  uint32_t word0;
  const uint8_t* storage;
  uint32_t word2;
  uint32_t length;
};

enum { kPluginVersion = 9, kDibDescription = 5 };

#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(MethodEntry) == 16, "MethodEntry is 4 words");
static_assert(sizeof(PropertyEntry) == 40, "PropertyEntry is 10 words");
static_assert(sizeof(ClassDefinition) == 100, "ClassDefinition is 25 words");
static_assert(offsetof(ClassDefinition, instanceDataOffset) == 16, "word 4");
static_assert(offsetof(ClassDefinition, methods) == 36, "word 9");
static_assert(offsetof(ClassDefinition, flags) == 80, "word 20");
static_assert(offsetof(PropertyEntry, param) == 24, "word 6");
static_assert(sizeof(PictureDescription) == 24, "six words");
static_assert(offsetof(REALstringRecord, length) == 12, "word 3");
#endif
