// Image files through stb, as host pictures of the stand-in host.
#include "images.h"

#include <cstring>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "stb_image.h"
#include "stb_image_write.h"

REALpicture ReadImage(const char* path) {
  int w, h, n;
  // The 4 makes stb expand whatever the file holds to four bytes a pixel; n gets the file's own
  // channel count.
  unsigned char* rgba = stbi_load(path, &w, &h, &n, 4);
  if (!rgba) return nullptr;
  REALpicture p = host::NewPicture(w, h, 32);
  std::vector<uint32_t> words(static_cast<size_t>(w) * h);
  // Packs 0x00RRGGBB and drops alpha: bytes 255, 128, 0 become 0x00FF8000.
  for (size_t i = 0; i < words.size(); ++i)
    words[i] = (rgba[4 * i] << 16) | (rgba[4 * i + 1] << 8) | rgba[4 * i + 2];
  stbi_image_free(rgba);
  if (p) host::SetWords(p, words);
  return p;
}

bool WriteImage(const char* path, REALpicture p) {
  if (!p) return false;
  int w = host::Width(p), h = host::Height(p);
  std::vector<unsigned char> rgb(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t c = host::Colour(p, x, y);
      // Rows are packed without padding: with w = 10, pixel (2, 1) starts at byte 36.
      unsigned char* o = &rgb[(static_cast<size_t>(y) * w + x) * 3];
      o[0] = (c >> 16) & 0xFF;
      o[1] = (c >> 8) & 0xFF;
      o[2] = c & 0xFF;
    }
  size_t len = strlen(path);
  // Case counts here: a name ending in .BMP, or just ".bmp" alone, is written as PNG.
  if (len > 4 && strcmp(path + len - 4, ".bmp") == 0) return stbi_write_bmp(path, w, h, 3, rgb.data()) != 0;
  return stbi_write_png(path, w, h, 3, rgb.data(), w * 3) != 0;
}
