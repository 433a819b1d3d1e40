// Times the picture plug-in's operations in-process on the stand-in host, on a 4096 x 4096 picture
// of random pixels: one warm-up call, then the best of several timed calls.
//
//   picture_bench [--runs N] [--json FILE] [--only key,key,...] [--list] [--fresh | --reused]
//
// Every operation is timed twice in one run: first with the host reusing released pixel memory
// (key X), then with every picture an operation creates fresh memory from the system, as a real host
// gives (key X_fresh, label "... (fresh)"). --fresh or --reused times one of the two only; --only
// takes a key with or without the suffix (without it: both rows).
//
// Prints one JSON object per line (to FILE instead of stdout with --json):
//   {"op": key, "label": text, "ms": net, "gross_ms": best call, "host_ms": subtracted, "pictures": n, ...}
// or {"op": key, "missing": "declaration"} for an operation the plug-in does not register (yet),
// or {"op": key, "error": text} for one that fails.
//
// Host work is taken out: every picture an operation creates costs the stand-in host a newPicture
// (allocating and filling the pixel memory) and a release. Each size involved is timed on its own
// (NewPicture + Release, best of the same runs, in the same memory mode) and that time is subtracted
// once per created picture. The newPicture row times fresh memory.
// How many pictures a call creates is declared per operation and confirmed before timing by letting
// newPicture fail after 0, 1, 2, ... pictures until the call succeeds. A result picture is released
// inside the timed interval, matching the Release in the host timing; a filter class releases its
// previous DestinationPicture itself during each run.
#include <windows.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "host/host.h"
#include "timing.h"

