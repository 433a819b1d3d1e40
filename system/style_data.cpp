/*
 * Holds formatted text runs in two host classes and turns Mac or Windows style strings into lists
 * of them. Each decoder reads its runs through style_decode, makes an element for each, collects
 * the elements in a chain and passes it to NewList, which hands it to the new list object. The
 * chain, and then the list, owns one reference to each element. The setters keep related fields,
 * such as colour and components, in step.
 */
#include "style_data.h"

#include <stdlib.h>

#include "../frame/helpers.h"
#include "../frame/holders.h"
#include "../frame/services.h"
#include "style_decode.h"

namespace {

StyleData* StyleOf(REALobject instance) {
  return reinterpret_cast<StyleData*>(reinterpret_cast<uint8_t*>(instance) + gStyleDataClass.instanceDataOffset);
}

StyleListData* ListOf(REALobject instance) {
  return reinterpret_cast<StyleListData*>(reinterpret_cast<uint8_t*>(instance) +
                                          gStyleDataListClass.instanceDataOffset);
}

// Stores a string in a field that holds its own reference: the new one is taken before the old one
// is dropped, so storing the string already held is safe.
void ReplaceString(REALstring& field, REALstring value) {
  if (value) REALLockString(value);
  REALstring old = field;
  field = value;
  if (old) REALUnlockString(old);
}

// The nodes of a list under construction, with one reference to each element.
struct Elements {
  StyleNode* head = 0;
  StyleNode* tail = 0;
  int32_t count = 0;
  Elements() = default;
  Elements(const Elements&) = delete;
  Elements& operator=(const Elements&) = delete;
  // Frees whatever was not handed over with Release, so a decoder that cannot make its list still
  // gives back each element's reference.
  ~Elements() { Free(head); }

  // Adds the element with a reference of the list's own; false when no node can be made.
  bool Append(REALobject element) {
    StyleNode* node = static_cast<StyleNode*>(malloc(sizeof(StyleNode)));
    // No reference has been taken yet, so a failed call leaves the element wholly with the caller.
    if (!node) return false;
    REALLockObject(element);
    node->next = 0;
    node->element = element;
    (tail ? tail->next : head) = node;
    tail = node;
    ++count;
    return true;
  }
  StyleNode* Release() {
    StyleNode* nodes = head;
    // Forgets the chain so that the destructor finds nothing to free: the nodes and their
    // references now belong to the caller.
    head = tail = 0;
    count = 0;
    return nodes;
  }
  static void Free(StyleNode* node) {
    while (node) {
      StyleNode* next = node->next;
      REALUnlockObject(node->element);
      free(node);
      node = next;
    }
  }
};

// A new StyleDataYVK: the caller holds the reference; nil when the host makes none.
REALobject NewStyle(StyleData** data) {
  // *data is set only on success, so callers test the returned object before they touch the data.
  REALobject element = PluginNewInstance("StyleDataYVK");
  if (element) *data = StyleOf(element);
  return element;
}

// Step 4 of both decoders: a StyleDataListYVK over the elements, or nil when there are none.
REALobject NewList(Elements& elements) {
  if (elements.count == 0) return 0;
  REALobject list = PluginNewInstance("StyleDataListYVK");
  if (!list) return 0;
  StyleListData* data = ListOf(list);
  // Count is copied first because Release sets it to 0.
  data->Count = elements.count;
  data->elements = elements.Release();
  return list;
}

int32_t Flag(uint32_t bits, uint32_t bit) { return (bits & bit) ? 1 : 0; }

}  // namespace

// ---- StyleDataYVK ----

void StyleDataDestructor(REALobject instance) {
  StyleData* data = StyleOf(instance);
  ReplaceString(data->FontName, 0);
  ReplaceString(data->Text, 0);
}

void StyleDataSetFontID(REALobject instance, uint32_t, int32_t value) {
  StyleData* data = StyleOf(instance);
  // A font is given by number or by name: setting either one clears the other.
  data->FontID = value;
  ReplaceString(data->FontName, 0);
}

void StyleDataSetFontName(REALobject instance, uint32_t, REALstring value) {
  StyleData* data = StyleOf(instance);
  ReplaceString(data->FontName, value);
  data->FontID = 0;
  if (value) data->FontAvailable = 1;
}

void StyleDataSetTextColor(REALobject instance, uint32_t, uint32_t value) {
  StyleData* data = StyleOf(instance);
  data->TextColor = value;
  // Multiplying by 257 repeats the byte in both halves of 16 bits, so 0x33 becomes 0x3333 (13107)
  // and 0xFF becomes 65535. ColorFromComponents takes the high byte and gets the same colour back.
  data->Red = static_cast<int32_t>((value >> 16) & 0xFF) * 257;
  data->Green = static_cast<int32_t>((value >> 8) & 0xFF) * 257;
  data->Blue = static_cast<int32_t>(value & 0xFF) * 257;
  data->ColorAvailable = 1;
}

namespace {
void SetComponent(REALobject instance, int32_t StyleData::*component, int32_t value) {
  StyleData* data = StyleOf(instance);
  // Stored before TextColor is rebuilt, which reads all three components.
  data->*component = value;
  data->TextColor = ColorFromComponents(data->Red, data->Green, data->Blue);
  data->ColorAvailable = 1;
}
}  // namespace

void StyleDataSetRed(REALobject instance, uint32_t, int32_t value) { SetComponent(instance, &StyleData::Red, value); }
void StyleDataSetGreen(REALobject instance, uint32_t, int32_t value) {
  SetComponent(instance, &StyleData::Green, value);
}
void StyleDataSetBlue(REALobject instance, uint32_t, int32_t value) { SetComponent(instance, &StyleData::Blue, value); }

