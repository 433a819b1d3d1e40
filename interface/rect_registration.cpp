// YVKRectPlugin: what it adds to the language, in registration order.
#include <stddef.h>

#include "../frame/entry.h"
#include "rect.h"

namespace {

// A property served by a getter and a setter function.
#define ACCESSED(name, type, getter, setter) \
  {0 /* group */, name, type, kRecordFlags, FN(getter), FN(setter), 0 /* no field offset */, {} /* reserved */}

// ---- DoublePointYVK ----
PropertyEntry gDoublePointProperties[] = {
    ACCESSED("X", "Double", GetDoublePointCoordinate<&DoublePoint::x>, SetDoublePointCoordinate<&DoublePoint::x>),
    ACCESSED("Y", "Double", GetDoublePointCoordinate<&DoublePoint::y>, SetDoublePointCoordinate<&DoublePoint::y>),
};
// The declaration tells the host which arguments to pass, and it is not checked against the C++
// function. Both must change together: MoveDoublePoint reads two 8-byte doubles, so declaring the
// deltas as integers would make it read the wrong bytes.
MethodEntry gDoublePointMethods[] = {
    {FN(MoveDoublePoint), 0, "Move(deltax as double, deltay as double)", kRecordFlags},
    {FN(CloseValue), 0, "Close", kRecordFlags},
};

// ---- DoubleRectYVK ----
PropertyEntry gDoubleRectProperties[] = {
    ACCESSED("Left", "Double", GetDoubleRectEdge<&DoubleRect::left>, SetDoubleRectEdge<&DoubleRect::left>),
    ACCESSED("Top", "Double", GetDoubleRectEdge<&DoubleRect::top>, SetDoubleRectEdge<&DoubleRect::top>),
    ACCESSED("Bottom", "Double", GetDoubleRectEdge<&DoubleRect::bottom>, SetDoubleRectEdge<&DoubleRect::bottom>),
    ACCESSED("Right", "Double", GetDoubleRectEdge<&DoubleRect::right>, SetDoubleRectEdge<&DoubleRect::right>),
    ACCESSED("Width", "Double", GetDoubleRectWidth, SetDoubleRectWidth),
    ACCESSED("Height", "Double", GetDoubleRectHeight, SetDoubleRectHeight),
};
// Close runs CloseValue, which leaves the data alone, so a rectangle keeps its edges and can still
// be read or moved afterwards.
MethodEntry gDoubleRectMethods[] = {
    {FN(MoveDoubleRect), 0, "Move(deltax as Double, deltay as Double)", kRecordFlags},
    {FN(CloseValue), 0, "Close", kRecordFlags},
};

// ---- IntegerPointYVK ----
PropertyEntry gIntegerPointProperties[] = {
    STANDARD_FIELD("X", "Integer", IntegerPoint, x),
    STANDARD_FIELD("Y", "Integer", IntegerPoint, y),
};
// The deltas are 32-bit integers here, matching MoveIntegerPoint, so this declaration cannot be
// exchanged with the one of DoublePointYVK.
MethodEntry gIntegerPointMethods[] = {
    {FN(MoveIntegerPoint), 0, "Move(deltax as integer, deltay as integer)", kRecordFlags},
    {FN(CloseValue), 0, "Close", kRecordFlags},
};

// ---- IntegerRectYVK ----
PropertyEntry gIntegerRectProperties[] = {
    STANDARD_FIELD("Left", "Integer", IntegerRect, left),
    STANDARD_FIELD("Top", "Integer", IntegerRect, top),
    STANDARD_FIELD("Bottom", "Integer", IntegerRect, bottom),
    STANDARD_FIELD("Right", "Integer", IntegerRect, right),
    ACCESSED("Width", "Integer", GetIntegerRectWidth, SetIntegerRectWidth),
    ACCESSED("Height", "Integer", GetIntegerRectHeight, SetIntegerRectHeight),
};
// Move changes the same instance data that the edge properties show, so the host's next read of
// Left or Top sees the moved values without any further step.
MethodEntry gIntegerRectMethods[] = {
    {FN(MoveIntegerRect), 0, "Move(deltax as integer, deltay as integer)", kRecordFlags},
    {FN(CloseValue), 0, "Close", kRecordFlags},
};

#undef ACCESSED

// ---- window extension ----
MethodEntry gWindowMethods[] = {
    {FN(WindowPartRectYVK), 0, "WindowTitleBarRectYVK as IntegerRectYVK", kRecordFlags},
    {FN(WindowPartRectYVK), 0, "WindowTitleTextRectYVK as IntegerRectYVK", kRecordFlags},
    {FN(WindowPartRectYVK), 0, "WindowCloseBoxRectYVK as IntegerRectYVK", kRecordFlags},
    {FN(WindowPartRectYVK), 0, "WindowZoomBoxRectYVK as IntegerRectYVK", kRecordFlags},
    {FN(WindowPartRectYVK), 0, "WindowDragRectYVK as IntegerRectYVK", kRecordFlags},
    {FN(WindowPartRectYVK), 0, "WindowGrowRectYVK as IntegerRectYVK", kRecordFlags},
    {FN(WindowPartRectYVK), 0, "WindowCollapseBoxRectYVK as IntegerRectYVK", kRecordFlags},
    {FN(WindowPartRectYVK), 0, "WindowTitleProxyIconRectYVK as IntegerRectYVK", kRecordFlags},
    {FN(WindowPartRectYVK), 0, "WindowStructureRectYVK as IntegerRectYVK", kRecordFlags},
    {FN(WindowPartRectYVK), 0, "WindowContentRectYVK as IntegerRectYVK", kRecordFlags},
};
// All ten window methods share WindowPartRectYVK and answer nil, so a program must test the result
// before reading an edge from it. To give one of them a real answer, replace the function in its
// own entry only; changing the shared function would change all ten.
ClassDefinition gWindowExtension = MakeClass("window", 0, 0, 0, 0, 0, 0, gWindowMethods, CountOf(gWindowMethods));

// ---- global methods ----
MethodEntry gGlobalMethods[] = {
    {FN(MakeIntegerRectYVK), 0,
     "MakeIntegerRectYVK(left as integer, top as integer, width as integer, height as integer) as IntegerRectYVK",
     kRecordFlags},
    {FN(MakeIntegerPointYVK), 0, "MakeIntegerPointYVK(x as integer, y as integer) as IntegerPointYVK", kRecordFlags},
    {FN(MakeDoubleRectYVK), 0,
     "MakeDoubleRectYVK(left as double, top as double, width as double, height as double) as DoubleRectYVK",
     kRecordFlags},
    {FN(MakeDoublePointYVK), 0, "MakeDoublePointYVK(x as double, y as double) as DoublePointYVK", kRecordFlags},
    {FN(UseYVKRectPlugin), 0, "UseYVKRectPlugin", kRecordFlags},
    {FN(MacZoomRectYVK), 0,
     "MacZoomRectYVK(fromRect as IntegerRectYVK, toRect as IntegerRectYVK, steps as integer, ZoomAcceleration as integer) as integer",
     kRecordFlags},
    {FN(GetAvailableWindowPositioningBoundsYVK), 0, "GetAvailableWindowPositioningBoundsYVK as IntegerRectYVK",
     kRecordFlags},
};

}  // namespace

