// Pictures as packed DIBs in movable global memory, and graphics whose drawing lands in their pixels.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "internal.h"

namespace host {
namespace {
// Keeps each picture as one movable global block holding a header, an optional colour table and
// rows of pixels. MakePicture fills such a block, Adopt ties it to an object and lists it in
// gPictures, and DestroyPicture undoes both. Pixel code first pins the block with Locked and then
// asks View for pointers into it, which hold only as long as the lock. GraphicsOf copies the
// pixels out to a bitmap GDI can draw on and DestroyGraphics copies them back, so drawing reaches
// the picture only when the graphics is destroyed.
int gDrawCount = 0;
std::vector<REALobject> gPictures;

// In 64 bits: a width near 2^31 at 8 bits or more would wrap 32 (the host then refuses the size).
uint64_t RowBytesOf(int width, int bits) { return ((static_cast<uint64_t>(width) * bits + 31) / 32) * 4; }
// 1 bit gives 2 entries and 8 bits give 256; deeper pixels hold their colour directly, so they get
// no table.
int ColoursOf(int bits) { return bits <= 8 ? 1 << bits : 0; }

// Pointers into a locked block, owning nothing. The block is movable, so a view kept past
// GlobalUnlock may point at old memory.
struct DibView {
  BITMAPINFOHEADER* header;
  RGBQUAD* colours;
  uint8_t* bits;
  int width, height, bitCount;
  // Includes the padding to 4 bytes: three pixels at 24 bits are 9 bytes but take 12.
  uint32_t rowBytes;
};

DibView View(uint8_t* memory) {
  DibView v;
  v.header = reinterpret_cast<BITMAPINFOHEADER*>(memory);
  // A biClrUsed of 0 stands for the full table of that depth, not for an absent one.
  int colours = v.header->biClrUsed ? static_cast<int>(v.header->biClrUsed) : ColoursOf(v.header->biBitCount);
  v.colours = reinterpret_cast<RGBQUAD*>(memory + v.header->biSize);
  // Each colour takes 4 bytes, so a 40-byte header with 256 colours puts the pixels at 40 + 1024 =
  // 1064.
  v.bits = memory + v.header->biSize + colours * 4;
  v.width = v.header->biWidth;
  // A negative biHeight marks rows stored top-down. The view keeps the size positive, and RowOf
  // goes back to the header for the sign.
  v.height = std::abs(v.header->biHeight);
  v.bitCount = v.header->biBitCount;
  v.rowBytes = static_cast<uint32_t>(RowBytesOf(v.width, v.bitCount));
  return v;
}

// Start of image row y (row 0 at the top) of a bottom-up DIB.
uint8_t* RowOf(const DibView& v, int y) {
  // With 3 rows stored bottom-up, image row 0 is stored row 2.
  int stored = v.header->biHeight > 0 ? v.height - 1 - y : y;
  return v.bits + static_cast<size_t>(stored) * v.rowBytes;
}

// Gives the stored value as it is: a table index up to 8 bits, the pixel's own bits above that.
// Neither x nor y is checked, so callers must stay inside the picture.
uint32_t RawAt(const DibView& v, int x, int y) {
  const uint8_t* row = RowOf(v, y);
  switch (v.bitCount) {
    case 1: case 2: case 4: case 8: {
      int bitOffset = x * v.bitCount;
      // The leftmost pixel sits in the highest bits. At 4 bits, x = 0 shifts by 4 and x = 1 by 0,
      // both in byte 0.
      int shift = 8 - v.bitCount - (bitOffset % 8);
      return (row[bitOffset / 8] >> shift) & ((1 << v.bitCount) - 1);
    }
    case 16: return row[2 * x] | (row[2 * x + 1] << 8);
    case 24: return row[3 * x] | (row[3 * x + 1] << 8) | (row[3 * x + 2] << 16);
    default: {
      uint32_t w;
      memcpy(&w, row + 4 * x, 4);
      return w;
    }
  }
}

// The inverse of RawAt: y is counted from the top, and bits of value beyond the pixel's depth are
// dropped.
void SetRawAt(const DibView& v, int x, int y, uint32_t value) {
  uint8_t* row = RowOf(v, y);
  switch (v.bitCount) {
    case 1: case 2: case 4: case 8: {
      int bitOffset = x * v.bitCount;
      int shift = 8 - v.bitCount - (bitOffset % 8);
      uint8_t mask = static_cast<uint8_t>(((1 << v.bitCount) - 1) << shift);
      // Several pixels share this byte, so only the masked bits change. At 1 bit, x = 2 has shift
      // 5 and mask 0x20.
      row[bitOffset / 8] = static_cast<uint8_t>((row[bitOffset / 8] & ~mask) | ((value << shift) & mask));
      break;
    }
    case 16: row[2 * x] = value & 0xFF; row[2 * x + 1] = (value >> 8) & 0xFF; break;
    case 24: row[3 * x] = value & 0xFF; row[3 * x + 1] = (value >> 8) & 0xFF; row[3 * x + 2] = (value >> 16) & 0xFF; break;
    default: memcpy(row + 4 * x, &value, 4); break;
  }
}

// Brings every depth to 0xRRGGBB with a zero top byte; RawAt is the one to use when a 32-bit
// pixel's top byte matters.
uint32_t ColourAt(const DibView& v, int x, int y) {
  uint32_t raw = RawAt(v, x, y);
  if (v.bitCount <= 8) {
    const RGBQUAD& q = v.colours[raw];
    return (q.rgbRed << 16) | (q.rgbGreen << 8) | q.rgbBlue;
  }
  if (v.bitCount == 16) {  // 5-5-5
    uint32_t r = (raw >> 10) & 31, g = (raw >> 5) & 31, b = raw & 31;
    // Repeating the high bits in the low ones spreads 0..31 over 0..255: 31 becomes 248 | 7 = 255,
    // where a plain shift would stop at 248.
    return ((r << 3 | r >> 2) << 16) | ((g << 3 | g >> 2) << 8) | (b << 3 | b >> 2);
  }
  return raw & 0xFFFFFF;
}

PictureData* Data(REALpicture p) { return p ? Header(p)->picture : nullptr; }

// Pins a picture's block for one scope. The picture must not be null, since the handle is read
// from its data without a test.
struct Locked {
  explicit Locked(REALpicture p) : handle(Data(p)->dib), memory(static_cast<uint8_t*>(GlobalLock(handle))) {}
  ~Locked() { GlobalUnlock(handle); }
  // Must stay declared before memory: members are initialised in this order, and memory is locked
  // through handle.
  HGLOBAL handle;
  uint8_t* memory;
};

// Takes ownership of the block only on success. After a null result it still belongs to the
// caller, which is why MakePicture frees it then.
REALpicture Adopt(HGLOBAL dib, uint32_t descriptionType) {
  uint8_t* memory = static_cast<uint8_t*>(GlobalLock(dib));
  if (!memory) return nullptr;
  DibView v = View(memory);
  // Copied out while the block is locked, so that size and depth can later be read without locking
  // it.
  int width = v.width, height = v.height, bits = v.bitCount;
  GlobalUnlock(dib);
  REALobject p = NewObject(kPicture, 0);
  if (!p) return nullptr;
  PictureData* d = new PictureData;
  d->dib = dib;
  d->descriptionType = descriptionType;
  d->width = width;
  d->height = height;
  d->depth = bits;
  Header(p)->picture = d;
  gPictures.push_back(p);
  return p;
}

// Released pixel memory kept for reuse (only when asked for, see KeepPictureMemory).
bool gKeepMemory = false;
// Blocks in here belong to no picture. They leave through KeptMemory or are freed by
// KeepPictureMemory(false).
std::vector<HGLOBAL> gKept;
const size_t kKeptLimit = 4;

// True means gKept now owns the block; on false the caller must free it.
bool KeepMemory(HGLOBAL dib) {
  if (!gKeepMemory || gKept.size() >= kKeptLimit) return false;
  gKept.push_back(dib);
  return true;
}

// Only an exact size will do. The block still holds its old contents, so MakePicture has to write
// header, table and pixels anew.
HGLOBAL KeptMemory(SIZE_T bytes) {
  for (size_t i = 0; i < gKept.size(); ++i)
    if (GlobalSize(gKept[i]) == bytes) {
      HGLOBAL dib = gKept[i];
      gKept.erase(gKept.begin() + static_cast<std::ptrdiff_t>(i));
      return dib;
    }
  return nullptr;
}

PictureFill gFill = PictureFill::kWhite;

// Rows are whole words, so the fill is too.
void FillPixels(uint8_t* pixels, uint64_t bytes, int bits) {
  uint32_t* words = reinterpret_cast<uint32_t*>(pixels);
  // All bits set is white at the other depths too: at 8 bits each pixel becomes index 255, the top
  // of the grey ramp.
  uint32_t word = gFill == PictureFill::kPattern ? kFillWord : bits == 32 ? kWhiteWord : 0xFFFFFFFFu;
  std::fill(words, words + bytes / 4, word);
}

REALpicture MakePicture(int width, int height, int bits, uint32_t descriptionType) {
  if (width <= 0 || height <= 0) return nullptr;
  uint64_t rowBytes = RowBytesOf(width, bits);
  uint64_t colours = ColoursOf(bits);
  // 100 by 50 at 24 bits has rows of 300 bytes and no table: 40 + 0 + 15000 = 15040.
  uint64_t total = 40 + colours * 4 + rowBytes * static_cast<uint64_t>(height);
  // Tested while still 64 bits wide, before the casts below could cut the size short.
  if (total > 0x40000000) return nullptr;  // the host refuses pictures over 1 GiB
  HGLOBAL dib = KeptMemory(static_cast<SIZE_T>(total));
  if (!dib) dib = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(total));
  if (!dib) return nullptr;
  uint8_t* memory = static_cast<uint8_t*>(GlobalLock(dib));
  BITMAPINFOHEADER header = {};
  header.biSize = 40;
  header.biWidth = width;
  // Positive, so the rows are stored bottom-up.
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = static_cast<WORD>(bits);
  header.biCompression = BI_RGB;
  header.biSizeImage = static_cast<DWORD>(rowBytes * height);
  header.biClrUsed = static_cast<DWORD>(colours);
  memcpy(memory, &header, 40);
  RGBQUAD* table = reinterpret_cast<RGBQUAD*>(memory + 40);
  for (uint64_t i = 0; i < colours; ++i) {  // a grey ramp
    // Spreads the entries evenly from black to white: 4 colours give 0, 85, 170 and 255.
    BYTE g = static_cast<BYTE>(colours > 1 ? i * 255 / (colours - 1) : 0);
    table[i] = RGBQUAD{g, g, g, 0};
  }
  FillPixels(memory + 40 + colours * 4, rowBytes * height, bits);
  GlobalUnlock(dib);
  REALpicture p = Adopt(dib, descriptionType);
  if (!p) GlobalFree(dib);
  return p;
}

// The picture as a top-down 32-bit buffer.
std::vector<uint32_t> As32Bit(REALpicture picture, int* width, int* height) {
  Locked l(picture);
  DibView v = View(l.memory);
  *width = v.width;
  *height = v.height;
  std::vector<uint32_t> pixels(static_cast<size_t>(v.width) * v.height);
  // 32-bit pixels keep their top byte; those of other depths get 0 there.
  for (int y = 0; y < v.height; ++y)
    for (int x = 0; x < v.width; ++x)
      pixels[static_cast<size_t>(y) * v.width + x] = v.bitCount == 32 ? RawAt(v, x, y) : ColourAt(v, x, y);
  return pixels;
}

// ---- services ----
REALpicture S_NewPicture(int width, int height, int depth) {
  // Comes first, so a request with an unsupported depth is counted too.
  if (Refused(kNewPictureRequest)) return nullptr;
  if (depth != 32 && depth != 1 && depth != 2 && depth != 4 && depth != 8) return nullptr;
  return MakePicture(width, height, depth, 5);
}

void S_LockPictureDescription(REALpicture p, PictureDescription* d) {
  if (!p || !d) return;
  // Must come before Data is used, because DestroyPicture leaves the picture's data pointer null.
  if (Header(p)->dead) return Fault("lockPictureDescription on a released picture");
  PictureData* data = Data(p);
  ++data->descriptionLocks;
  memset(d, 0, sizeof *d);
  d->descriptionType = data->descriptionType;
  // Type 5 hands out the global memory handle, other types the picture itself. The memory is not
  // locked here; only the description count goes up.
  d->handle = data->descriptionType == 5 ? data->dib : reinterpret_cast<void*>(p);
  d->width = data->width;
  d->height = data->height;
}

void S_UnlockPictureDescription(REALpicture p) {
  if (!p) return;
  if (Header(p)->dead) return Fault("unlockPictureDescription on a released picture");
  if (Data(p)->descriptionLocks <= 0) return Fault("unlockPictureDescription without a lock");
  --Data(p)->descriptionLocks;
}

REALgraphics S_GraphicsGetter(REALpicture p) { return Refused(kGraphicsRequest) || !p ? nullptr : GraphicsOf(p); }
void* S_GraphicsDC(REALgraphics g) { return g ? DeviceContext(g) : nullptr; }

void S_DrawPicturePrimitive(void* dc, REALpicture p, const int16_t* rect, int zero) {
  if (!dc || !p || !rect) return;
  ++gDrawCount;
  int width, height;
  std::vector<uint32_t> pixels = As32Bit(p, &width, &height);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = 40;
  info.bmiHeader.biWidth = width;
  // Negative because As32Bit returns the top row first.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  // The rectangle runs top, left, bottom, right: {10, 20, 60, 120} draws 100 wide and 50 high at x
  // = 20, y = 10.
  int top = rect[0], left = rect[1], bottom = rect[2], right = rect[3];
  StretchDIBits(static_cast<HDC>(dc), left, top, right - left, bottom - top, 0, 0, width, height, pixels.data(),
                &info, DIB_RGB_COLORS, SRCCOPY);
  // GDI may batch calls; flushing makes the drawing visible to code that reads the bitmap's bits
  // directly.
  GdiFlush();
}

REALpicture S_BuildPictureFromDIB(void* dib, int takeOver) {
  return Refused(kPictureFromDibRequest) || !dib ? nullptr : Adopt(static_cast<HGLOBAL>(dib), 5);
}
REALpicture S_BuildPictureFromGWorld(void* world, int bypass) { return nullptr; }

// The caller gets a reference of its own, besides the one the picture holds until DestroyPicture
// or SetPictureMask drops it.
REALpicture S_GetPictureMask(REALpicture p, int create) {
  if (!p) return nullptr;
  if (!Data(p)->mask && create) {
    // A created mask is white: every pixel shows.
    if (Refused(kMaskRequest)) return nullptr;
    REALpicture mask = MakePicture(Data(p)->width, Data(p)->height, 32, 5);
    if (!mask) return nullptr;
    Locked l(mask);
    DibView v = View(l.memory);
    // Overwrites whatever fill MakePicture used, so the mask is white under the pattern fill as
    // well.
    memset(v.bits, 0xFF, static_cast<size_t>(v.rowBytes) * v.height);
    Data(p)->mask = mask;
  }
  if (!Data(p)->mask) return nullptr;
  LockObject(Data(p)->mask);
  return Data(p)->mask;
}
}  // namespace

