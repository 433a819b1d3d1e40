// Operations that answer a fixed value on this system, named by their result. Each takes the receiver
// and ignores whatever the declaration adds: calls are in the C convention, where the caller pops the
// arguments, so one function serves every parameter list.
#pragma once
#include <stdint.h>

#include "../frame/records.h"

int32_t ZeroResult(REALobject self, ...);
int32_t MinusOneResult(REALobject self, ...);
int32_t TrueResult(REALobject self, ...);
int32_t FalseResult(REALobject self, ...);
REALobject NilResult(REALobject self, ...);
// Nil is the host's empty string.
REALstring EmptyStringResult(REALobject self, ...);
// Methods that do nothing, and setters that ignore the assigned value.
void DoNothing(REALobject self, ...);
