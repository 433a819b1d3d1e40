// The class StandardAlertYVK: a message box set up through properties, reporting the button that closed it.
#pragma once
#include <stdint.h>

#include "../frame/records.h"

extern ClassDefinition gStandardAlertClass;

// Instance data, in property order; every field is a 32-bit property the host reads and writes itself.
struct AlertData {
  REALstring error;  // first part of the message
  int32_t moveable;
  int32_t type;             // icon
  REALstring explanation;   // second part of the message
  int32_t helpButton;
  REALstring defaultButtonCaption;
  int32_t useDefaultDefaultButtonCaption;
  REALstring cancelButtonCaption;
  int32_t useDefaultCancelButtonCaption;
  REALstring otherButtonCaption;
  int32_t useDefaultOtherButtonCaption;
  int32_t whichIsDefaultButton;
  int32_t whichIsCancelButton;
  int32_t position;
  int32_t resultButton;  // set by Run
  int32_t resultError;   // set by Run
  int32_t windowsButtons;
  REALstring windowsTitle;  // caption; nil gives the system's own
};

// "Run": shows the box and waits until it is closed.
void RunAlert(REALobject self);
// "Close" and the destructor: releases the six strings and clears them; safe to run twice.
void CloseAlert(REALobject self);
