// The rectangle and point classes inside the host: their instance data, property accessors, methods,
// factories and the operations that have a fixed result on this system.
#pragma once
#include <stdint.h>

#include "../frame/records.h"
#include "instance.h"
#include "rect_values.h"

extern ClassDefinition gDoublePointClass;
extern ClassDefinition gDoubleRectClass;
extern ClassDefinition gIntegerPointClass;
extern ClassDefinition gIntegerRectClass;

inline DoubleRect& DoubleRectOf(REALobject self) { return *InstanceData<DoubleRect>(gDoubleRectClass, self); }
inline IntegerRect& IntegerRectOf(REALobject self) { return *InstanceData<IntegerRect>(gIntegerRectClass, self); }
inline DoublePoint& DoublePointOf(REALobject self) { return *InstanceData<DoublePoint>(gDoublePointClass, self); }
inline IntegerPoint& IntegerPointOf(REALobject self) {
  return *InstanceData<IntegerPoint>(gIntegerPointClass, self);
}

// Double properties read and store their 8-byte field through these (the host's own accessor is for
// 32-bit fields only).
template <double DoubleRect::*Edge>
double GetDoubleRectEdge(REALobject self, uint32_t) { return DoubleRectOf(self).*Edge; }
template <double DoubleRect::*Edge>
void SetDoubleRectEdge(REALobject self, uint32_t, double value) { DoubleRectOf(self).*Edge = value; }
template <double DoublePoint::*Coordinate>
double GetDoublePointCoordinate(REALobject self, uint32_t) { return DoublePointOf(self).*Coordinate; }
template <double DoublePoint::*Coordinate>
void SetDoublePointCoordinate(REALobject self, uint32_t, double value) { DoublePointOf(self).*Coordinate = value; }

// Width and Height of both rectangle classes.
double GetDoubleRectWidth(REALobject self, uint32_t);
void SetDoubleRectWidth(REALobject self, uint32_t, double value);
double GetDoubleRectHeight(REALobject self, uint32_t);
void SetDoubleRectHeight(REALobject self, uint32_t, double value);
int32_t GetIntegerRectWidth(REALobject self, uint32_t);
void SetIntegerRectWidth(REALobject self, uint32_t, int32_t value);
int32_t GetIntegerRectHeight(REALobject self, uint32_t);
void SetIntegerRectHeight(REALobject self, uint32_t, int32_t value);

// "Move(deltax ..., deltay ...)" of each class.
void MoveDoublePoint(REALobject self, double dx, double dy);
void MoveDoubleRect(REALobject self, double dx, double dy);
void MoveIntegerPoint(REALobject self, int32_t dx, int32_t dy);
void MoveIntegerRect(REALobject self, int32_t dx, int32_t dy);
// "Close" of each class: the values hold nothing to release.
void CloseValue(REALobject self);

// The global factories: a new instance, or nil when the host makes none.
REALobject MakeIntegerRectYVK(int32_t left, int32_t top, int32_t width, int32_t height);
REALobject MakeIntegerPointYVK(int32_t x, int32_t y);
REALobject MakeDoubleRectYVK(double left, double top, double width, double height);
REALobject MakeDoublePointYVK(double x, double y);

// Fixed results: window parts and positioning bounds are not known here, zooming is not offered.
void UseYVKRectPlugin();
int32_t MacZoomRectYVK(REALobject fromRect, REALobject toRect, int32_t steps, int32_t zoomAcceleration);
REALobject GetAvailableWindowPositioningBoundsYVK();
// Every "Window...RectYVK as IntegerRectYVK" extension method of "window": nil.
REALobject WindowPartRectYVK(REALobject window);
