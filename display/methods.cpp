/*
 * Carries the language's calls to the native display and resolution objects and hands their
 * results back as host values. An instance's data is found by offset, its bound flag is tested,
 * and the native object it names does the work; a search for a mode ends in NewResolution, which
 * wraps the winner in a fresh host instance. GetDisplayYVK depends on SetUpDisplayTable having
 * run, and shares one instance per display through gDisplayTable until DisplayDestructor empties
 * the slot. The host destructors delete the native objects, and their steps are ordered because a
 * deletion can write fields or destroy another instance.
 */
#include "methods.h"

#include <new>
#include <stdlib.h>
#include <string.h>

#include "../frame/services.h"
#include "objects.h"

int32_t gDisplayCount = 0;
REALobject* gDisplayTable = 0;

void SetUpDisplayTable() {
  gDisplayCount = 1;
  // The zeros from calloc are the empty slots, and a second call keeps the table already made. If
  // the allocation fails the pointer stays null, and GetDisplayYVK then answers nil.
  if (!gDisplayTable) gDisplayTable = static_cast<REALobject*>(calloc(gDisplayCount, sizeof(REALobject)));
}

DisplayData* DisplayDataOf(REALobject instance) {
  if (!instance) return 0;
  // The offset counts bytes, hence the step through uint8_t*. It is known only once the host has
  // registered the class, so this must not run earlier.
  return reinterpret_cast<DisplayData*>(reinterpret_cast<uint8_t*>(instance) + gDisplayClass.instanceDataOffset);
}

ResolutionData* ResolutionDataOf(REALobject instance) {
  if (!instance) return 0;
  return reinterpret_cast<ResolutionData*>(reinterpret_cast<uint8_t*>(instance) +
                                           gResolutionClass.instanceDataOffset);
}

namespace {

// The native object of a bound instance, or null.
DisplayObject* BoundDisplay(REALobject self) {
  DisplayData* data = DisplayDataOf(self);
  // The flag guards the pointer: the host constructor clears bound but leaves object alone, and
  // UpdateHostFields later sets both.
  return data && data->bound == 1 ? data->object : 0;
}

ResolutionObject* BoundResolution(REALobject self) {
  ResolutionData* data = ResolutionDataOf(self);
  return data && data->bound == 1 ? data->object : 0;
}

// A new ResolutionYVK for a mode an operation found, or nil; nothing half-built is left behind.
REALobject NewResolution(DisplayObject* display, int16_t status, const ModeRecord& mode, int16_t index) {
  if (status != kModeFound) return 0;
  ResolutionObject* resolution = new (std::nothrow) ResolutionObject(display, mode, index);
  if (!resolution) return 0;
  // Without an instance the constructor took no reference on the display, so deleting the object
  // leaves the display's references as they were.
  if (!resolution->instance()) {
    delete resolution;
    return 0;
  }
  return resolution->instance();
}

// An out record for the operations; its fields stay zero where an operation leaves them.
struct FoundMode {
  ModeRecord mode;
  int16_t index;
  FoundMode() : index(-1) { memset(&mode, 0, sizeof mode); }
};

}  // namespace

// ---- constructors and destructors ----

void DisplayConstructor(REALobject self) {
  if (DisplayData* data = DisplayDataOf(self)) data->bound = 0;
}

void DisplayDestructor(REALobject self) {
  DisplayData* data = DisplayDataOf(self);
  if (!data || data->bound != 1) return;
  int32_t n = data->displayNum;
  // The slot is emptied first, so a GetDisplayYVK call made while the deletion below fades the
  // screen cannot hand out the dying instance.
  if (gDisplayTable && n >= 0 && n < gDisplayCount && gDisplayTable[n] == self) gDisplayTable[n] = 0;
  // The object may fade the screen back first, writing the fields once more on the way.
  delete data->object;
  // Cleared after the deletion, since UpdateHostFields sets bound to 1 and object to the dying
  // display if it runs during the fade.
  data->bound = 0;
  data->object = 0;
}

void ResolutionConstructor(REALobject self) {
  if (ResolutionData* data = ResolutionDataOf(self)) data->bound = 0;
}

void ResolutionDestructor(REALobject self) {
  ResolutionData* data = ResolutionDataOf(self);
  if (!data || data->bound != 1) return;
  ResolutionObject* object = data->object;
  // Cleared before the deletion, which drops a reference and may destroy the display: by then this
  // instance points at neither object.
  data->bound = 0;
  data->object = 0;
  data->display = 0;
  delete object;
}

// ---- DisplayYVK ----

int32_t DisplayResolutionCount(REALobject self, int32_t safe) {
  DisplayObject* display = BoundDisplay(self);
  return display ? display->ModeCount(BooleanArgument(safe)) : 0;
}

int32_t DisplayResolutionCountForDepth(REALobject self, int32_t depth, int32_t safe) {
  DisplayObject* display = BoundDisplay(self);
  return display ? display->ModeCountForDepth(static_cast<int16_t>(depth), BooleanArgument(safe)) : 0;
}

REALobject DisplayGetResolution(REALobject self, int32_t num) {
  DisplayObject* display = BoundDisplay(self);
  if (!display) return 0;
  FoundMode found;
  // found.mode goes by reference and is read inside NewResolution, after GetMode has filled it,
  // whatever order the arguments are evaluated in. Narrowing num loses nothing on success, as
  // GetMode accepts only indexes below a 16-bit count. A num of -1 fails there, so it cannot pass
  // for the mark of the device's own mode.
  return NewResolution(display, display->GetMode(num, &found.mode), found.mode, static_cast<int16_t>(num));
}