namespace {

const char* const kPlugin = "YVKPicturePlugin.dll";
const int kSide = 4096;       // the benchmark picture is kSide x kSide
const int kSmallSide = 1000;  // source of the cubic enlargement

struct Size {
  int width, height;
  bool operator==(const Size& o) const { return width == o.width && height == o.height; }
};

// The sizes of the three shear pictures of a free rotation of a W x H picture by 0 < degrees < 90.
std::vector<Size> ShearSizes(int W, int H, double degrees) {
  double theta = degrees * 3.141592653589793 / 180.0;
  double s = std::sin(theta), t = std::tan(theta / 2), c = std::cos(theta);
  Size t1{W + static_cast<int>(H * t), H};
  Size t2{t1.width, static_cast<int>(H * c + W * s) + 1};
  Size t3{static_cast<int>(W * c + H * s) + 1, t2.height};
  return {t1, t2, t3};
}

// A 32-bit host picture of random words (the fourth byte random too).
REALpicture RandomPicture(int width, int height, std::mt19937& random) {
  REALpicture p = host::NewPicture(width, height, 32);
  if (!p) return nullptr;
  std::vector<uint32_t> words(static_cast<size_t>(width) * height);
  for (uint32_t& w : words) w = static_cast<uint32_t>(random());
  host::SetWords(p, words);
  return p;
}

// ---- what the plug-in registered ----
const host::Method* ClassMethod(const host::ClassInfo* c, const char* declaration) {
  for (; c; c = c->super)
    for (const host::Method& m : c->methods)
      if (m.declaration == declaration) return &m;
  return nullptr;
}

bool ClassProperty(const host::ClassInfo* c, const char* name) {
  for (; c; c = c->super)
    for (const PropertyEntry& p : c->properties)
      if (p.name && strcmp(p.name, name) == 0) return true;
  return false;
}

// What one call did: whether it succeeded, the picture it returned (released inside the timed
// interval), and the picture whose size is checked (the returned one, or a DestinationPicture).
struct Outcome {
  bool ok = false;
  REALobject release = nullptr;
  REALobject result = nullptr;
};

Outcome Returned(host::Value v) {
  Outcome o;
  o.result = o.release = v.object();
  o.ok = o.result != nullptr;
  return o;
}

struct Op {
  std::string key;    // short name, used by --only and by the table
  std::string label;  // what is timed
  // Returns an empty string when everything the operation needs is registered, else the first
  // missing declaration. May set up state (instances) that `call` uses and `done` releases.
  std::function<std::string()> prepare;
  std::function<Outcome()> call;
  std::function<void()> done;
  std::vector<Size> pictures;  // pictures one call creates, in order; the last is the result
};

// ---- output ----
FILE* gOut = stdout;

std::string Quoted(const std::string& s) {
  std::string q = "\"";
  for (char ch : s) {
    if (ch == '"' || ch == '\\') q += '\\';
    q += ch;
  }
  return q + "\"";
}

void Line(const std::string& body) {
  fprintf(gOut, "{%s}\n", body.c_str());
  fflush(gOut);
}

std::string Field(const char* name, double v) {
  char b[64];
  snprintf(b, sizeof b, "\"%s\": %.3f", name, v);
  return b;
}
std::string Field(const char* name, int v) { return "\"" + std::string(name) + "\": " + std::to_string(v); }
std::string Field(const char* name, const std::string& v) { return "\"" + std::string(name) + "\": " + Quoted(v); }

// ---- host work ----
int gRuns = 7;

// One timed NewPicture + Release of the given size, or a negative time when newPicture fails.
double HostSample(Size size) {
  double t0 = Milliseconds();
  REALpicture p = host::NewPicture(size.width, size.height, 32);
  if (!p) return -1;
  host::Release(p);
  return Milliseconds() - t0;
}

// How many pictures one call creates: the smallest n for which the call succeeds when newPicture
// fails after n pictures. Checks the result's size on the way; -1 if no n up to 8 lets it succeed.
int CountPictures(const Op& op, Size expected, std::string* problem) {
  for (int n = 0; n <= 8; ++n) {
    host::FailPicturesAfter(n);
    Outcome o = op.call();
    host::FailPicturesAfter(-1);
    if (!o.ok) continue;
    if (o.result) {
      Size got{host::Width(o.result), host::Height(o.result)};
      if (!(got == expected))
        *problem = "result is " + std::to_string(got.width) + "x" + std::to_string(got.height) + ", expected " +
                   std::to_string(expected.width) + "x" + std::to_string(expected.height);
    }
    if (o.release) host::Release(o.release);
    return n;
  }
  return -1;
}

// Best call time and best host time per created picture. Host samples are taken right before and
// after every call, so both minima are found under the same conditions; the host's minimum, found
// from twice the samples, can only come out lower, which makes the net figure err on the slow side.
struct Timing {
  bool ok = false;
  double gross = 0, host = 0;
};

Timing Measure(const Op& op, int created) {
  std::vector<Size> charged;  // one entry per created picture; extras at the result's size
  for (int i = 0; i < created; ++i)
    charged.push_back(i < static_cast<int>(op.pictures.size()) ? op.pictures[i] : op.pictures.back());
  std::vector<Size> sizes;
  for (const Size& s : charged) {
    bool seen = false;
    for (const Size& t : sizes) seen = seen || t == s;
    if (!seen) sizes.push_back(s);
  }
  std::vector<double> hostBest(sizes.size(), 1e300);
  auto sampleHost = [&] {
    for (size_t j = 0; j < sizes.size(); ++j) {
      double t = HostSample(sizes[j]);
      if (t < 0) return false;
      if (t < hostBest[j]) hostBest[j] = t;
    }
    return true;
  };
  auto call = [&] {
    Outcome o = op.call();
    if (o.release) host::Release(o.release);
    return o.ok;
  };
  Timing timing;
  if (!sampleHost() || !call()) return timing;  // warm-up
  double best = 1e300;
  for (int i = 0; i < gRuns; ++i) {
    if (!sampleHost()) return timing;
    double t0 = Milliseconds();
    bool ok = call();
    double t = Milliseconds() - t0;
    if (!ok || !sampleHost()) return timing;
    if (t < best) best = t;
  }
  timing.ok = true;
  timing.gross = best;
  for (const Size& s : charged)
    for (size_t j = 0; j < sizes.size(); ++j)
      if (sizes[j] == s) timing.host += hostBest[j];
  return timing;
}

void Run(const Op& op, const std::string& key, const std::string& label) {
  std::string head = Field("op", key) + ", " + Field("label", label);
  std::string missing = op.prepare ? op.prepare() : std::string();
  if (!missing.empty()) {
    Line(head + ", " + Field("missing", missing));
    if (op.done) op.done();
    return;
  }
  int faults = host::Faults();
  std::string problem;
  Size expected = op.pictures.empty() ? Size{0, 0} : op.pictures.back();
  int created = CountPictures(op, expected, &problem);
  Timing timing;
  if (created >= 0) timing = Measure(op, created);
  if (op.done) op.done();
  if (created < 0 || !timing.ok) {
    Line(head + ", " + Field("error", std::string(created < 0 ? "the call fails" : "a timed call failed")));
    return;
  }
  std::string body = head + ", " + Field("ms", timing.gross - timing.host) + ", " + Field("gross_ms", timing.gross) +
                     ", " + Field("host_ms", timing.host) + ", " + Field("pictures", created) + ", " +
                     Field("runs", gRuns);
  if (created != static_cast<int>(op.pictures.size()))
    body += ", " + Field("declared_pictures", static_cast<int>(op.pictures.size()));
  if (!problem.empty()) body += ", " + Field("problem", problem);
  if (host::Faults() != faults) body += ", " + Field("host_fault", host::FaultLog().back());
  Line(body);
}

// ---- the operations ----
struct Pictures {
  REALpicture src = nullptr;    // kSide x kSide, random
  REALpicture src2 = nullptr;   // kSide x kSide, random, for blending
  REALpicture small = nullptr;  // kSmallSide x kSmallSide, random
};

// An operation that is a method of Picture returning a picture.
Op PictureMethod(const Pictures& p, std::string key, std::string label, const char* declaration,
                 std::vector<host::Arg> args, std::vector<Size> pictures, REALpicture self = nullptr) {
  REALpicture receiver = self ? self : p.src;
  Op op;
  op.key = std::move(key);
  op.label = std::move(label);
  op.prepare = [=] { return host::HasMethod(receiver, declaration) ? std::string() : std::string(declaration); };
  op.call = [=] { return Returned(host::Call(receiver, declaration, args)); };
  op.pictures = std::move(pictures);
  return op;
}

Op GlobalMethod(std::string key, std::string label, const char* declaration, std::vector<host::Arg> args,
                std::vector<Size> pictures) {
  Op op;
  op.key = std::move(key);
  op.label = std::move(label);
  op.prepare = [=] { return host::HasGlobal(declaration) ? std::string() : std::string(declaration); };
  op.call = [=] { return Returned(host::CallGlobal(declaration, args)); };
  op.pictures = std::move(pictures);
  return op;
}

// A filter class: make an instance, check and apply its settings, then time one method.
// `settings` returns the first missing declaration or property (empty when all are there).
struct Instance {
  REALobject object = nullptr;
  const host::ClassInfo* info = nullptr;
};

Op ClassRun(const Pictures& p, std::string key, std::string label, const char* className, const char* method,
            std::vector<host::Arg> args, std::function<std::string(Instance&)> settings, bool makesPicture = true) {
  auto instance = std::make_shared<Instance>();
  Op op;
  op.key = std::move(key);
  op.label = std::move(label);
  REALpicture src = p.src;
  std::string name = className;
  op.prepare = [=]() -> std::string {
    instance->info = host::FindClass(name.c_str());
    if (!instance->info) return "class " + name;
    if (!ClassMethod(instance->info, method)) return name + "." + method;
    if (makesPicture) {
      for (const char* property : {"SourcePicture", "DestinationPicture"})
        if (!ClassProperty(instance->info, property)) return name + "." + property;
    }
    instance->object = host::NewInstance(name.c_str());
    if (!instance->object) return "new " + name;
    if (makesPicture) host::Set(instance->object, "SourcePicture", host::Arg(src));
    return settings ? settings(*instance) : std::string();
  };
  op.call = [=] {
    Outcome o;
    o.ok = host::Call(instance->object, method, args).boolean();
    if (o.ok && makesPicture) o.result = host::Get(instance->object, "DestinationPicture").object();
    return o;
  };
  op.done = [=] {
    if (instance->object) host::Release(instance->object);
    instance->object = nullptr;
  };
  if (makesPicture) op.pictures = {{kSide, kSide}};
  return op;
}

// Settings helpers: each returns the missing name, or empty after setting the value.
std::string SetProperty(Instance& in, const char* property, const host::Arg& value) {
  if (!ClassProperty(in.info, property)) return in.info->name + "." + property;
  host::Set(in.object, property, value);
  return std::string();
}

std::string NeedAssignable(Instance& in, const char* declaration) {
  const host::Method* m = ClassMethod(in.info, declaration);
  return m && m->setter ? std::string() : in.info->name + "." + declaration;
}

std::vector<Op> Operations(const Pictures& p) {
  const Size full{kSide, kSide};
  const std::vector<Size> one{full};
  std::vector<Op> ops;

  // Geometry.
  ops.push_back(PictureMethod(p, "Rotate90YVK", "Rotate90YVK", "Rotate90YVK as picture", {}, one));
  ops.push_back(PictureMethod(p, "Rotate180YVK", "Rotate180YVK", "Rotate180YVK as picture", {}, one));
  ops.push_back(PictureMethod(p, "Rotate270YVK", "Rotate270YVK", "Rotate270YVK as picture", {}, one));
  ops.push_back(PictureMethod(p, "HMirrorYVK", "HMirrorYVK", "HMirrorYVK as picture", {}, one));
  ops.push_back(PictureMethod(p, "VMirrorYVK", "VMirrorYVK", "VMirrorYVK as picture", {}, one));
  ops.push_back(PictureMethod(p, "RotateYVK_30", "RotateYVK 30 degrees, white background",
                              "RotateYVK(angle as double,background as color) as picture",
                              {30.0, 0x00FFFFFF}, ShearSizes(kSide, kSide, 30.0)));
  ops.push_back(PictureMethod(p, "ScaleYVK_box", "ScaleYVK box 4096 -> 1024",
                              "ScaleYVK(width as integer, height as integer, AntiAlias as boolean) as picture",
                              {kSide / 4, kSide / 4, false}, {{kSide / 4, kSide / 4}}));
  ops.push_back(PictureMethod(p, "ScaleYVK_cubic", "ScaleYVK cubic 1000 -> 4096 (AntiAlias)",
                              "ScaleYVK(width as integer, height as integer, AntiAlias as boolean) as picture",
                              {kSide, kSide, true}, one, p.small));

  // Colour adjustments.
  ops.push_back(PictureMethod(p, "ChangeContrastYVK", "ChangeContrastYVK(0.25)",
                              "ChangeContrastYVK(x as double) as picture", {0.25}, one));
  ops.push_back(PictureMethod(p, "ChangeCustomYVK", "ChangeCustomYVK(1.25, -16)",
                              "ChangeCustomYVK(a as double, b as double) as picture", {1.25, -16.0}, one));
  ops.push_back(PictureMethod(p, "ChangeBrightnessLinearYVK", "ChangeBrightnessLinearYVK(40)",
                              "ChangeBrightnessLinearYVK(x as double) as picture", {40.0}, one));
  ops.push_back(PictureMethod(p, "ChangeBrightnessAbsoluteYVK", "ChangeBrightnessAbsoluteYVK(20)",
                              "ChangeBrightnessAbsoluteYVK(x as double) as picture", {20.0}, one));
  ops.push_back(PictureMethod(p, "AutoLevelYVK", "AutoLevelYVK", "AutoLevelYVK as picture", {}, one));
  ops.push_back(PictureMethod(p, "InvertYVK", "InvertYVK whole picture",
                              "InvertYVK(left as integer,top as integer,width as integer,height as integer) as picture",
                              {0, 0, kSide, kSide}, one));

  // Filter classes.
  ops.push_back(ClassRun(p, "PictureMatrixYVK", "PictureMatrixYVK Run, 5x5 ones, ScaleFactor 1/25",
                         "PictureMatrixYVK", "Run as boolean", {}, [](Instance& in) {
                           const char* cell = "Matrix(x as integer, y as integer) as integer";
                           std::string m = NeedAssignable(in, cell);
                           if (!m.empty()) return m;
                           for (int y = 0; y < 5; ++y)
                             for (int x = 0; x < 5; ++x) host::Assign(in.object, cell, {x, y}, host::Arg(1));
                           m = SetProperty(in, "Displacement", host::Arg(0));
                           return m.empty() ? SetProperty(in, "ScaleFactor", host::Arg(1.0 / 25)) : m;
                         }));
  // The convolution with nine taps, the same in both passes, on all three channels.
  auto convolution = [&](const char* key, const char* label, const std::vector<double>& taps) {
    return ClassRun(p, key, label, "PictureConvolutionYVK", "Run(channels as integer) as boolean", {7},
                    [taps](Instance& in) {
                      const char* hor = "Hor(index as integer) as double";
                      const char* ver = "Ver(index as integer) as double";
                      std::string m = NeedAssignable(in, hor);
                      if (m.empty()) m = NeedAssignable(in, ver);
                      if (m.empty()) m = SetProperty(in, "ValueCount", host::Arg(static_cast<int>(taps.size())));
                      if (!m.empty()) return m;
                      for (int k = 0; k < static_cast<int>(taps.size()); ++k) {
                        host::Assign(in.object, hor, {k}, host::Arg(taps[k]));
                        host::Assign(in.object, ver, {k}, host::Arg(taps[k]));
                      }
                      return std::string();
                    });
  };
  // Binomial taps are integers over 256 (an exact integer path); the box (every weight 1/9) and a
  // normalised Gaussian with sigma 1.5 have weights that are no integers over a power of two, so
  // those runs take the double sums.
  std::vector<double> binomial = {1, 8, 28, 56, 70, 56, 28, 8, 1}, box(9, 1.0 / 9), gauss(9);
  double total = 0;
  for (int k = 0; k < 9; ++k) total += gauss[k] = std::exp(-(k - 4) * (k - 4) / 4.5);
  for (int k = 0; k < 9; ++k) {
    binomial[k] /= 256.0;
    gauss[k] /= total;
  }
  ops.push_back(convolution("PictureConvolutionYVK", "PictureConvolutionYVK Run(7), N = 9 binomial taps", binomial));
  ops.push_back(convolution("PictureConvolutionYVK_box", "PictureConvolutionYVK Run(7), N = 9 box taps 1/9", box));
  ops.push_back(
      convolution("PictureConvolutionYVK_gauss", "PictureConvolutionYVK Run(7), N = 9 Gaussian double taps", gauss));
  ops.push_back(ClassRun(p, "PictureMatrix3DYVK", "PictureMatrix3DYVK Run, 3x3 colour mix",
                         "PictureMatrix3DYVK", "Run as boolean", {}, [](Instance& in) {
                           const char* cell = "Matrix(x as integer, y as integer) as double";
                           std::string m = NeedAssignable(in, cell);
                           if (!m.empty()) return m;
                           // weight of input channel x (red, green, blue) in output channel y
                           const double w[3][3] = {{0.80, 0.15, 0.10}, {0.10, 0.85, 0.05}, {0.05, 0.10, 0.90}};
                           for (int y = 0; y < 3; ++y)
                             for (int x = 0; x < 3; ++x) host::Assign(in.object, cell, {x, y}, host::Arg(w[y][x]));
                           return std::string();
                         }));
  ops.push_back(ClassRun(p, "PictureLut3DYVK", "PictureLut3DYVK Run, mixing table",
                         "PictureLut3DYVK", "Run as boolean", {}, [](Instance& in) {
                           const char* entry = "Table(r as integer, g as integer, b as integer, x as integer) as double";
                           std::string m = NeedAssignable(in, entry);
                           if (!m.empty()) return m;
                           // a mild colour mix with a lift, so every tetrahedron sees distinct corners
                           for (int r = 0; r < 16; ++r)
                             for (int g = 0; g < 16; ++g)
                               for (int b = 0; b < 16; ++b) {
                                 double v[3] = {17.0 * (0.85 * r + 0.1 * g + 0.05 * b) + 6,
                                                17.0 * (0.05 * r + 0.9 * g + 0.05 * b) - 3,
                                                17.0 * (0.1 * r + 0.05 * g + 0.85 * b) + 2};
                                 for (int x = 0; x < 3; ++x)
                                   host::Assign(in.object, entry, {r, g, b, x}, host::Arg(v[x]));
                               }
                           return std::string();
                         }));
  ops.push_back(ClassRun(p, "PictureSepiaYVK", "PictureSepiaYVK Run, offsets 40/20/-20",
                         "PictureSepiaYVK", "Run as boolean", {}, [](Instance& in) {
                           std::string m = SetProperty(in, "SepiaRed", host::Arg(40));
                           if (m.empty()) m = SetProperty(in, "SepiaGreen", host::Arg(20));
                           if (m.empty()) m = SetProperty(in, "SepiaBlue", host::Arg(-20));
                           return m;
                         }));

  // Blending and tinting.
  ops.push_back(GlobalMethod(
      "BlendPicturesYVK", "BlendPicturesYVK 0.7 / 0.3",
      "BlendPicturesYVK(source as picture, sourcepercent as double, dest as picture, destpercent as double) as picture",
      {host::Arg(p.src), 0.7, host::Arg(p.src2), 0.3}, one));
  ops.push_back(GlobalMethod("TintPictureYVK", "TintPictureYVK luma grey, warm tint",
                             "TintPictureYVK(source as picture, GreyBase as color, SepiaBase as color) as picture",
                             {host::Arg(p.src), 0x004C961D, 0x00FFE6B4}, one));

  // Measurements.
  ops.push_back(ClassRun(p, "PictureMinMaxYVK", "PictureMinMaxYVK FindAll", "PictureMinMaxYVK",
                         "FindAll(p as picture) as boolean", {host::Arg(p.src)}, nullptr, false));
  {
    Op op;
    const char* declaration =
        "CountColorsYVK(byref red as memoryblock, byref blue as memoryblock, byref green as memoryblock, "
        "byref count as integer)";
    REALpicture src = p.src;
    op.key = "CountColorsYVK";
    op.label = "CountColorsYVK";
    op.prepare = [=] { return host::HasMethod(src, declaration) ? std::string() : std::string(declaration); };
    op.call = [=] {
      REALmemoryBlock blocks[3] = {nullptr, nullptr, nullptr};
      int32_t count = 0;
      host::Call(src, declaration,
                 {host::Arg::ByRef(&blocks[0]), host::Arg::ByRef(&blocks[1]), host::Arg::ByRef(&blocks[2]),
                  host::Arg::ByRef(&count)});
      for (REALmemoryBlock b : blocks)
        if (b) host::Release(b);
      Outcome o;
      o.ok = count == kSide * kSide;
      return o;
    };
    ops.push_back(op);
  }
  return ops;
}

// The physical limit: a plain copy of the same 64 MiB.
void TimeCopy(const char* key) {
  size_t bytes = static_cast<size_t>(kSide) * kSide * 4;
  uint8_t* from = static_cast<uint8_t*>(malloc(bytes));
  uint8_t* to = static_cast<uint8_t*>(malloc(bytes));
  std::string head = Field("op", std::string(key)) + ", " + Field("label", std::string("memcpy of 64 MiB"));
  if (!from || !to) {
    Line(head + ", " + Field("error", std::string("out of memory")));
  } else {
    memset(from, 0x5A, bytes);
    memset(to, 0, bytes);
    double ms = BestOf(gRuns, [&] {
      memcpy(to, from, bytes);
      return true;
    });
    Line(head + ", " + Field("ms", ms) + ", " + Field("gross_ms", ms) + ", " + Field("host_ms", 0.0) + ", " +
         Field("pictures", 0) + ", " + Field("runs", gRuns));
  }
  free(from);
  free(to);
}

const char* const kFreshSuffix = "_fresh";

// Whether --only asks for the row `key`; a key without the fresh suffix stands for both rows.
bool Wanted(const std::vector<std::string>& only, const std::string& key) {
  if (only.empty()) return true;
  for (const std::string& k : only)
    if (k == key || k + kFreshSuffix == key) return true;
  return false;
}

std::vector<std::string> SplitCommas(const char* text) {
  std::vector<std::string> parts;
  std::string part;
  for (const char* c = text;; ++c) {
    if (*c == ',' || *c == 0) {
      if (!part.empty()) parts.push_back(part);
      part.clear();
      if (*c == 0) break;
    } else {
      part += *c;
    }
  }
  return parts;
}

int Usage() {
  fprintf(stderr, "usage: picture_bench [--runs N] [--json FILE] [--only key,key,...] [--list] [--fresh | --reused]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const char* jsonPath = nullptr;
  std::vector<std::string> only;
  bool list = false;
  bool reused = true, fresh = true;  // the two memory modes timed
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--runs" && i + 1 < argc) {
      gRuns = atoi(argv[++i]);
      if (gRuns < 1) return Usage();
    } else if (a == "--json" && i + 1 < argc) {
      jsonPath = argv[++i];
    } else if (a == "--only" && i + 1 < argc) {
      only = SplitCommas(argv[++i]);
    } else if (a == "--list") {
      list = true;
    } else if (a == "--fresh") {
      reused = false;
    } else if (a == "--reused") {
      fresh = false;
    } else {
      return Usage();
    }
  }
  if (!reused && !fresh) return Usage();
  if (jsonPath && !(gOut = fopen(jsonPath, "w"))) {
    fprintf(stderr, "picture_bench: cannot write %s\n", jsonPath);
    return 1;
  }
  if (!host::Load(kPlugin)) {
    fprintf(stderr, "picture_bench: cannot load %s\n", kPlugin);
    return 1;
  }
  std::mt19937 random(20240611);
  Pictures p;
  p.src = RandomPicture(kSide, kSide, random);
  p.src2 = RandomPicture(kSide, kSide, random);
  p.small = RandomPicture(kSmallSide, kSmallSide, random);
  if (!p.src || !p.src2 || !p.small) {
    fprintf(stderr, "picture_bench: cannot make the pictures\n");
    return 1;
  }
  std::vector<Op> ops = Operations(p);
  if (list) {
    printf("newPicture\ncopy\n");
    for (const Op& op : ops) printf("%s\n", op.key.c_str());
    for (const Op& op : ops) printf("%s%s\n", op.key.c_str(), kFreshSuffix);
    return 0;
  }

