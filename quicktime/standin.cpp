// A stand-in for QuickTime for Windows, for tests on machines that lack it. It exports the dispatcher
// the plug-ins call by selector and answers the selectors they use; every result's low 16 bits are an
// error, 0 for success.
//
// Its QuickDraw picture format, the small one of our own choosing: a 2-byte size, the frame as four
// big-endian 16-bit numbers top, left, bottom, right, then the pixels as red, green, blue bytes, rows
// from the top. An FSSpec record holds the NUL-terminated native path.
#include <windows.h>

#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {
enum : int32_t { kNoError = 0, kParameterError = -50, kMemoryError = -108, kNameError = -37 };
enum { kFSSpecBytes = 262, kFrameBytes = 10 };

struct Handle {
  uint32_t magic;
  int32_t size;
  uint8_t bytes[1];
};
const uint32_t kHandleMagic = 0x51544844;

int gLiveHandles = 0;
int gIdleCalls = 0;
void* gPort = reinterpret_cast<void*>(0x1000);
void* gDevice = reinterpret_cast<void*>(0x2000);
HGLOBAL gLastDib = nullptr;

Handle* AsHandle(void* h) {
  Handle* handle = static_cast<Handle*>(h);
  return handle && handle->magic == kHandleMagic ? handle : nullptr;
}

int32_t BytesToHandle(const void* bytes, int32_t length, void** out) {
  if (!out || length < 0 || (!bytes && length)) return kParameterError;
  Handle* h = static_cast<Handle*>(malloc(sizeof(Handle) + length));
  if (!h) return kMemoryError;
  h->magic = kHandleMagic;
  h->size = length;
  if (length) memcpy(h->bytes, bytes, length);
  ++gLiveHandles;
  *out = h;
  return kNoError;
}

int32_t DisposeHandle(void* h) {
  Handle* handle = AsHandle(h);
  if (!handle) return kParameterError;
  handle->magic = 0;
  free(handle);
  --gLiveHandles;
  return kNoError;
}

int Big16(const uint8_t* p) { return static_cast<int16_t>((p[0] << 8) | p[1]); }

int32_t PictureToPackedDib(void* picture, HGLOBAL* out) {
  Handle* h = AsHandle(picture);
  if (!h || !out || h->size < kFrameBytes) return kParameterError;
  int top = Big16(h->bytes + 2), left = Big16(h->bytes + 4), bottom = Big16(h->bytes + 6), right = Big16(h->bytes + 8);
  int width = right - left, height = bottom - top;
  if (width <= 0 || height <= 0) return kParameterError;
  int64_t pixels = static_cast<int64_t>(width) * height;
  if (h->size - kFrameBytes < pixels * 3) return kParameterError;
  HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(40 + pixels * 4));
  if (!dib) return kMemoryError;
  uint8_t* memory = static_cast<uint8_t*>(GlobalLock(dib));
  BITMAPINFOHEADER header = {};
  header.biSize = 40;
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = 32;
  header.biCompression = BI_RGB;
  memcpy(memory, &header, 40);
  const uint8_t* rgb = h->bytes + kFrameBytes;
  for (int y = 0; y < height; ++y) {
    uint8_t* row = memory + 40 + static_cast<size_t>(height - 1 - y) * width * 4;  // bottom-up
    for (int x = 0; x < width; ++x, rgb += 3) {
      row[4 * x] = rgb[2];
      row[4 * x + 1] = rgb[1];
      row[4 * x + 2] = rgb[0];
      row[4 * x + 3] = 0;
    }
  }
  GlobalUnlock(dib);
  *out = gLastDib = dib;
  // Drawing the picture leaves an offscreen graphics world current, as real drawing does.
  gPort = reinterpret_cast<void*>(0x3000);
  gDevice = reinterpret_cast<void*>(0x4000);
  return kNoError;
}

int32_t PathToFSSpec(const char* path, uint8_t* spec, int32_t flags) {
  if (!path || !spec) return kParameterError;
  size_t length = strlen(path);
  if (length == 0 || length >= kFSSpecBytes) return kNameError;
  memset(spec, 0, kFSSpecBytes);
  memcpy(spec, path, length);
  return kNoError;
}

int32_t FSSpecToPath(const uint8_t* spec, char* path, int32_t size, int32_t flags) {
  if (!spec || !path || size <= 0) return kParameterError;
  size_t length = strnlen(reinterpret_cast<const char*>(spec), kFSSpecBytes);
  if (length == 0 || length == kFSSpecBytes) return kNameError;
  if (length + 1 > static_cast<size_t>(size)) return kParameterError;
  memcpy(path, spec, length + 1);
  return kNoError;
}
}  // namespace

// The selectors, with the arguments that follow each.
extern "C" __declspec(dllexport) int32_t __cdecl QuickTimeDispatch(uint32_t selector, ...) {
  va_list args;
  va_start(args, selector);
  int32_t result = kParameterError;
  switch (selector) {
    case 0x00010010: {  // (bytes, length, handle out)
      const void* bytes = va_arg(args, const void*);
      int32_t length = va_arg(args, int32_t);
      result = BytesToHandle(bytes, length, va_arg(args, void**));
      break;
    }
    case 0x00010011:  // (handle)
      result = DisposeHandle(va_arg(args, void*));
      break;
    case 0x00030001: {  // (port out, device out)
      void** port = va_arg(args, void**);
      void** device = va_arg(args, void**);
      if (port) *port = gPort;
      if (device) *device = gDevice;
      result = kNoError;
      break;
    }
    case 0x00030002:  // (port, device)
      gPort = va_arg(args, void*);
      gDevice = va_arg(args, void*);
      result = kNoError;
      break;
    case 0x00040001: {  // (picture handle, packed DIB out)
      void* picture = va_arg(args, void*);
      result = PictureToPackedDib(picture, va_arg(args, HGLOBAL*));
      break;
    }
    case 0x001D002E: {  // (path, 262-byte record out, 0)
      const char* path = va_arg(args, const char*);
      uint8_t* spec = va_arg(args, uint8_t*);
      result = PathToFSSpec(path, spec, va_arg(args, int32_t));
      break;
    }
    case 0x001D002D: {  // (record, buffer, buffer size, 0)
      const uint8_t* spec = va_arg(args, const uint8_t*);
      char* path = va_arg(args, char*);
      int32_t size = va_arg(args, int32_t);
      result = FSSpecToPath(spec, path, size, va_arg(args, int32_t));
      break;
    }
    case 0x00020005:  // idle (0, 0)
      ++gIdleCalls;
      result = kNoError;
      break;
  }
  va_end(args);
  return result & 0xFFFF;
}

// For tests: what the stand-in saw.
extern "C" __declspec(dllexport) int __cdecl StandInLiveHandles() { return gLiveHandles; }
extern "C" __declspec(dllexport) int __cdecl StandInIdleCalls() { return gIdleCalls; }
extern "C" __declspec(dllexport) HGLOBAL __cdecl StandInLastDib() { return gLastDib; }
extern "C" __declspec(dllexport) void __cdecl StandInGraphicsWorld(void** port, void** device) {
  *port = gPort;
  *device = gDevice;
}
