// The class PictureMinMaxYVK: extremes of each channel and of the channel sum, with their positions,
// kept in 24 integer properties. Each search writes only the properties of what it covers.
#pragma once
#include <stdint.h>

#include "../frame/records.h"
#include "filter_class.h"

extern ClassDefinition gPictureMinMaxClass;

// Constructor and destructor (also "Close"): the class holds no references, so neither does anything.
void MinMaxConstructor(REALobject instance);
void MinMaxClose(REALobject instance);

// "FindAll(p as picture) as boolean" and the fourteen other searches, in registration order.
BooleanResult MinMaxFindAll(REALobject instance, REALpicture p);
BooleanResult MinMaxFindRed(REALobject instance, REALpicture p);
BooleanResult MinMaxFindGreen(REALobject instance, REALpicture p);
BooleanResult MinMaxFindBlue(REALobject instance, REALpicture p);
BooleanResult MinMaxFindSum(REALobject instance, REALpicture p);
BooleanResult MinMaxFindMinRed(REALobject instance, REALpicture p);
BooleanResult MinMaxFindMinGreen(REALobject instance, REALpicture p);
BooleanResult MinMaxFindMinBlue(REALobject instance, REALpicture p);
BooleanResult MinMaxFindMinSum(REALobject instance, REALpicture p);
BooleanResult MinMaxFindMinAll(REALobject instance, REALpicture p);
BooleanResult MinMaxFindMaxRed(REALobject instance, REALpicture p);
BooleanResult MinMaxFindMaxGreen(REALobject instance, REALpicture p);
BooleanResult MinMaxFindMaxBlue(REALobject instance, REALpicture p);
BooleanResult MinMaxFindMaxSum(REALobject instance, REALpicture p);
BooleanResult MinMaxFindMaxAll(REALobject instance, REALpicture p);
