// Small scope holders so that every path of a native function releases what it took.
#pragma once
#include <windows.h>

#include "services.h"

// Owns one reference to a host object.
class ObjectRef {
 public:
  explicit ObjectRef(REALobject object = 0) : object_(object) {}
  ~ObjectRef() { reset(); }
  ObjectRef(const ObjectRef&) = delete;
  ObjectRef& operator=(const ObjectRef&) = delete;
  REALobject get() const { return object_; }
  explicit operator bool() const { return object_ != 0; }
  // Hands the reference over (to the host as a result, or to another owner).
  REALobject release() {
    REALobject o = object_;
    object_ = 0;
    return o;
  }
  void reset(REALobject object = 0) {
    if (object_) REALUnlockObject(object_);
    object_ = object;
  }

 private:
  REALobject object_;
};

// Owns one reference to a host string.
class StringRef {
 public:
  explicit StringRef(REALstring string = 0) : string_(string) {}
  ~StringRef() { reset(); }
  StringRef(const StringRef&) = delete;
  StringRef& operator=(const StringRef&) = delete;
  REALstring get() const { return string_; }
  explicit operator bool() const { return string_ != 0; }
  REALstring release() {
    REALstring s = string_;
    string_ = 0;
    return s;
  }
  void reset(REALstring string = 0) {
    if (string_) REALUnlockString(string_);
    string_ = string;
  }

 private:
  REALstring string_;
};

// Holds a picture's description locked.
class DescriptionLock {
 public:
  explicit DescriptionLock(REALpicture picture) : picture_(picture) {
    description_.descriptionType = 0;
    description_.handle = 0;
    description_.width = description_.height = 0;
    description_.unused[0] = description_.unused[1] = 0;
    if (picture_) lockPictureDescription(picture_, &description_);
  }
  ~DescriptionLock() {
    if (picture_) unlockPictureDescription(picture_);
  }
  DescriptionLock(const DescriptionLock&) = delete;
  DescriptionLock& operator=(const DescriptionLock&) = delete;
  const PictureDescription& description() const { return description_; }

 private:
  REALpicture picture_;
  PictureDescription description_;
};

// Holds a movable global memory block locked.
class GlobalLockHolder {
 public:
  explicit GlobalLockHolder(HGLOBAL memory) : memory_(memory), address_(memory ? GlobalLock(memory) : 0) {}
  ~GlobalLockHolder() {
    if (address_) GlobalUnlock(memory_);
  }
  GlobalLockHolder(const GlobalLockHolder&) = delete;
  GlobalLockHolder& operator=(const GlobalLockHolder&) = delete;
  void* address() const { return address_; }

 private:
  HGLOBAL memory_;
  void* address_;
};

// Owns a Win32 handle, closed by the given function.
template <typename Handle, typename Result, Result(WINAPI* Close)(Handle)>
class Win32Handle {
 public:
  explicit Win32Handle(Handle handle = 0) : handle_(handle) {}
  ~Win32Handle() { reset(); }
  Win32Handle(const Win32Handle&) = delete;
  Win32Handle& operator=(const Win32Handle&) = delete;
  Handle get() const { return handle_; }
  explicit operator bool() const { return handle_ != 0; }
  Handle release() {
    Handle h = handle_;
    handle_ = 0;
    return h;
  }
  void reset(Handle handle = 0) {
    if (handle_) Close(handle_);
    handle_ = handle;
  }

 private:
  Handle handle_;
};

typedef Win32Handle<HDC, BOOL, DeleteDC> MemoryDC;
typedef Win32Handle<HGDIOBJ, BOOL, DeleteObject> GdiObject;
typedef Win32Handle<HGLOBAL, HGLOBAL, GlobalFree> GlobalMemory;
typedef Win32Handle<HANDLE, BOOL, CloseHandle> KernelHandle;

// A device context of a window (or the screen for 0), released with ReleaseDC.
class WindowDC {
 public:
  explicit WindowDC(HWND window) : window_(window), dc_(GetDC(window)) {}
  ~WindowDC() {
    if (dc_) ReleaseDC(window_, dc_);
  }
  WindowDC(const WindowDC&) = delete;
  WindowDC& operator=(const WindowDC&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

// Selects a GDI object into a device context and restores the previous one.
class SelectedObject {
 public:
  SelectedObject(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
  ~SelectedObject() {
    if (previous_ && previous_ != HGDI_ERROR) SelectObject(dc_, previous_);
  }
  SelectedObject(const SelectedObject&) = delete;
  SelectedObject& operator=(const SelectedObject&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};
