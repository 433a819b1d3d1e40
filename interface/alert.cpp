/*
 * Builds a Windows message box from the properties stored in an alert instance, then writes the
 * pressed button and an error state back into that same data.
 */
#include "alert.h"

#include <stdlib.h>
#include <windows.h>

#include "../frame/holders.h"
#include "../frame/services.h"
#include "alert_box.h"
#include "instance.h"

namespace {
AlertData& AlertOf(REALobject self) { return *InstanceData<AlertData>(gStandardAlertClass, self); }

void ReleaseStringField(REALstring& field) {
  REALstring string = field;
  // The field is cleared before the unlock, so a second pass finds nil and releases nothing.
  field = 0;
  if (string) REALUnlockString(string);
}
}  // namespace

void RunAlert(REALobject self) {
  AlertData& alert = AlertOf(self);
  alert.resultButton = 0;
  // Button 0 with error -1 stands until the box has closed, and remains if no text could be built.
  alert.resultError = -1;
  char* text = AlertText(StringText(alert.error), StringLength(alert.error), StringText(alert.explanation),
                         StringLength(alert.explanation));
  if (!text) return;
  // The box runs a message loop, where the program's own code may replace the title: keep it alive.
  StringRef title;
  if (alert.windowsTitle) {
    REALLockString(alert.windowsTitle);
    title.reset(alert.windowsTitle);
  }
  const char* caption = title ? StringText(title.get()) : 0;
  UINT style = AlertStyle(alert.type, alert.windowsButtons, alert.whichIsDefaultButton,
                          BooleanArgument(alert.helpButton));
  int pressed = MessageBoxA(0, text, caption, style);
  // MessageBoxA returns only after the box is closed, so the text is no longer needed.
  free(text);
  alert.resultButton = pressed;
  alert.resultError = 0;
}

void CloseAlert(REALobject self) {
  AlertData& alert = AlertOf(self);
  ReleaseStringField(alert.error);
  ReleaseStringField(alert.explanation);
  ReleaseStringField(alert.defaultButtonCaption);
  ReleaseStringField(alert.cancelButtonCaption);
  ReleaseStringField(alert.otherButtonCaption);
  ReleaseStringField(alert.windowsTitle);
}
