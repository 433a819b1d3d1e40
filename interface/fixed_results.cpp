/*
 * Returns constants without reading the receiver or keeping state, so calls may come in any order
 * and number.
 */
#include "fixed_results.h"

int32_t ZeroResult(REALobject, ...) { return 0; }
int32_t MinusOneResult(REALobject, ...) { return -1; }
int32_t TrueResult(REALobject, ...) { return 1; }
int32_t FalseResult(REALobject, ...) { return 0; }
REALobject NilResult(REALobject, ...) { return 0; }
REALstring EmptyStringResult(REALobject, ...) { return 0; }
void DoNothing(REALobject, ...) {}
