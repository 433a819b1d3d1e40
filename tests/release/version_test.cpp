// Every deliverable's version resource, read back through the system's version functions, against
// the file VERSION (handed in by the build as YVK_VERSION...) and the DLL's own file name.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

struct Deliverable {
  const char* name;         // file name without ".dll"
  const char* description;  // the FileDescription its build gives it
};

// Every deliverable the build makes, from the DESCRIPTION of each add_plugin().
const Deliverable kDeliverables[] = {
#include "plugin_rows.inc"
};

const std::string kDistDir = DIST_DIR;

// A DLL's version block, read as a program of the host's era would; empty where it has none.
class VersionBlock {
 public:
  explicit VersionBlock(const std::string& path) {
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
    if (size == 0) return;
    data_.resize(size);
    if (!GetFileVersionInfoA(path.c_str(), 0, size, data_.data())) data_.clear();
  }

  bool Empty() const { return data_.empty(); }

  const VS_FIXEDFILEINFO* Fixed() {
    void* value = nullptr;
    UINT length = 0;
    if (Empty() || !VerQueryValueA(data_.data(), "\\", &value, &length) || length < sizeof(VS_FIXEDFILEINFO))
      return nullptr;
    return static_cast<const VS_FIXEDFILEINFO*>(value);
  }

  // The first language and code page of the translation table, as (language << 16) | code page.
  DWORD Translation() {
    void* value = nullptr;
    UINT length = 0;
    if (Empty() || !VerQueryValueA(data_.data(), "\\VarFileInfo\\Translation", &value, &length) || length < 4)
      return 0;
    const WORD* pair = static_cast<const WORD*>(value);
    return (DWORD(pair[0]) << 16) | pair[1];
  }

  // A string of the table the translation names; "<missing>" where there is none.
  std::string String(const char* name) {
    char key[96];
    std::snprintf(key, sizeof key, "\\StringFileInfo\\%08lX\\%s", static_cast<unsigned long>(Translation()), name);
    void* value = nullptr;
    UINT length = 0;
    if (Empty() || !VerQueryValueA(data_.data(), key, &value, &length) || value == nullptr) return "<missing>";
    return static_cast<const char*>(value);
  }

 private:
  std::vector<char> data_;
};

TEST(VersionResource, EveryDeliverableCarriesTheVersionAndItsName) {
  const DWORD high = (DWORD(YVK_VERSION_MAJOR) << 16) | YVK_VERSION_MINOR;
  const DWORD low = DWORD(YVK_VERSION_PATCH) << 16;
  for (const Deliverable& d : kDeliverables) {
    const std::string file = std::string(d.name) + ".dll";
    SCOPED_TRACE(file);
    VersionBlock block(kDistDir + "/" + file);
    ASSERT_FALSE(block.Empty()) << "no version resource, error " << GetLastError();

    const VS_FIXEDFILEINFO* fixed = block.Fixed();
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileVersionMS, high);
    EXPECT_EQ(fixed->dwFileVersionLS, low);
    EXPECT_EQ(fixed->dwProductVersionMS, high);
    EXPECT_EQ(fixed->dwProductVersionLS, low);
    EXPECT_EQ(fixed->dwFileType, DWORD(VFT_DLL));
    EXPECT_EQ(fixed->dwFileOS, DWORD(VOS_NT_WINDOWS32));
    EXPECT_EQ(fixed->dwFileFlags & fixed->dwFileFlagsMask, 0u);

    EXPECT_EQ(block.Translation(), 0x040904B0u);  // U.S. English, Unicode
    EXPECT_EQ(block.String("FileVersion"), YVK_VERSION);
    EXPECT_EQ(block.String("ProductVersion"), YVK_VERSION);
    EXPECT_EQ(block.String("ProductName"), YVK_PRODUCT_NAME);
    EXPECT_EQ(block.String("LegalCopyright"), YVK_COPYRIGHT);
    EXPECT_EQ(block.String("OriginalFilename"), file);
    EXPECT_EQ(block.String("InternalName"), d.name);
    // Names the plug-in first, then what it adds.
    const std::string description = block.String("FileDescription");
    EXPECT_EQ(description, d.description);
    EXPECT_EQ(description.rfind(std::string(d.name) + ": ", 0), 0u) << description;
    EXPECT_GT(description.size(), std::strlen(d.name) + 2) << description;
  }
}

// A DLL in the folder users copy that the build does not make would go out without a checked version.
TEST(VersionResource, DistHoldsExactlyTheDeliverables) {
  std::set<std::string> expected;
  for (const Deliverable& d : kDeliverables) expected.insert(std::string(d.name) + ".dll");
  std::set<std::string> found;
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA((kDistDir + "/*.dll").c_str(), &entry);
  ASSERT_NE(search, INVALID_HANDLE_VALUE) << "no DLL in " << kDistDir;
  do {
    found.insert(entry.cFileName);
  } while (FindNextFileA(search, &entry));
  FindClose(search);
  for (const std::string& name : found)
    EXPECT_TRUE(expected.count(name)) << kDistDir << " holds " << name << ", which the build does not make";
  for (const std::string& name : expected) EXPECT_TRUE(found.count(name)) << kDistDir << " lacks " << name;
}

}  // namespace
