// The classes StyleDataYVK (one formatted run of text) and StyleDataListYVK (the runs of a style
// string), and the two global methods that decode style strings into a list.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "../frame/records.h"

// Booleans are one byte at the start of their 4-byte slot; the code writes 0 or 1 into the whole slot.
struct StyleData {
  int32_t Bold;
  int32_t TextOffset;
  int32_t Italic;
  int32_t TextHeight;
  int32_t Underline;
  int32_t FontID;
  int32_t Outline;
  REALstring FontName;  // held with a reference of its own
  int32_t Shadow;
  int32_t TextSize;
  int32_t Condense;
  uint32_t TextColor;
  int32_t Extend;
  int32_t Red;
  int32_t ColorAvailable;
  int32_t Green;
  int32_t FontAvailable;
  int32_t Blue;
  REALstring Text;  // held with a reference of its own
  int32_t TextLength;
  int32_t Style;
};

#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(StyleData) == 84, "StyleDataYVK instance data is 84 bytes");
static_assert(offsetof(StyleData, FontName) == 28 && offsetof(StyleData, TextColor) == 44, "font and colour slots");
static_assert(offsetof(StyleData, Text) == 72 && offsetof(StyleData, Style) == 80, "text and style slots");
#endif

struct StyleNode {
  StyleNode* next;
  REALobject element;  // one reference, held by the list
};

struct StyleListData {
  int32_t Count;
  StyleNode* elements;
};

extern ClassDefinition gStyleDataClass;
extern ClassDefinition gStyleDataListClass;

void StyleDataDestructor(REALobject instance);
void StyleDataSetFontID(REALobject instance, uint32_t param, int32_t value);
void StyleDataSetFontName(REALobject instance, uint32_t param, REALstring value);
void StyleDataSetTextColor(REALobject instance, uint32_t param, uint32_t value);
void StyleDataSetRed(REALobject instance, uint32_t param, int32_t value);
void StyleDataSetGreen(REALobject instance, uint32_t param, int32_t value);
void StyleDataSetBlue(REALobject instance, uint32_t param, int32_t value);
void StyleDataSetText(REALobject instance, uint32_t param, REALstring value);

void StyleDataListDestructor(REALobject instance);
// "Style(index as integer) as StyleDataYVK"
REALobject StyleDataListStyle(REALobject instance, int32_t index);

// "DecompileMacStyleDataYVK(text as string, styles as string) as StyleDataListYVK"
REALobject DecompileMacStyleDataYVK(REALstring text, REALstring styles);
// "DecompileWinStyleDataYVK(text as string, styles as string) as StyleDataListYVK"
REALobject DecompileWinStyleDataYVK(REALstring text, REALstring styles);