const ServiceEntry kPictureServices[] = {
    {"newPicture", reinterpret_cast<void*>(S_NewPicture)},
    {"lockPictureDescription", reinterpret_cast<void*>(S_LockPictureDescription)},
    {"unlockPictureDescription", reinterpret_cast<void*>(S_UnlockPictureDescription)},
    {"pluginPictureGraphicsGetter", reinterpret_cast<void*>(S_GraphicsGetter)},
    {"REALGraphicsDC", reinterpret_cast<void*>(S_GraphicsDC)},
    {"drawPicturePrimitive", reinterpret_cast<void*>(S_DrawPicturePrimitive)},
    {"REALBuildPictureFromDIB", reinterpret_cast<void*>(S_BuildPictureFromDIB)},
    {"REALBuildPictureFromGWorld", reinterpret_cast<void*>(S_BuildPictureFromGWorld)},
    {"REALGetPictureMask", reinterpret_cast<void*>(S_GetPictureMask)},
    {nullptr, nullptr},
};

std::vector<REALobject>& LivePictures() { return gPictures; }

// Leftover locks are reported as faults, but the picture is torn down all the same.
void DestroyPicture(ObjectHeader* h) {
  PictureData* d = h->picture;
  if (d->descriptionLocks) Fault("picture released with its description locked");
  if (GlobalFlags(d->dib) & GMEM_LOCKCOUNT) Fault("picture released with its memory locked");
  if (!KeepMemory(d->dib)) GlobalFree(d->dib);
  if (d->mask) UnlockObject(d->mask);
  delete d;
  h->picture = nullptr;
  gPictures.erase(std::remove(gPictures.begin(), gPictures.end(), reinterpret_cast<REALobject>(h)), gPictures.end());
}

