// Display mode records as the system enumerates them, and the rules that pick one of a table.
// Pure code over the records: no host, no Win32.
#pragma once
#include <stddef.h>
#include <stdint.h>

// A display mode: the system's DEVMODEA record in its 148-byte form (no panning fields).
struct ModeRecord {
  char dmDeviceName[32];
  uint16_t dmSpecVersion;
  uint16_t dmDriverVersion;
  uint16_t dmSize;
  uint16_t dmDriverExtra;
  uint32_t dmFields;
  uint8_t dmPosition[16];  // printer fields, or the display's position and orientation
  int16_t dmColor;
  int16_t dmDuplex;
  int16_t dmYResolution;
  int16_t dmTTOption;
  int16_t dmCollate;
  char dmFormName[32];
  uint16_t dmLogPixels;
  uint32_t dmBitsPerPel;
  uint32_t dmPelsWidth;
  uint32_t dmPelsHeight;
  uint32_t dmDisplayFlags;
  uint32_t dmDisplayFrequency;
  uint32_t dmICMMethod;
  uint32_t dmICMIntent;
  uint32_t dmMediaType;
  uint32_t dmDitherType;
  uint32_t dmReserved1;
  uint32_t dmReserved2;
};
enum { kModeRecordBytes = 148 };
static_assert(sizeof(ModeRecord) == kModeRecordBytes, "the 148-byte form");
static_assert(offsetof(ModeRecord, dmFields) == 40 && offsetof(ModeRecord, dmBitsPerPel) == 104 &&
                  offsetof(ModeRecord, dmDisplayFrequency) == 120,
              "field offsets of the system's record");

// No mode qualifies.
enum { kNoMode = -1 };

// The selection rules walk the table from index 0 up and keep the best record so far; each gives the
// index of the winner, or kNoMode. Sizes are the requested ones narrowed to 16 bits; a record fits
// them when it is at least as wide and as high (unsigned comparison). A record matches a depth when
// the depth and its bits per pixel share a bit. Ties keep the earlier record.

// The smallest mode that fits the size and matches the depth; on equal sizes the fastest refresh.
int FindBestMode(const ModeRecord* modes, int count, int16_t width, int16_t height, int16_t depth);
// The smallest mode that fits the size; on equal sizes the deepest, then the fastest refresh.
int FindBestModeAnyDepth(const ModeRecord* modes, int count, int16_t width, int16_t height);
// The largest mode that matches the depth; on equal sizes the fastest refresh.
int FindLargestMode(const ModeRecord* modes, int count, int16_t depth);
// The largest mode; on equal sizes the deepest, then the fastest refresh.
int FindLargestModeAnyDepth(const ModeRecord* modes, int count);

// The record of exactly this size and depth with the lowest refresh rate (the earlier one on equal
// rates), or kNoMode: the mode the device runs, as far as its size and depth tell.
int FindDeviceMode(const ModeRecord* modes, int count, int16_t width, int16_t height, int16_t bitsPerPixel);
