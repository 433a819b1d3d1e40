#include "style_data.h"

// Filled in next.
void StyleDataDestructor(REALobject) {}
void StyleDataSetFontID(REALobject, uint32_t, int32_t) {}
void StyleDataSetFontName(REALobject, uint32_t, REALstring) {}
void StyleDataSetTextColor(REALobject, uint32_t, uint32_t) {}
void StyleDataSetRed(REALobject, uint32_t, int32_t) {}
void StyleDataSetGreen(REALobject, uint32_t, int32_t) {}
void StyleDataSetBlue(REALobject, uint32_t, int32_t) {}
void StyleDataSetText(REALobject, uint32_t, REALstring) {}
void StyleDataListDestructor(REALobject) {}
REALobject StyleDataListStyle(REALobject, int32_t) { return 0; }
REALobject DecompileMacStyleDataYVK(REALstring, REALstring) { return 0; }
REALobject DecompileWinStyleDataYVK(REALstring, REALstring) { return 0; }
