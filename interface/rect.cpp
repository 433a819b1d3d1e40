/*
 * Connects host calls to the plain rectangle and point functions. An accessor or Move method finds
 * the value inside the instance and works on it in place, while a Make function builds a value
 * first and copies it into a new instance. Both ways use the data offset in the class record, so
 * the classes must be registered before these functions run.
 */
#include "rect.h"

double GetDoubleRectWidth(REALobject self, uint32_t) { return Width(DoubleRectOf(self)); }
void SetDoubleRectWidth(REALobject self, uint32_t, double value) { SetWidth(DoubleRectOf(self), value); }
double GetDoubleRectHeight(REALobject self, uint32_t) { return Height(DoubleRectOf(self)); }
void SetDoubleRectHeight(REALobject self, uint32_t, double value) { SetHeight(DoubleRectOf(self), value); }
int32_t GetIntegerRectWidth(REALobject self, uint32_t) { return Width(IntegerRectOf(self)); }
void SetIntegerRectWidth(REALobject self, uint32_t, int32_t value) { SetWidth(IntegerRectOf(self), value); }
int32_t GetIntegerRectHeight(REALobject self, uint32_t) { return Height(IntegerRectOf(self)); }
void SetIntegerRectHeight(REALobject self, uint32_t, int32_t value) { SetHeight(IntegerRectOf(self), value); }

void MoveDoublePoint(REALobject self, double dx, double dy) { Move(DoublePointOf(self), dx, dy); }
void MoveDoubleRect(REALobject self, double dx, double dy) { Move(DoubleRectOf(self), dx, dy); }
void MoveIntegerPoint(REALobject self, int32_t dx, int32_t dy) { Move(IntegerPointOf(self), dx, dy); }
void MoveIntegerRect(REALobject self, int32_t dx, int32_t dy) { Move(IntegerRectOf(self), dx, dy); }
void CloseValue(REALobject) {}

// The type of the second argument decides how many bytes are written into the instance, so it must
// be the type whose size the class record was given.
REALobject MakeIntegerRectYVK(int32_t left, int32_t top, int32_t width, int32_t height) {
  return NewInstanceWith(gIntegerRectClass, RectFromSize(left, top, width, height));
}
REALobject MakeIntegerPointYVK(int32_t x, int32_t y) { return NewInstanceWith(gIntegerPointClass, IntegerPoint{x, y}); }
REALobject MakeDoubleRectYVK(double left, double top, double width, double height) {
  return NewInstanceWith(gDoubleRectClass, RectFromSize(left, top, width, height));
}
REALobject MakeDoublePointYVK(double x, double y) { return NewInstanceWith(gDoublePointClass, DoublePoint{x, y}); }

// From here on the results are constants and the arguments are ignored, so nil objects are
// accepted.
void UseYVKRectPlugin() {}
int32_t MacZoomRectYVK(REALobject, REALobject, int32_t, int32_t) { return -1; }
REALobject GetAvailableWindowPositioningBoundsYVK() { return 0; }
REALobject WindowPartRectYVK(REALobject) { return 0; }
