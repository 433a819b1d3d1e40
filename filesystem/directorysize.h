// The class DirectorySizeYVK: sizes and counts of a folder's files and subfolders, hidden and visible
// apart, gathered by one depth-first walk with the system's directory search.
#pragma once
#include <stdint.h>

#include "../frame/records.h"

// Instance data, in the order the class declares its fields.
struct DirectorySizeData {
  double VisiblePhysicalDataForkSize;
  double VisibleLogicalDataForkSize;
  double VisiblePhysicalResourceForkSize;
  double VisibleLogicalResourceForkSize;
  double HiddenPhysicalDataForkSize;
  double HiddenLogicalDataForkSize;
  double HiddenPhysicalResourceForkSize;
  double HiddenLogicalResourceForkSize;
  REALfolderItem Directory;  // the folder of the last walk, retained
  int32_t Cancel;            // boolean: stop request, cleared when a walk starts
  int32_t YieldInterval;     // in 16 ms units; 0 or less: never hand control back
  int32_t IgnoreHiddenFolderContent;  // boolean: do not enter hidden folders
  uint32_t LastYield;        // time of the last hand-back, in 16 ms units
  int32_t HiddenFilesCount;
  int32_t HiddenFolderCount;
  int32_t VisibleFilesCount;
  int32_t VisibleFolderCount;
};

// Defined with the registration tables; its instanceDataOffset locates DirectorySizeData.
extern ClassDefinition gDirectorySizeClass;

// The instance data inside a host instance, at the offset the host wrote into the class record.
inline DirectorySizeData* DirectorySizeDataOf(REALobject instance) {
  return reinterpret_cast<DirectorySizeData*>(reinterpret_cast<uint8_t*>(instance) +
                                              gDirectorySizeClass.instanceDataOffset);
}

// A boolean result: the whole word is 0 or 1.
typedef int32_t BooleanResult;

// folderitem."CalculateDirectorySizeYVK(recursive as boolean, ticks as integer) as DirectorySizeYVK"
REALobject CalculateDirectorySizeYVK(REALfolderItem folder, int32_t recursive, int32_t ticks);
// "Update(folder as folderitem, recursive as boolean, ticks as integer) as boolean"
BooleanResult DirectorySizeUpdate(REALobject instance, REALfolderItem folder, int32_t recursive, int32_t ticks);
// "Close" and the destructor: releases Directory; sums and counts stay.
void DirectorySizeClose(REALobject instance);

// A size property computed on every read: the named double fields added, in order.
template <double DirectorySizeData::*... Fields>
double DirectorySizeSum(REALobject instance, uint32_t) {
  const DirectorySizeData* data = DirectorySizeDataOf(instance);
  return (0.0 + ... + (data->*Fields));
}

// A count property computed on every read: the named counts added. Counts are fields the program
// may assign, so the sum wraps instead of overflowing.
template <int32_t DirectorySizeData::*... Fields>
int32_t DirectorySizeCount(REALobject instance, uint32_t) {
  const DirectorySizeData* data = DirectorySizeDataOf(instance);
  return static_cast<int32_t>((0u + ... + static_cast<uint32_t>(data->*Fields)));
}

// Getter and setter of a writable double property: they read and store the 8-byte field.
template <double DirectorySizeData::*Field>
double DirectorySizeGetField(REALobject instance, uint32_t) {
  return DirectorySizeDataOf(instance)->*Field;
}
template <double DirectorySizeData::*Field>
void DirectorySizeSetField(REALobject instance, uint32_t, double value) {
  DirectorySizeDataOf(instance)->*Field = value;
}
