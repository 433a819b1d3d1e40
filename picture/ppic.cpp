#include "ppic.h"

#include <stdlib.h>

#include "../frame/helpers.h"
#include "../frame/holders.h"
#include "../frame/quicktime.h"
#include "../frame/services.h"
#include "kernels/ppic.h"
#include "pixels.h"

namespace {
// QuickTime's routines, with their arguments after the selector.
enum : uint32_t {
  // (const void* bytes, int32_t length, void** handle out): a new handle holding a copy of the bytes.
  kQTBytesToHandle = 0x00010010,
  // (void* handle): disposes of a handle.
  kQTDisposeHandle = 0x00010011,
  // (void** port out, void** device out): the current graphics world.
  kQTGetGraphicsWorld = 0x00030001,
  // (void* port, void* device): makes a saved graphics world current again.
  kQTSetGraphicsWorld = 0x00030002,
  // (void* picture handle, HGLOBAL* packed DIB out): the QuickDraw picture drawn into a new packed
  // device-independent bitmap in movable global memory, owned by the caller.
  kQTPictureToPackedDib = 0x00040001,
};
}  // namespace

REALstring PicturetoBinaryStringYVK(REALpicture p) {
  OpenSource source(p);
  if (!source.ok()) return 0;
  const PixelRows rows = source.rows();
  // -1 when the string would exceed what a host string can hold.
  const int64_t length = PpicLength(rows.width, rows.height);
  if (length < 0) return 0;
  uint8_t* buffer = static_cast<uint8_t*>(calloc(static_cast<size_t>(length), 1));
  if (!buffer) return 0;
  REALstring result = 0;
  if (WritePpic(rows, buffer, length)) result = StringFromBytes(buffer, static_cast<int>(length), kEncodingRaw);
  free(buffer);
  return result;
}

REALpicture BinaryStringtoPictureYVK(REALstring data) {
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(StringText(data));
  const int64_t length = StringLength(data);
  PpicHeader header;
  // The header is parsed first because its width and height size the target that DecodePpic then
  // fills.
  if (!ParsePpic(bytes, length, &header)) return 0;
  NewTarget target(header.width, header.height);
  // After a failed decode the target is left unfinished, so its destructor discards the partly
  // written picture.
  if (!target.ok() || !DecodePpic(bytes, length, header, target.rows())) return 0;
  return target.finish();
}

REALpicture BuildPictureWithPicHandleDataYVK(REALstring data) {
  QuickTimeDispatcher quickTime = QuickTime();
  if (!quickTime) return 0;
  void* handle = 0;
  const int32_t length = static_cast<int32_t>(StringLength(data));
  // Only the low 16 bits of the result count as the error: 0x00010000 is success, 0x0000FFFF is
  // error -1.
  if (QuickTimeError(quickTime(kQTBytesToHandle, StringText(data), length, &handle)) != 0 || !handle) return 0;
  void* port = 0;
  void* device = 0;
  // Saved here and made current again at the end, so the caller's graphics world survives the
  // conversion.
  quickTime(kQTGetGraphicsWorld, &port, &device);
  REALpicture picture = 0;
  HGLOBAL dib = 0;
  if (QuickTimeError(quickTime(kQTPictureToPackedDib, handle, &dib)) == 0) picture = PictureFromPackedDib(dib);
  // Disposed of whether or not the conversion worked; the DIB is a separate block, already passed
  // on or freed by PictureFromPackedDib.
  quickTime(kQTDisposeHandle, handle);
  quickTime(kQTSetGraphicsWorld, port, device);
  return picture;
}

REALpicture BuildPictureWithGWorldHandleYVK(int32_t handle, int32_t byPassOwnership) {
  if (!handle) return 0;
  // The flag decides in the host who owns the graphics world afterwards; it goes there unchanged.
  return REALBuildPictureFromGWorld(reinterpret_cast<void*>(static_cast<intptr_t>(handle)), byPassOwnership);
}

BooleanResult HasMaskYVK(REALpicture picture) {
  if (!picture) return 0;
  ObjectRef mask(REALGetPictureMask(picture, 0));  // 0: never create one
  return mask ? 1 : 0;
}

// -1 stands for no picture, which keeps that case apart from a description type of 0.
int32_t DataTypeYVK(REALpicture picture) {
  if (!picture) return -1;
  DescriptionLock lock(picture);
  return static_cast<int32_t>(lock.description().descriptionType);
}

int32_t DataHandleYVK(REALpicture picture) {
  if (!picture) return -1;
  DescriptionLock lock(picture);
  // Owned by the host and valid only while the picture keeps its storage.
  return static_cast<int32_t>(reinterpret_cast<intptr_t>(lock.description().handle));
}

REALpicture PicHandleYVK(REALpicture) { return 0; }

REALstring PicHandleDataYVK(REALpicture) { return 0; }
