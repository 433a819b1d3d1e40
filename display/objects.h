// The native objects behind the host instances: a display with its mode table and gamma state, and
// one mode of a display. These are the only classes with virtual operations in the product; the
// operations keep the slot order below.
#pragma once
#include <stdint.h>
#include <stdlib.h>

#include <new>

#include "../frame/records.h"
#include "gamma.h"
#include "modes.h"

// Fronts one host instance, created by class name when the object is built. The language holds the
// instance's references; this object holds none.
class PluginObject {
 public:
  explicit PluginObject(const char* className);
  virtual ~PluginObject();
  // The host instance, or nil when the host made none (the object is then of no use).
  REALobject instance() const { return instance_; }

  // Objects are made only with new (std::nothrow): memory that cannot be had gives null, and no
  // constructor runs. Nothing here ever throws.
  static void* operator new(size_t size, const std::nothrow_t&) noexcept { return malloc(size); }
  static void operator delete(void* memory) { free(memory); }

 private:
  REALobject instance_;
  PluginObject(const PluginObject&) = delete;
  PluginObject& operator=(const PluginObject&) = delete;
};

// Status of the operations that find a mode: 0 with the out record and index filled, -1 for none.
enum : int16_t { kModeFound = 0, kModeNotFound = -1 };

class DisplayObject : public PluginObject {
 public:
  // Builds the display's host instance, its mode table and its captured gamma.
  explicit DisplayObject(int16_t displayNumber);
  // Fades a dimmed screen back to the captured gamma, then frees the table.
  ~DisplayObject() override;

  virtual void UpdateHostFields();                                     // 1
  virtual int32_t ModeCount(bool safe);                                // 2
  virtual int32_t ModeCountForDepth(int16_t depth, bool safe);         // 3
  virtual REALmemoryBlock GetNativeGamma();                            // 4
  virtual void SetNativeGamma(REALmemoryBlock block);                  // 5
  // The index is checked against the table as given, before any narrowing.
  virtual int16_t GetMode(int32_t index, ModeRecord* out);             // 6
  virtual int16_t GetCurrentMode(ModeRecord* out, int16_t* index);     // 7
  virtual int16_t FindBestMode(int16_t width, int16_t height, int16_t depth, bool safe, ModeRecord* out,
                               int16_t* index);                        // 8
  virtual int16_t FindBestModeAnyDepth(int16_t width, int16_t height, bool safe, ModeRecord* out,
                                       int16_t* index);                // 9
  virtual int16_t FindLargestMode(int16_t depth, bool safe, ModeRecord* out, int16_t* index);  // 10
  virtual int16_t FindLargestModeAnyDepth(bool safe, ModeRecord* out, int16_t* index);         // 11
  virtual void ReadModeFromDevice(ModeRecord* out);                    // 12
  virtual void ApplyGamma(double intensity, uint32_t colour);          // 13
  virtual void FadeGammaOver(double intensity, uint32_t colour, double seconds);  // 14

  // Picks the best mode for the size and depth and switches the display to it.
  bool SwitchTo(int16_t width, int16_t height, int16_t depth, bool safe);
  // Records a mode set through this plug-in as the current one, from then on reported as it.
  void RecordSwitch(const ModeRecord& mode, int16_t index);
  // Derives the current mode from the device again (the device is back at its stored mode).
  void FollowDevice();
  bool currentFromDevice() const { return currentFromDevice_; }
  int16_t displayNumber() const { return displayNumber_; }

 private:
  bool Selected(int found, ModeRecord* out, int16_t* index) const;

  ModeRecord* modes_;        // one record per enumerated mode
  int16_t modeCount_;
  ModeRecord currentMode_;   // the last mode set through this plug-in, or the device's
  int16_t currentIndex_;
  bool currentFromDevice_;   // no mode was set through this plug-in: the device tells the current one
  GammaTable nativeGamma_;   // the device's ramp when the display was built
  double gammaIntensity_;    // 0.0 .. 1.0
  uint32_t gammaColour_;
  int16_t displayNumber_;
};

class ResolutionObject : public PluginObject {
 public:
  // A mode of display D; index -1 stands for the device's own mode, read from the device now.
  // The resolution keeps its display's host instance alive.
  ResolutionObject(DisplayObject* display, const ModeRecord& mode, int16_t index);
  // Drops the reference on the display's host instance.
  ~ResolutionObject() override;

  virtual void UpdateHostFields();  // 1
  virtual bool Switch();            // 2

 private:
  ModeRecord mode_;
  uint8_t isSafe_;          // always 0
  DisplayObject* display_;
  int32_t index_;           // the mode's index in the display's table, or -1 for the device's mode
};

// The device's gamma ramp into a table (left untouched when the device gives none), and a table
// onto the device (a refusal is ignored).
void ReadDeviceGamma(GammaTable* table);
void WriteDeviceGamma(const GammaTable& table);
