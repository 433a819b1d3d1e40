// yvk: the plug-ins on the stand-in host, from the command line.
//   yvk inspect <plugin.dll>...                  prints what each plug-in registers, in order
//   yvk apply <plugin.dll> <in> <out> '<call>'   applies a Picture method to an image file
//   yvk pattern <out> <width> <height>           writes a generated test picture
// Images are read as PNG, BMP, JPEG, ...; written as PNG, or BMP when the name ends in .bmp.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "stb_image.h"
#include "stb_image_write.h"

#include "host/host.h"

namespace {
const char* Accessor(void* f) { return f == StandardAccessor ? "standard" : f ? "function" : "none"; }

bool Inspect(const char* dll) {
  if (!host::Load(dll)) {
    fprintf(stderr, "cannot load %s\n", dll);
    return false;
  }
  printf("%s\n", dll);
  if (host::Version() > 0)
    printf("  registered under host version %.1f\n", host::Version());
  else
    printf("  registered with no host version service\n");
  size_t global = 0;
  for (const host::LogEntry& e : host::RegistrationLog()) {
    if (e.service == "RegisterPluginVersion") {
      printf("  plug-in interface version %s\n", e.name.c_str());
    } else if (e.service == "REALenterMovies") {
      printf("  prepares QuickTime\n");
    } else if (e.service == "PluginRegisterMethod") {
      const host::Method& m = host::GlobalMethods()[global++];
      printf("  global method \"%s\"  flags %u%s\n", m.declaration.c_str(), m.flags, m.setter ? "  assignable" : "");
    } else {
      const ClassDefinition* d = static_cast<const ClassDefinition*>(e.record);
      bool extension = e.service == "PluginRegisterClassExtension";
      if (extension) {
        printf("  extension of %s  flags %u\n", d->name, d->flags);
      } else {
        printf("  class %s  superclass %s  instance data %u bytes at offset %u  flags %u\n", d->name,
               d->superName ? d->superName : "(none)", d->dataSize, d->instanceDataOffset, d->flags);
      }
      const host::ClassInfo* info = nullptr;
      for (const host::ClassInfo* c : host::Classes())
        if (c->record == d) info = c;
      if (!info) continue;
      for (const PropertyEntry& p : info->properties)
        printf("    property %s as %s  get %s  set %s%s  flags %u\n", p.name, p.type, Accessor(p.getter), Accessor(p.setter),
               p.getter == StandardAccessor ? (" at " + std::to_string(p.param)).c_str() : "", p.flags);
      for (const host::Method& m : info->methods)
        printf("    method \"%s\"  flags %u%s%s\n", m.declaration.c_str(), m.flags, m.setter ? "  assignable" : "",
               m.function ? "" : "  assign only");
    }
  }
  printf("\n");
  host::Unload();
  return true;
}

// ---- images ----
REALpicture ReadImage(const char* path) {
  int w, h, n;
  unsigned char* rgba = stbi_load(path, &w, &h, &n, 4);
  if (!rgba) return nullptr;
  REALpicture p = host::NewPicture(w, h, 32);
  std::vector<uint32_t> words(static_cast<size_t>(w) * h);
  for (size_t i = 0; i < words.size(); ++i)
    words[i] = (rgba[4 * i] << 16) | (rgba[4 * i + 1] << 8) | rgba[4 * i + 2];
  stbi_image_free(rgba);
  if (p) host::SetWords(p, words);
  return p;
}

bool WriteImage(const char* path, REALpicture p) {
  int w = host::Width(p), h = host::Height(p);
  std::vector<unsigned char> rgb(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t c = host::Colour(p, x, y);
      unsigned char* o = &rgb[(static_cast<size_t>(y) * w + x) * 3];
      o[0] = (c >> 16) & 0xFF;
      o[1] = (c >> 8) & 0xFF;
      o[2] = c & 0xFF;
    }
  size_t len = strlen(path);
  if (len > 4 && strcmp(path + len - 4, ".bmp") == 0) return stbi_write_bmp(path, w, h, 3, rgb.data()) != 0;
  return stbi_write_png(path, w, h, 3, rgb.data(), w * 3) != 0;
}

// ---- calls written as in the language: Name(arg, ...) ----
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string NameOf(const std::string& text) {
  size_t end = text.find_first_of("( ");
  return Lower(text.substr(0, end));
}

std::vector<std::string> ArgumentsOf(const std::string& text) {
  std::vector<std::string> args;
  size_t open = text.find('('), close = text.rfind(')');
  if (open == std::string::npos || close == std::string::npos) return args;
  std::string list = text.substr(open + 1, close - open - 1);
  size_t start = 0;
  while (list.find_first_not_of(' ') != std::string::npos) {
    size_t comma = list.find(',', start);
    std::string a = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    a.erase(0, a.find_first_not_of(' '));
    a.erase(a.find_last_not_of(' ') + 1);
    args.push_back(a);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return args;
}

// The declared type of each parameter, lower case.
std::vector<std::string> ParameterTypes(const std::string& declaration) {
  std::vector<std::string> types;
  for (const std::string& p : ArgumentsOf(declaration)) {
    size_t as = Lower(p).rfind(" as ");
    types.push_back(as == std::string::npos ? "" : Lower(p.substr(as + 4)));
  }
  return types;
}

bool ToArg(const std::string& text, const std::string& type, host::Arg* arg) {
  std::string t = Lower(text);
  if (type == "boolean") {
    if (t != "true" && t != "false") return false;
    *arg = host::Arg(t == "true");
  } else if (type == "double" || type == "single") {
    char* end;
    double d = strtod(text.c_str(), &end);
    if (*end) return false;
    *arg = host::Arg(d);
  } else if (type == "color" && t.compare(0, 2, "&c") == 0) {
    *arg = host::Arg(static_cast<unsigned>(strtoul(t.c_str() + 2, nullptr, 16)));
  } else if (type == "integer" || type == "color") {
    char* end;
    long v = t.compare(0, 2, "&h") == 0 ? strtol(t.c_str() + 2, &end, 16) : strtol(text.c_str(), &end, 10);
    if (*end) return false;
    *arg = host::Arg(v);
  } else {
    return false;  // objects cannot be written on a command line
  }
  return true;
}

int Apply(const char* dll, const char* in, const char* out, const std::string& call) {
  if (!host::Load(dll)) return fprintf(stderr, "cannot load %s\n", dll), 1;
  REALpicture source = ReadImage(in);
  if (!source) return fprintf(stderr, "cannot read %s\n", in), 1;
  std::vector<std::string> args = ArgumentsOf(call);
  const host::Method* chosen = nullptr;
  std::vector<host::Arg> values;
  for (const host::ClassInfo* c : host::Classes()) {
    if (!c->extension || c->name != "Picture") continue;
    for (const host::Method& m : c->methods) {
      if (NameOf(m.declaration) != NameOf(call) || !m.function) continue;
      std::vector<std::string> types = ParameterTypes(m.declaration);
      if (types.size() != args.size()) continue;
      std::vector<host::Arg> converted;
      for (size_t i = 0; i < args.size(); ++i) {
        host::Arg a(0);
        if (!ToArg(args[i], types[i], &a)) break;
        converted.push_back(a);
      }
      std::string d = Lower(m.declaration);
      bool returnsPicture = d.size() > 11 && d.compare(d.size() - 11, 11, " as picture") == 0;
      if (converted.size() == args.size() && returnsPicture) {
        chosen = &m;
        values = converted;
        break;
      }
    }
  }
  if (!chosen) return fprintf(stderr, "no Picture method returning a picture matches %s\n", call.c_str()), 1;
  REALpicture result = host::Call(source, chosen->declaration.c_str(), values).object();
  host::Release(source);
  if (!result) return fprintf(stderr, "%s gave nil\n", chosen->declaration.c_str()), 1;
  bool written = WriteImage(out, result);
  printf("%s: %s -> %s (%d x %d)\n", chosen->declaration.c_str(), in, out, host::Width(result), host::Height(result));
  host::Release(result);
  host::Unload();
  return written ? 0 : (fprintf(stderr, "cannot write %s\n", out), 1);
}

// A picture with gradients, a grid and a disc: every operation shows on it.
int Pattern(const char* out, int w, int h) {
  if (w <= 0 || h <= 0) return 1;
  REALpicture p = host::NewPicture(w, h, 32);
  std::vector<uint32_t> words(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t r = 255u * x / (w > 1 ? w - 1 : 1), g = 255u * y / (h > 1 ? h - 1 : 1), b = 96;
      double dx = x - w * 0.62, dy = y - h * 0.4;
      if (dx * dx + dy * dy < (w * w) / 25.0) r = g = b = 240;
      if (x % 16 == 0 || y % 16 == 0) r = g = b = 24;
      words[static_cast<size_t>(y) * w + x] = (r << 16) | (g << 8) | b;
    }
  host::SetWords(p, words);
  bool ok = WriteImage(out, p);
  host::Release(p);
  return ok ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && strcmp(argv[1], "inspect") == 0) {
    bool ok = true;
    for (int i = 2; i < argc; ++i) ok = Inspect(argv[i]) && ok;
    return ok ? 0 : 1;
  }
  if (argc == 6 && strcmp(argv[1], "apply") == 0) return Apply(argv[2], argv[3], argv[4], argv[5]);
  if (argc == 5 && strcmp(argv[1], "pattern") == 0) return Pattern(argv[2], atoi(argv[3]), atoi(argv[4]));
  fprintf(stderr,
          "usage: yvk inspect <plugin.dll>...\n"
          "       yvk apply <plugin.dll> <in image> <out image> '<Method(args)>'\n"
          "       yvk pattern <out image> <width> <height>\n");
  return 2;
}
