/*
 * Finds the smallest and largest channel values of a picture and where they lie, and leaves them
 * as properties on the instance. The public searches are one-line wrappers that pass a selector to
 * Find, which opens the picture and lets RunMinMaxSearch write into the instance data. The
 * property table points straight into that same structure, so results are readable as soon as a
 * search returns. Results stay until a later search covers the same properties.
 */
#include "minmax.h"

#include <stddef.h>

#include "../frame/entry.h"
#include "kernels/minmax.h"
#include "pixels.h"

namespace {
// The instance data is the 24 results themselves, in property order.
MinMaxResults* DataOf(REALobject instance) { return InstanceData<MinMaxResults>(gPictureMinMaxClass, instance); }

// All searches come through here, so they treat an unreadable picture alike. The return value
// tells whether a picture was searched, not whether a particular value was found.
BooleanResult Find(MinMaxSearch search, REALobject instance, REALpicture p) {
  MinMaxResults* results = DataOf(instance);
  OpenSource source(p);
  if (!source.ok()) {
    // A null row pointer asks for the start values alone. A failed search therefore replaces
    // earlier results for what it covers, so old positions cannot be mistaken for those of this
    // picture.
    RunMinMaxSearch(search, 0, *results);  // the start values
    return 0;
  }
  // The search takes a pointer, so the rows need a named variable that lives through the call;
  // source must also stay open until then.
  const PixelRows rows = source.rows();
  RunMinMaxSearch(search, &rows, *results);
  return 1;
}

// The field may be a nested member such as red.maxX; offsetof then gives its place within the
// whole structure, which is what the standard accessor needs.
#define INTEGER(name, field) \
  {0, name, "Integer", kRecordFlags, StandardAccessor, StandardAccessor, offsetof(MinMaxResults, field), {}}
// Adjacent string literals join, so GROUP("Red", red) yields the property RedMaxX at the offset of
// red.maxX, then RedMaxY, RedMax and the three minimum properties.
#define GROUP(Name, group)                                                                        \
  INTEGER(Name "MaxX", group.maxX), INTEGER(Name "MaxY", group.maxY), INTEGER(Name "Max", group.max), \
      INTEGER(Name "MinX", group.minX), INTEGER(Name "MinY", group.minY), INTEGER(Name "Min", group.min)

// Four groups of six make the 24 properties. The names are what host code uses, so changing a
// group's text breaks its callers.
PropertyEntry gProperties[] = {GROUP("Red", red), GROUP("Green", green), GROUP("Blue", blue), GROUP("Sum", sum)};
#undef GROUP
#undef INTEGER

// The signature text must agree with the C++ function beside it: one picture in, a boolean out.
// The compiler cannot check that, because the text is plain data.
MethodEntry gMethods[] = {
    {FN(MinMaxFindAll), 0, "FindAll(p as picture) as boolean", kRecordFlags},
    {FN(MinMaxFindRed), 0, "FindRed(p as picture) as boolean", kRecordFlags},
    {FN(MinMaxFindGreen), 0, "FindGreen(p as picture) as boolean", kRecordFlags},
    {FN(MinMaxFindBlue), 0, "FindBlue(p as picture) as boolean", kRecordFlags},
    {FN(MinMaxFindSum), 0, "FindSum(p as picture) as boolean", kRecordFlags},
    {FN(MinMaxFindMinRed), 0, "FindMinRed(p as picture) as boolean", kRecordFlags},
    {FN(MinMaxFindMinGreen), 0, "FindMinGreen(p as picture) as boolean", kRecordFlags},
    {FN(MinMaxFindMinBlue), 0, "FindMinBlue(p as picture) as boolean", kRecordFlags},
    {FN(MinMaxFindMinSum), 0, "FindMinSum(p as picture) as boolean", kRecordFlags},
    {FN(MinMaxFindMinAll), 0, "FindMinAll(p as picture) as boolean", kRecordFlags},
    {FN(MinMaxFindMaxRed), 0, "FindMaxRed(p as picture) as boolean", kRecordFlags},
    {FN(MinMaxFindMaxGreen), 0, "FindMaxGreen(p as picture) as boolean", kRecordFlags},
    {FN(MinMaxFindMaxBlue), 0, "FindMaxBlue(p as picture) as boolean", kRecordFlags},
    {FN(MinMaxFindMaxSum), 0, "FindMaxSum(p as picture) as boolean", kRecordFlags},
    {FN(MinMaxFindMaxAll), 0, "FindMaxAll(p as picture) as boolean", kRecordFlags},
    {FN(MinMaxClose), 0, "Close", kRecordFlags},
};
}  // namespace

// The instance size is that of the results structure alone, so a field added there is allocated
// without a change here.
ClassDefinition gPictureMinMaxClass =
    MakeClass("PictureMinMaxYVK", 0, sizeof(MinMaxResults), FN(MinMaxConstructor), FN(MinMaxClose), gProperties,
              sizeof gProperties / sizeof gProperties[0], gMethods, sizeof gMethods / sizeof gMethods[0]);

// Every property reads 0 until the first search: the host zero-fills the instance data.
void MinMaxConstructor(REALobject) {}
// The results survive an explicit Close and can still be read after it.
void MinMaxClose(REALobject) {}

// A method record holds a function but no selector, so each search needs its own entry point. The
// instance comes first, then the picture, as in the other methods of the class.
BooleanResult MinMaxFindAll(REALobject instance, REALpicture p) { return Find(kFindAll, instance, p); }
BooleanResult MinMaxFindRed(REALobject instance, REALpicture p) { return Find(kFindRed, instance, p); }
BooleanResult MinMaxFindGreen(REALobject instance, REALpicture p) { return Find(kFindGreen, instance, p); }
BooleanResult MinMaxFindBlue(REALobject instance, REALpicture p) { return Find(kFindBlue, instance, p); }
BooleanResult MinMaxFindSum(REALobject instance, REALpicture p) { return Find(kFindSum, instance, p); }
// The minimum searches use selectors of their own, so a caller who needs one end of the range can
// leave the stored maximum alone.
BooleanResult MinMaxFindMinRed(REALobject instance, REALpicture p) { return Find(kFindMinRed, instance, p); }
BooleanResult MinMaxFindMinGreen(REALobject instance, REALpicture p) { return Find(kFindMinGreen, instance, p); }
BooleanResult MinMaxFindMinBlue(REALobject instance, REALpicture p) { return Find(kFindMinBlue, instance, p); }
BooleanResult MinMaxFindMinSum(REALobject instance, REALpicture p) { return Find(kFindMinSum, instance, p); }
BooleanResult MinMaxFindMinAll(REALobject instance, REALpicture p) { return Find(kFindMinAll, instance, p); }
// Counterparts for the maximum; running FindMinRed and then FindMaxRed on one picture fills both
// halves of the red group.
BooleanResult MinMaxFindMaxRed(REALobject instance, REALpicture p) { return Find(kFindMaxRed, instance, p); }
BooleanResult MinMaxFindMaxGreen(REALobject instance, REALpicture p) { return Find(kFindMaxGreen, instance, p); }
BooleanResult MinMaxFindMaxBlue(REALobject instance, REALpicture p) { return Find(kFindMaxBlue, instance, p); }
BooleanResult MinMaxFindMaxSum(REALobject instance, REALpicture p) { return Find(kFindMaxSum, instance, p); }
BooleanResult MinMaxFindMaxAll(REALobject instance, REALpicture p) { return Find(kFindMaxAll, instance, p); }
