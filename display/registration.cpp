// YVKResPlugin: what it adds to the language, in registration order.
#include <stddef.h>

#include "../frame/entry.h"
#include "../frame/services.h"
#include "instances.h"
#include "methods.h"

namespace {

// Every property is read-only and read by the host itself at its offset in the instance data.
#define READ_ONLY(group, name, type, Data, field) \
  { group, name, type, kRecordFlags, StandardAccessor, 0, offsetof(Data, field), {} }

// ---- DisplayYVK ----
PropertyEntry gDisplayProperties[] = {
    READ_ONLY("Display", "DisplayNum", "Integer", DisplayData, displayNum),
    READ_ONLY("Position", "Left", "Integer", DisplayData, left),
    READ_ONLY("Position", "Top", "Integer", DisplayData, top),
    READ_ONLY("Position", "Width", "Integer", DisplayData, width),
    READ_ONLY("Position", "Height", "Integer", DisplayData, height),
    READ_ONLY("Appearance", "Depth", "Integer", DisplayData, depth),
    READ_ONLY("Appearance", "Hz", "Integer", DisplayData, hz),
    READ_ONLY("Appearance", "GammaIntensity", "Integer", DisplayData, gammaIntensity),
    READ_ONLY("Appearance", "GammaColor", "Color", DisplayData, gammaColor),
};

// Each entry gives the function to run, a second function for assignment, the declaration the
// program sees, and flags. The second slot is 0 except for NativeGamma, which can be both read and
// assigned. Overloads share a language name but run different functions: ResolutionCount(safe) and
// ResolutionCount(depth, safe) are two entries. The declaration is plain text that the C++
// compiler can't match against the function, so parameter types and order must be changed in both
// places together.
MethodEntry gDisplayMethods[] = {
    // modes
    {FN(DisplayResolutionCount), 0, "ResolutionCount(safe As Boolean) As Integer", kRecordFlags},
    {FN(DisplayResolutionCountForDepth), 0, "ResolutionCount(depth As Integer, safe As Boolean) As Integer",
     kRecordFlags},
    {FN(DisplayGetResolution), 0, "GetResolution(num As Integer) As ResolutionYVK", kRecordFlags},
    {FN(DisplayGetCurrentResolution), 0, "GetCurrentResolution As ResolutionYVK", kRecordFlags},
    {FN(DisplayGetBestResolution), 0,
     "GetBestResolution(width As Integer, height As Integer, depth As Integer, safe As Boolean) As ResolutionYVK",
     kRecordFlags},
    {FN(DisplayGetBestResolutionAnyDepth), 0,
     "GetBestResolution(width As Integer, height As Integer, safe As Boolean) As ResolutionYVK", kRecordFlags},
    {FN(DisplayGetLargestResolution), 0, "GetLargestResolution(depth As Integer, safe As Boolean) As ResolutionYVK",
     kRecordFlags},
    {FN(DisplayGetLargestResolutionAnyDepth), 0, "GetLargestResolution(safe As Boolean) As ResolutionYVK",
     kRecordFlags},
    // switching and depth
    {FN(DisplaySwitchTo), 0,
     "SwitchTo(width As Integer, height As Integer, depth As Integer, safe As Boolean) As Boolean", kRecordFlags},
    {FN(DisplayCanDepth), 0, "CanDepth(depth As Integer) As Boolean", kRecordFlags},
    {FN(DisplaySetDepth), 0, "SetDepth(depth As Integer) As Boolean", kRecordFlags},
    // gamma
    {FN(DisplayFadeGamma), 0, "FadeGamma(intensity As Integer, col As Color)", kRecordFlags},
    {FN(DisplayFadeGammaTo), 0, "FadeGammaTo(intensity As Integer, col As Color, ticks As Integer)", kRecordFlags},
    {FN(DisplayNativeGamma), FN(DisplaySetNativeGamma), "NativeGamma as memoryblock", kRecordFlags},
    // current values
    {FN(DisplayUpdate), 0, "Update", kRecordFlags},
};

// ---- ResolutionYVK ----
PropertyEntry gResolutionProperties[] = {
    READ_ONLY("Resolution", "DisplayNum", "Integer", ResolutionData, displayNum),
    READ_ONLY("Resolution", "ResolutionNum", "Integer", ResolutionData, resolutionNum),
    READ_ONLY("Resolution", "IsSafe", "Boolean", ResolutionData, isSafe),
    READ_ONLY("Position", "Left", "Integer", ResolutionData, left),
    READ_ONLY("Position", "Top", "Integer", ResolutionData, top),
    READ_ONLY("Position", "Width", "Integer", ResolutionData, width),
    READ_ONLY("Position", "Height", "Integer", ResolutionData, height),
    READ_ONLY("Appearance", "Depth", "Integer", ResolutionData, depth),
    READ_ONLY("Appearance", "Hz", "Integer", ResolutionData, hz),
};

// Switch declares no parameters because a ResolutionObject already holds its mode and index. An
// index of -1 stands for the device's own mode and leads back to the stored mode; other indexes
// apply the mode held in the object.
MethodEntry gResolutionMethods[] = {
    {FN(ResolutionSwitch), 0, "Switch As Boolean", kRecordFlags},
};

// ---- global methods ----
MethodEntry gGlobalMethods[] = {
    {FN(DisplayCountYVK), 0, "DisplayCountYVK as Integer", kRecordFlags},
    {FN(GetDisplayYVK), 0, "GetDisplayYVK(num As Integer) As DisplayYVK", kRecordFlags},
    {FN(ResolutionLibraryPresentYVK), 0, "ResolutionLibraryPresentYVK as boolean", kRecordFlags},
};

// Taking the array by reference lets the compiler deduce N, so the counts follow the tables when
// entries are added: gDisplayProperties gives 9 and gResolutionMethods gives 1. A plain pointer
// does not compile here, which rules out a wrong count from a decayed array.
template <typename T, size_t N>
uint32_t CountOf(T (&)[N]) { return N; }

}  // namespace