// Adds description locks and global memory locks, so 0 means that no listed picture is held in
// either way.
int OutstandingLocks() {
  int n = 0;
  for (REALobject p : gPictures) {
    n += Data(p)->descriptionLocks;
    n += GlobalFlags(Data(p)->dib) & GMEM_LOCKCOUNT;
  }
  return n;
}

// Goes through the service, so it is counted and can be refused; NewDibPicture below does neither
// and also leaves the depth unchecked.
REALpicture NewPicture(int width, int height, int depth) { return S_NewPicture(width, height, depth); }

REALpicture NewDibPicture(int width, int height, int bits, uint32_t descriptionType) {
  return MakePicture(width, height, bits, descriptionType);
}

int Width(REALpicture p) { return Data(p)->width; }
int Height(REALpicture p) { return Data(p)->height; }
int Depth(REALpicture p) { return Data(p)->depth; }
uint32_t DescriptionType(REALpicture p) { return Data(p)->descriptionType; }
HGLOBAL DibHandle(REALpicture p) { return Data(p)->dib; }

uint32_t Word(REALpicture p, int x, int y) {
  Locked l(p);
  return RawAt(View(l.memory), x, y);
}

void SetWord(REALpicture p, int x, int y, uint32_t word) {
  Locked l(p);
  SetRawAt(View(l.memory), x, y, word);
}