void StyleDataSetText(REALobject instance, uint32_t, REALstring value) {
  StyleData* data = StyleOf(instance);
  ReplaceString(data->Text, value);
  data->TextLength = static_cast<int32_t>(StringLength(value));
}

// ---- StyleDataListYVK ----

void StyleDataListDestructor(REALobject instance) {
  StyleListData* data = ListOf(instance);
  StyleNode* nodes = data->elements;
  // The fields are emptied before the elements are unlocked, since dropping a last reference can
  // run an element's destructor while this one is still at work.
  data->elements = 0;
  data->Count = 0;
  Elements::Free(nodes);
}

REALobject StyleDataListStyle(REALobject instance, int32_t index) {
  if (!instance || index < 1) return 0;
  StyleNode* node = ListOf(instance)->elements;
  // Index 1 is the head, so index 3 takes two steps; an index past the end runs off the chain and
  // gives nil.
  for (int32_t i = 1; node && i < index; ++i) node = node->next;
  if (!node) return 0;
  // The caller gets a reference of its own; the list keeps the one it holds.
  REALLockObject(node->element);
  return node->element;
}

// ---- decoders ----

REALobject DecompileMacStyleDataYVK(REALstring text, REALstring styles) {
  const uint8_t* styleBytes = reinterpret_cast<const uint8_t*>(StringText(styles));
  const size_t styleLength = StringLength(styles);
  const uint32_t runs = MacStyleRunCount(styleBytes, styleLength);
  const char* textBytes = StringText(text);
  const size_t textLength = StringLength(text);
  const uint32_t encoding = text ? REALGetStringEncoding(text) : 0;

  Elements elements;
  for (uint32_t j = 0; j < runs; ++j) {
    const MacStyleRun run = MacStyleRunAt(styleBytes, styleLength, j, textLength);
    StyleData* data;
    ObjectRef element(NewStyle(&data));
    if (!element) continue;
    data->Style = run.face;
    data->Bold = Flag(run.face, kFaceBold);
    data->Italic = Flag(run.face, kFaceItalic);
    data->Underline = Flag(run.face, kFaceUnderline);
    data->Outline = Flag(run.face, kFaceOutline);
    data->Shadow = Flag(run.face, kFaceShadow);
    data->Condense = Flag(run.face, kFaceCondense);
    data->Extend = Flag(run.face, kFaceExtend);
    data->TextOffset = run.firstByte;
    data->TextHeight = run.lineHeight;
    data->FontID = run.fontNumber;
    data->TextSize = run.fontSize;
    data->Red = run.red;
    data->Green = run.green;
    data->Blue = run.blue;
    data->TextColor = ColorFromComponents(run.red, run.green, run.blue);
    if (textLength > 0) {
      // MacStyleRunAt keeps both bounds inside the text with the start no later than the end, so
      // the subtraction cannot wrap. In a text of 10 bytes, runs starting at 0 and 4 get 4 and 6
      // bytes.
      const int32_t length = static_cast<int32_t>(run.textEnd - run.textStart);
      data->Text = StringFromBytes(textBytes + run.textStart, length, encoding);
      data->TextLength = length;
    }
    elements.Append(element.get());  // on failure the element goes with its last reference
  }
  return NewList(elements);
}

REALobject DecompileWinStyleDataYVK(REALstring text, REALstring styles) {
  const uint8_t* styleBytes = reinterpret_cast<const uint8_t*>(StringText(styles));
  const size_t styleLength = StringLength(styles);
  if (styleLength == 0) return 0;
  const char* textBytes = StringText(text);
  const size_t textLength = StringLength(text);
  const uint32_t encoding = text ? REALGetStringEncoding(text) : 0;

  Elements elements;
  // Components of the most recent record with a colour; 0 before the first one.
  int32_t red = 0, green = 0, blue = 0;
  size_t position = 0;
  WinStyleRecord record;
  // k numbers the records and is also the byte of the text each one formats, so it advances even
  // when an element is skipped. The loop ends at the first incomplete record and keeps those
  // before it.
  for (size_t k = 0; ReadWinStyleRecord(styleBytes, styleLength, &position, &record); ++k) {
    StringRef fontName(record.hasFontName ? StringFromBytes(record.fontName, record.fontNameLength,
                                                            kEncodingMacRoman)
                                          : 0);
    if (record.hasColor) {
      // The stored order is red, blue, green. A record without a colour repeats the last
      // components with ColorAvailable 0.
      red = record.color[0] * 257;
      blue = record.color[1] * 257;
      green = record.color[2] * 257;
    }
    StyleData* data;
    ObjectRef element(NewStyle(&data));
    if (!element) continue;
    data->ColorAvailable = record.hasColor ? 1 : 0;
    data->Red = red;
    data->Green = green;
    data->Blue = blue;
    data->TextColor = 0;
    // The mask drops bits 8 and 16, which here announce a font name and a colour but in a Mac face
    // mean outline and shadow.
    data->Style = record.flags & kWinStyleMask;
    data->Bold = Flag(record.flags, kFaceBold);
    data->Italic = Flag(record.flags, kFaceItalic);
    data->Underline = Flag(record.flags, kFaceUnderline);
    data->TextSize = record.fontSize;
    // Tested before release() empties the holder and moves its reference into the field.
    data->FontAvailable = fontName ? 1 : 0;
    data->FontName = fontName.release();
    // A record past the end of the text has no character: its Text stays nil.
    if (k < textLength) data->Text = StringFromBytes(textBytes + k, 1, encoding);
    elements.Append(element.get());
  }
  return NewList(elements);
}