  // The host's own newPicture of the benchmark size, in a row of its own.
  if (Wanted(only, "newPicture")) {
    double ms = -1;
    if (HostSample({kSide, kSide}) >= 0) {  // warm-up
      ms = 1e300;
      for (int i = 0; i < 2 * gRuns; ++i) {
        double t = HostSample({kSide, kSide});
        if (t < 0) {
          ms = -1;
          break;
        }
        if (t < ms) ms = t;
      }
    }
    std::string head = Field("op", std::string("newPicture")) + ", " +
                       Field("label", std::string("stand-in host newPicture 4096x4096 + Release"));
    if (ms < 0)
      Line(head + ", " + Field("error", std::string("newPicture fails")));
    else
      Line(head + ", " + Field("ms", ms) + ", " + Field("gross_ms", ms) + ", " + Field("host_ms", 0.0) + ", " +
           Field("pictures", 1) + ", " + Field("runs", 2 * gRuns));
  }
  if (Wanted(only, "copy")) TimeCopy("copy");
  // Reused memory: the host hands released pixel memory to the next picture of its size, so the time
  // taken out per picture is the fill and the bookkeeping, not the system's page faults on fresh
  // memory, which vary between runs by more than some operations take. Outputs preallocated once are
  // also what the peers are timed with.
  if (reused) {
    host::KeepPictureMemory(true);
    for (const Op& op : ops)
      if (Wanted(only, op.key)) Run(op, op.key, op.label);
    host::KeepPictureMemory(false);
  }
  // Fresh memory for every created picture, as a program on a real host sees it.
  if (fresh)
    for (const Op& op : ops)
      if (Wanted(only, op.key + kFreshSuffix)) Run(op, op.key + kFreshSuffix, op.label + " (fresh)");

  host::Release(p.src);
  host::Release(p.src2);
  host::Release(p.small);
  host::KeepPictureMemory(false);
  if (gOut != stdout) fclose(gOut);
  return 0;
}