REALobject DisplayGetCurrentResolution(REALobject self) {
  DisplayObject* display = BoundDisplay(self);
  if (!display) return 0;
  FoundMode found;
  // Before any switch this leaves the record zero and the index -1; the ResolutionObject
  // constructor then fills its own copy from the device.
  int16_t status = display->GetCurrentMode(&found.mode, &found.index);
  return NewResolution(display, status, found.mode, found.index);
}

REALobject DisplayGetBestResolution(REALobject self, int32_t width, int32_t height, int32_t depth, int32_t safe) {
  DisplayObject* display = BoundDisplay(self);
  if (!display) return 0;
  FoundMode found;
  // A negative size becomes a huge unsigned number when the rules widen it, so a width of -1 fits
  // no mode and gives nil.
  int16_t status = display->FindBestMode(static_cast<int16_t>(width), static_cast<int16_t>(height),
                                         static_cast<int16_t>(depth), BooleanArgument(safe), &found.mode,
                                         &found.index);
  return NewResolution(display, status, found.mode, found.index);
}

REALobject DisplayGetBestResolutionAnyDepth(REALobject self, int32_t width, int32_t height, int32_t safe) {
  DisplayObject* display = BoundDisplay(self);
  if (!display) return 0;
  FoundMode found;
  int16_t status = display->FindBestModeAnyDepth(static_cast<int16_t>(width), static_cast<int16_t>(height),
                                                 BooleanArgument(safe), &found.mode, &found.index);
  return NewResolution(display, status, found.mode, found.index);
}

REALobject DisplayGetLargestResolution(REALobject self, int32_t depth, int32_t safe) {
  DisplayObject* display = BoundDisplay(self);
  if (!display) return 0;
  FoundMode found;
  int16_t status =
      display->FindLargestMode(static_cast<int16_t>(depth), BooleanArgument(safe), &found.mode, &found.index);
  return NewResolution(display, status, found.mode, found.index);
}

REALobject DisplayGetLargestResolutionAnyDepth(REALobject self, int32_t safe) {
  DisplayObject* display = BoundDisplay(self);
  if (!display) return 0;
  FoundMode found;
  int16_t status = display->FindLargestModeAnyDepth(BooleanArgument(safe), &found.mode, &found.index);
  return NewResolution(display, status, found.mode, found.index);
}

BooleanResult DisplaySwitchTo(REALobject self, int32_t width, int32_t height, int32_t depth, int32_t safe) {
  DisplayObject* display = BoundDisplay(self);
  if (!display) return 0;
  return display->SwitchTo(static_cast<int16_t>(width), static_cast<int16_t>(height), static_cast<int16_t>(depth),
                           BooleanArgument(safe));
}

BooleanResult DisplayCanDepth(REALobject, int32_t) { return 0; }

BooleanResult DisplaySetDepth(REALobject, int32_t) { return 0; }

void DisplayFadeGamma(REALobject self, int32_t intensity, uint32_t colour) {
  DisplayObject* display = BoundDisplay(self);
  // Thousandths become a fraction: 250 gives 0.25, where an integer division would give 0.
  if (display) display->ApplyGamma(intensity / 1000.0, colour);
}

void DisplayFadeGammaTo(REALobject self, int32_t intensity, uint32_t colour, int32_t ticks) {
  DisplayObject* display = BoundDisplay(self);
  if (!display) return;
  // With no time to fade in, the target is set in one step. Otherwise 1500 ticks become 1.5
  // seconds.
  if (ticks <= 0) return display->ApplyGamma(intensity / 1000.0, colour);
  // The host runs the program between steps, which may drop its last reference to the display:
  // the fade holds one of its own until it is done.
  REALLockObject(self);
  display->FadeGammaOver(intensity / 1000.0, colour, ticks / 1000.0);
  // This may drop the last reference and so run DisplayDestructor, which deletes display: neither
  // it nor self may be used afterwards.
  REALUnlockObject(self);
}

REALmemoryBlock DisplayNativeGamma(REALobject self) {
  DisplayObject* display = BoundDisplay(self);
  return display ? display->GetNativeGamma() : 0;
}

void DisplaySetNativeGamma(REALobject self, REALmemoryBlock block) {
  DisplayObject* display = BoundDisplay(self);
  if (display && block) display->SetNativeGamma(block);
}

void DisplayUpdate(REALobject self) {
  if (DisplayObject* display = BoundDisplay(self)) display->UpdateHostFields();
}

// ---- ResolutionYVK ----

BooleanResult ResolutionSwitch(REALobject self) {
  ResolutionObject* resolution = BoundResolution(self);
  return resolution ? resolution->Switch() : 0;
}

// ---- global methods ----

int32_t DisplayCountYVK() { return gDisplayCount; }

REALobject GetDisplayYVK(int32_t num) {
  if (num < 0 || num > gDisplayCount - 1 || !gDisplayTable) return 0;
  if (REALobject existing = gDisplayTable[num]) {
    // The slot owns no reference, so one is added here for the caller.
    REALLockObject(existing);
    return existing;
  }
  DisplayObject* display = new (std::nothrow) DisplayObject(static_cast<int16_t>(num));
  if (!display) return 0;
  if (!display->instance()) {
    delete display;
    return 0;
  }
  // Later calls share this display. A second DisplayObject would capture as native a ramp that
  // this one may already have dimmed.
  gDisplayTable[num] = display->instance();
  return display->instance();
}

BooleanResult ResolutionLibraryPresentYVK() { return 1; }