std::vector<uint32_t> Words(REALpicture p) {
  Locked l(p);
  DibView v = View(l.memory);
  std::vector<uint32_t> words(static_cast<size_t>(v.width) * v.height);
  for (int y = 0; y < v.height; ++y)
    for (int x = 0; x < v.width; ++x) words[static_cast<size_t>(y) * v.width + x] = RawAt(v, x, y);
  return words;
}

// Takes rows from the top, as Words returns them, and needs at least width * height entries.
void SetWords(REALpicture p, const std::vector<uint32_t>& words) {
  Locked l(p);
  DibView v = View(l.memory);
  for (int y = 0; y < v.height; ++y)
    for (int x = 0; x < v.width; ++x) SetRawAt(v, x, y, words[static_cast<size_t>(y) * v.width + x]);
}

uint32_t Colour(REALpicture p, int x, int y) {
  Locked l(p);
  return ColourAt(View(l.memory), x, y);
}

void SetRaw(REALpicture p, int x, int y, uint32_t value) { SetWord(p, x, y, value); }

void SetPictureMask(REALpicture p, REALpicture mask) {
  // The new mask is locked before the old one is unlocked, so setting the same mask again cannot
  // release it in between.
  LockObject(mask);
  if (Data(p)->mask) UnlockObject(Data(p)->mask);
  Data(p)->mask = mask;
}