// The value classes have no constructor or destructor: a new instance is all zero and holds nothing.
ClassDefinition gDoublePointClass =
    MakeClass("DoublePointYVK", 0, sizeof(DoublePoint), 0, 0, gDoublePointProperties,
              CountOf(gDoublePointProperties), gDoublePointMethods, CountOf(gDoublePointMethods));
// The size given here reserves the room that DoubleRectOf later treats as a DoubleRect, so the two
// types must stay the same. Every property of this class runs through a function, because its
// values are doubles and the host's own accessor handles only 32-bit fields.
ClassDefinition gDoubleRectClass =
    MakeClass("DoubleRectYVK", 0, sizeof(DoubleRect), 0, 0, gDoubleRectProperties, CountOf(gDoubleRectProperties),
              gDoubleRectMethods, CountOf(gDoubleRectMethods));
// X and Y are read and written by the host without a call into the plug-in, so a check placed in
// MoveIntegerPoint would not see values assigned to the properties.
ClassDefinition gIntegerPointClass =
    MakeClass("IntegerPointYVK", 0, sizeof(IntegerPoint), 0, 0, gIntegerPointProperties,
              CountOf(gIntegerPointProperties), gIntegerPointMethods, CountOf(gIntegerPointMethods));
// This class mixes both kinds of property: the host serves the four edges itself, while Width and
// Height call functions. Those functions go to the instance data on each call, so they work with
// edges the host has changed in between.
ClassDefinition gIntegerRectClass =
    MakeClass("IntegerRectYVK", 0, sizeof(IntegerRect), 0, 0, gIntegerRectProperties,
              CountOf(gIntegerRectProperties), gIntegerRectMethods, CountOf(gIntegerRectMethods));

// Registration has to come before any use of the values: the host writes each class's data offset
// into its record, and functions such as DoubleRectOf add that offset to the instance address on
// every call. The records must therefore remain the same global objects that the accessors name,
// not copies.
void RegisterPlugin() {
  RegisterClassRecord(gDoublePointClass);
  RegisterClassRecord(gDoubleRectClass);
  RegisterClassRecord(gIntegerPointClass);
  RegisterClassRecord(gIntegerRectClass);
  // The window methods are declared to return IntegerRectYVK, so that class is registered ahead of
  // them.
  RegisterExtensionRecord(gWindowExtension);
  // The Make functions ask the host for an instance by class name, so their classes are registered
  // first.
  RegisterGlobalMethods(gGlobalMethods);
}
