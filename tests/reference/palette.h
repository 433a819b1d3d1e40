// Plain transcriptions of the palette algorithms and the two fixed tables as their rows are written:
// eight RRGGBB colours to a row. The Palm table's first 215 entries are generated from their rule.
#pragma once
#include <stdint.h>
#include <stdlib.h>

#include <vector>

namespace reference {

// Table W, entries 0 to 255.
inline const char* const kWindowsRows[32] = {
    "FFFFFF 808080 800000 808000 008000 008080 000080 800080",
    "808040 004040 0080FF 004080 4000FF 804000 C0C0C0 FF0000",
    "FFFF00 00FF00 00FFFF 0000FF FF00FF FFFF80 00FF80 80FFFF",
    "8080FF FF0080 FF8040 C0DCC0 A6CAF0 A4C8F0 939393 9D9D9D",
    "A7A7A7 B0B0B0 BABABA C4C4C4 CECECE D7D7D7 E1E1E1 EBEBEB",
    "F5F5F5 031303 062706 093A09 0C4E0C 0F620F 127512 158915",
    "189C18 1BB01B 1EC41E 21D721 24EB24 38FF38 49FF49 59FF59",
    "6AFF6A 7AFF7A 8BFF8B 9BFF9B ACFFAC BCFFBC CDFFCD DDFFDD",
    "EEFFEE 030313 060627 09093A 0C0C4E 0F0F62 121275 151589",
    "18189C 1B1BB0 1E1EC4 2121D7 2424EB 3838FF 4949FF 5959FF",
    "6A6AFF 7A7AFF 8B8BFF 9B9BFF ACACFF BCBCFF CDCDFF DDDDFF",
    "EEEEFF 131303 272706 3A3A09 4E4E0C 62620F 757512 898915",
    "9C9C18 B0B01B C4C41E D7D721 EBEB24 FFFF38 FFFF49 FFFF59",
    "FFFF6A FFFF7A FFFF8B FFFF9B FFFFAC FFFFBC FFFFCD FFFFDD",
    "FFFFEE 0D0313 1B0627 29093A 370C4E 450F62 531275 601589",
    "6E189C 7C1BB0 8A1EC4 9821D7 A624EB B938FF BF49FF C559FF",
    "CB6AFF D07AFF D68BFF DC9BFF E2ACFF E7BCFF EDCDFF F3DDFF",
    "F9EEFF 031313 062727 093A3A 0C4E4E 0F6262 127575 158989",
    "189C9C 1BB0B0 1EC4C4 21D7D7 24EBEB 38FFFF 49FFFF 59FFFF",
    "6AFFFF 7AFFFF 8BFFFF 9BFFFF ACFFFF BCFFFF CDFFFF DDFFFF",
    "EEFFFF 120A03 241506 372009 492B0C 5C350F 6E4012 814B15",
    "935618 A6601B B86B1E CB7621 DD8124 F19438 F29D49 F3A659",
    "F4AF6A F5B87A F6C18B F8C99B F9D2AC FADBBC FBE4CD FCEDDD",
    "FDF6EE 130303 270606 3A0909 4E0C0C 620F0F 751212 891515",
    "9C1818 B01B1B C41E1E D72121 EB2424 FF3838 FF4949 FF5959",
    "FF6A6A FF7A7A FF8B8B FF9B9B FFACAC FFBCBC FFCDCD FFDDDD",
    "FFEEEE 120C08 251810 382419 4A3021 5D3C29 704832 82543A",
    "956042 A86C4B BA7853 CD845B E2986F E4A17B E7A987 E9B293",
    "EBBA9F EEC3AB F0CBB7 F3D4C3 F5DCCF F7E5DB FAEDE7 FCF6F3",
    "121418 242830 363C48 485060 757D8E 9197A5 ACB1BB C8CBD2",
    "E3E5E8 10140F 21281E 323C2D 42503C 53644B 7D8E75 97A591",
    "B1BBAC CBD2C8 E5E8E3 0B0404 72837C FFFBF0 A0A0A4 000000",
};

// Table P, the rows of entries 208 to 255 (from entry 215 on: ten greys, CCCCCC, four dark colours, black).
inline const char* const kPalmTailRows[6] = {
    "003333 000033 00FF00 00CC00 009900 006600 003300 111111",
    "222222 444444 555555 777777 888888 AAAAAA BBBBBB DDDDDD",
    "EEEEEE CCCCCC 880000 880088 008800 008888 000000 000000",
    "000000 000000 000000 000000 000000 000000 000000 000000",
    "000000 000000 000000 000000 000000 000000 000000 000000",
    "000000 000000 000000 000000 000000 000000 000000 000000",
};

// Rows of "RRGGBB RRGGBB ..." as colours.
inline std::vector<uint32_t> ParseRows(const char* const* rows, int count) {
  std::vector<uint32_t> colours;
  for (int i = 0; i < count; ++i) {
    const char* p = rows[i];
    char* end;
    for (uint32_t c = strtoul(p, &end, 16); end != p; c = strtoul(p, &end, 16)) {
      colours.push_back(c);
      p = end;
    }
  }
  return colours;
}

inline std::vector<uint32_t> WindowsPalette() { return ParseRows(kWindowsRows, 32); }

// Entries 0 to 214: every combination of the six levels other than black; the blue levels FF, CC, 99
// first, then 66, 33, 00; within each half red from FF down, then blue, then green from FF down.
inline std::vector<uint32_t> PalmPalette() {
  const uint32_t levels[6] = {0xFF, 0xCC, 0x99, 0x66, 0x33, 0x00};
  std::vector<uint32_t> colours;
  for (int half = 0; half < 2; ++half)
    for (uint32_t r : levels)
      for (int b = 3 * half; b < 3 * half + 3; ++b)
        for (uint32_t g : levels)
          if (r | g | levels[b]) colours.push_back(r << 16 | g << 8 | levels[b]);
  std::vector<uint32_t> tail = ParseRows(kPalmTailRows, 6);
  colours.insert(colours.end(), tail.begin() + 7, tail.end());  // the tail rows start at entry 208
  return colours;
}

inline std::vector<uint32_t> WebPalette() {
  std::vector<uint32_t> colours(256, 0);
  for (uint32_t r = 0; r <= 5; ++r)
    for (uint32_t g = 0; g <= 5; ++g)
      for (uint32_t b = 0; b <= 5; ++b) colours[215 - (36 * r + 6 * g + b)] = (51 * r) << 16 | (51 * g) << 8 | 51 * b;
  return colours;
}

// n minus the entries i (0 ... n - 2) that some later entry j (i < j <= n - 1) repeats.
inline int32_t CountColors(const uint32_t* colours, int32_t n) {
  int32_t repeated = 0;
  for (int32_t i = 0; i <= n - 2; ++i) {
    bool later = false;
    for (int32_t j = i + 1; j <= n - 1; ++j) later = later || colours[j] == colours[i];
    if (later) ++repeated;
  }
  return n - repeated;
}

}  // namespace reference