// Affects pictures made from now on; existing pixels stay as they are.
void SetPictureFill(PictureFill fill) { gFill = fill; }
PictureFill CurrentPictureFill() { return gFill; }

void KeepPictureMemory(bool keep) {
  gKeepMemory = keep;
  if (keep) return;
  for (HGLOBAL dib : gKept) GlobalFree(dib);
  gKept.clear();
}
int DrawCount() { return gDrawCount; }

// A graphics draws into a DIB section of the picture's own format; its pixels go back into the
// picture when the graphics is released.
REALgraphics GraphicsOf(REALpicture p) {
  PictureData* d = Data(p);
  if (d->depth == 2) return nullptr;  // GDI has no 2-bit bitmaps
  Locked l(p);
  DibView v = View(l.memory);
  void* bits = nullptr;
  // The block starts with header and colour table, just what a BITMAPINFO holds, so the section
  // gets the same format and the rows can be copied whole.
  HBITMAP bitmap = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(l.memory), DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap) return nullptr;
  memcpy(bits, v.bits, static_cast<size_t>(v.rowBytes) * v.height);
  HDC dc = CreateCompatibleDC(nullptr);
  REALobject g = NewObject(kGraphics, 0);
  GraphicsData* gd = new GraphicsData;
  gd->picture = p;
  // Keeps the picture alive until DestroyGraphics has written the pixels back.
  LockObject(p);
  gd->dc = dc;
  gd->bitmap = bitmap;
  gd->previous = SelectObject(dc, bitmap);
  gd->bits = bits;
  Header(g)->graphics = gd;
  return g;
}

HDC DeviceContext(REALgraphics g) { return Header(g)->graphics ? Header(g)->graphics->dc : nullptr; }

void DestroyGraphics(ObjectHeader* h) {
  GraphicsData* gd = h->graphics;
  // Pending drawing must reach the bitmap before its bits are copied.
  GdiFlush();
  {
    // The inner scope ends this lock before UnlockObject below, which may destroy the picture and
    // would then report its memory as locked.
    Locked l(gd->picture);
    DibView v = View(l.memory);
    memcpy(v.bits, gd->bits, static_cast<size_t>(v.rowBytes) * v.height);
  }
  // A bitmap cannot be deleted while selected into a device context, so the previous one goes back
  // first.
  SelectObject(gd->dc, gd->previous);
  DeleteDC(gd->dc);
  DeleteObject(gd->bitmap);
  UnlockObject(gd->picture);
  delete gd;
  h->graphics = nullptr;
}

}  // namespace host
