// The entry point and the registration of classes, extensions and global methods.
#pragma once
#include "records.h"

// Flags of every record of a deliverable: 0, or 4 in the stream and directory-size plug-ins.
enum { kRecordFlags = 0, kStreamRecordFlags = 4, kStreamPropertyFlags = 6 };

// The deliverable's registration sequence, run by REALPluginMain once the resolver is stored.
void RegisterPlugin();

// Hands a class or class extension to the host, repacking its method table for hosts below 5.9.
void RegisterClassRecord(ClassDefinition& definition);
void RegisterExtensionRecord(ClassDefinition& definition);
// Hands global methods to the host one entry at a time, in table order, always in 16-byte form.
void RegisterGlobalMethods(MethodEntry* methods, size_t count);

template <size_t N>
void RegisterGlobalMethods(MethodEntry (&methods)[N]) { RegisterGlobalMethods(methods, N); }

// A class record with the fields every deliverable fills; the rest stays zero.
ClassDefinition MakeClass(const char* name, const char* superName, uint32_t dataSize, void* constructor,
                          void* destructor, const PropertyEntry* properties, uint32_t propertyCount,
                          const MethodEntry* methods, uint32_t methodCount, uint32_t flags = kRecordFlags);