// The property offsets are taken from DisplayData, so the instance size must come from the same
// struct. The record is a modifiable global because registration has the host write the offset of
// the instance data into it.
ClassDefinition gDisplayClass = MakeClass("DisplayYVK",                     // name
                                          0,                                // no superclass
                                          sizeof(DisplayData),              // instance data, 44 bytes
                                          FN(DisplayConstructor),           // starts unbound
                                          FN(DisplayDestructor),            // frees the DisplayObject
                                          gDisplayProperties, CountOf(gDisplayProperties),
                                          gDisplayMethods, CountOf(gDisplayMethods));

// The name must stay spelled as in the declarations of gDisplayMethods, such as "GetResolution(num
// As Integer) As ResolutionYVK", since those refer to the class by text alone.
ClassDefinition gResolutionClass = MakeClass("ResolutionYVK",               // name
                                             0,                             // no superclass
                                             sizeof(ResolutionData),        // instance data, 48 bytes
                                             FN(ResolutionConstructor),     // starts unbound
                                             FN(ResolutionDestructor),      // frees the ResolutionObject
                                             gResolutionProperties, CountOf(gResolutionProperties),
                                             gResolutionMethods, CountOf(gResolutionMethods));

// This function has external linkage and the other plug-ins define one of the same name, so only
// one registration source can be linked into a module.
void RegisterPlugin() {
  // The display table comes first: one empty slot for the one display.
  SetUpDisplayTable();
  // This class goes first although its methods return ResolutionYVK, which is registered on the
  // next line.
  RegisterClassRecord(gDisplayClass);
  // Pass the global record itself, not a temporary copy, or the instance data offset would be
  // written where no later lookup finds it.
  RegisterClassRecord(gResolutionClass);
  // GetDisplayYVK returns a DisplayYVK, and by this point both classes have been handed over.
  RegisterGlobalMethods(gGlobalMethods);
}
