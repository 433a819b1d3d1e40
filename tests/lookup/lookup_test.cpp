// The lookup plug-in under Wine: real lookups of localhost, of the loopback address and of a name of
// the machine's hosts file, and nothing else, so no query leaves the machine. Answers Wine cannot give
// (two addresses, aliases, names that do not resolve) come from a substitute for the plug-in's
// gethostbyname and gethostbyaddr.
#include <winsock2.h>
#include <windows.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "support/import_patch.h"
#include "support/plugin_test.h"
#include "support/registration_log.h"

namespace {

// Sends lookups through the plug-in's two global functions and examines the DNSLookupYVK object
// that comes back. The first tests use the real resolver. The later ones create a Substituting,
// which redirects the plug-in's imports, and then call SetAnswer to fill the shared gSubstitute
// that the replacement functions return. From there the tests follow the object's life: copying
// the answer, reading entries by index, assigning counts and strings, closing, and running out of
// memory or host services. The last test compares the registration with the reference rows.
const char* const kLookupPlugin = "YVKLookupPlugin.dll";

// The host starts Windows Sockets for its plug-ins; here the fixture does.
class LookupTest : public PluginTestOf<&kLookupPlugin> {
 protected:
  void SetUp() override {
    // Started before the base class sets up, so Windows Sockets is ready by the time the plug-in
    // is in use.
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    PluginTestOf<&kLookupPlugin>::SetUp();
  }
  void TearDown() override {
    // The reverse order of SetUp: the base class finishes first, and Windows Sockets is given up
    // last.
    PluginTestOf<&kLookupPlugin>::TearDown();
    WSACleanup();
  }
};

const char kByName[] = "LookupHostbyNameYVK(HostName as string) as DNSLookupYVK";
const char kByAddress[] = "LookupHostbyAddressYVK(HostAddress as string) as DNSLookupYVK";
const char kAddresses[] = "Addresses(index as integer) as string";
const char kAliases[] = "Aliases(index as integer) as string";
// The length is given because the bytes contain zeros; without it the string would end after 0x7F.
const std::string kLoopback("\x7F\x00\x00\x01", 4);

REALobject ByName(const std::string& name) {
  // Keeps the test's own reference to the argument for the length of the call.
  HeldString text(host::NewString(name));
  return host::CallGlobal(kByName, {text.string}).object();
}

REALobject ByAddress(const std::string& bytes) {
  // An address goes in as four raw bytes in network order, not as dotted text, and with the
  // encoding value that the plug-in gives its own address strings.
  HeldString raw(host::NewString(bytes, 0xFFFF));
  return host::CallGlobal(kByAddress, {raw.string}).object();
}

// An entry of Addresses or Aliases: its bytes and encoding, or "nil"; the caller's reference is released.
std::string EntryOf(REALobject lookup, const char* method, int index, uint32_t* encoding = nullptr) {
  REALstring s = host::Call(lookup, method, {index}).string();
  // Covers both an index outside the list and an entry that is nil. The encoding is left untouched
  // then, so callers set it beforehand.
  if (!s) return "nil";
  std::string bytes = host::Bytes(s);
  if (encoding) *encoding = host::Encoding(s);
  host::Release(s);
  return bytes;
}

std::string StringProperty(REALobject lookup, const char* name) {
  // Unlike a method's result in EntryOf, the string read from a property is not released here.
  REALstring s = host::Get(lookup, name).string();
  return s ? host::Bytes(s) : "nil";
}

int Integer(REALobject lookup, const char* name) { return host::Get(lookup, name).integer(); }

// ---- real lookups ----

TEST_F(LookupTest, LocalhostByName) {
  Held lookup(ByName("localhost"));
  ASSERT_NE(lookup.get(), nullptr);
  EXPECT_EQ(StringProperty(lookup, "Name"), "localhost");
  EXPECT_EQ(host::Encoding(host::Get(lookup, "Name").string()), 0x8000100u);
  EXPECT_EQ(Integer(lookup, "AddressType"), AF_INET);
  // An assertion, since entry 0 is read next. More than one address is accepted, because the
  // machine decides how many there are.
  ASSERT_GE(Integer(lookup, "AddressesCount"), 1);
  uint32_t encoding = 0;
  EXPECT_EQ(EntryOf(lookup, kAddresses, 0, &encoding), kLoopback);
  EXPECT_EQ(encoding, 0xFFFFu);
  // Address is the first entry itself, with a reference of its own.
  REALstring first = host::Call(lookup, kAddresses, {0}).string();
  // Compares the string references, not the bytes: a second string with equal content would fail.
  EXPECT_EQ(host::Get(lookup, "Address").string(), first);
  host::Release(first);
}

TEST_F(LookupTest, LoopbackAddressBackToItsName) {
  Held lookup(ByAddress(kLoopback));
  ASSERT_NE(lookup.get(), nullptr);
  EXPECT_EQ(StringProperty(lookup, "Name"), "localhost");
  EXPECT_EQ(Integer(lookup, "AddressType"), AF_INET);
  EXPECT_EQ(StringProperty(lookup, "Address"), kLoopback);
}

// Wine resolves through the system's own resolver, which reads the machine's hosts file.
TEST_F(LookupTest, NameOfTheHostsFile) {
  // Wine maps drive Z: to the root of the Unix file system. On a machine without that mapping the
  // test is skipped.
  FILE* hosts = fopen("Z:\\etc\\hosts", "r");
  if (!hosts) GTEST_SKIP() << "no hosts file";
  std::string name;
  unsigned a = 0, b = 0, c = 0, d = 0;
  char line[512];
  // Stops at the first usable line; the file may hold many.
  while (name.empty() && fgets(line, sizeof line, hosts)) {
    char first[64] = "";
    unsigned p[4];
    // All five items must be read, which drops comment lines, blank lines and IPv6 entries. The
    // test for '#' drops an address followed by a comment in place of a name. The width 63 leaves
    // room in first for the closing zero.
    if (sscanf(line, "%u.%u.%u.%u %63s", &p[0], &p[1], &p[2], &p[3], first) == 5 && first[0] != '#' &&
        strcmp(first, "localhost") != 0) {
      name = first;
      a = p[0], b = p[1], c = p[2], d = p[3];
    }
  }
  fclose(hosts);
  if (name.empty()) GTEST_SKIP() << "no IPv4 name beside localhost in the hosts file";
  Held lookup(ByName(name));
  ASSERT_NE(lookup.get(), nullptr) << name;
  EXPECT_EQ(StringProperty(lookup, "Name"), name);
  const char expected[4] = {static_cast<char>(a), static_cast<char>(b), static_cast<char>(c), static_cast<char>(d)};
  EXPECT_EQ(StringProperty(lookup, "Address"), std::string(expected, 4)) << name;
}

TEST_F(LookupTest, NilAndTooShortArgumentsGiveNil) {
  EXPECT_EQ(host::CallGlobal(kByName, {nullptr}).object(), nullptr);
  EXPECT_EQ(host::CallGlobal(kByAddress, {nullptr}).object(), nullptr);
  // Zero, one and three bytes: an IPv4 address needs four, and a shorter string must be turned
  // down, not read past its end.
  for (const std::string& bytes : {std::string(), std::string("\x7F"), std::string("\x7F\x00\x00", 3)})
    EXPECT_EQ(ByAddress(bytes), nullptr) << bytes.size() << " bytes";
  // The lookup would stop at the zero byte and answer for another name.
  EXPECT_EQ(ByName(std::string("localhost\0.example", 18)), nullptr);
}

// Without Windows Sockets started the lookup fails; the plug-in does not start it. (Wine checks this
// for name lookups only.)
TEST_F(LookupTest, NilWhenWindowsSocketsIsNotStarted) {
  // Undoes the start made in SetUp. Windows Sockets counts starts and cleanups, so one cleanup is
  // enough.
  WSACleanup();
  EXPECT_EQ(ByName("localhost"), nullptr);
  WSADATA data;
  // Starts it again so that the cleanup in TearDown has its counterpart.
  WSAStartup(MAKEWORD(2, 2), &data);
}

// ---- answers from a substitute ----

struct Substitute {
  // The lists in this hostent are set at the time of the call, in Answer; SetAnswer fills in the
  // rest.
  hostent answer = {};
  std::vector<char*> aliases, addresses;
  bool none = false;  // answer null, as for a name that does not resolve
  // One entry per call with what the plug-in passed, so tests can check the arguments as well as
  // the result.
  std::vector<std::string> asked;
  int calls = 0;
};
// Global because the replacements are plain functions with the signatures of Windows Sockets and
// have no parameter for a test's own state.
Substitute gSubstitute;

hostent* Answer() {
  // Counted before the check for none, so that unanswered lookups count too.
  ++gSubstitute.calls;
  if (gSubstitute.none) return nullptr;
  // Taken anew on each call, since assigning or growing the vectors can move their storage.
  gSubstitute.answer.h_aliases = gSubstitute.aliases.data();
  gSubstitute.answer.h_addr_list = gSubstitute.addresses.data();
  return &gSubstitute.answer;
}
// The calling convention has to be that of the function replaced, or the plug-in's call would
// upset the stack in a 32-bit process.
hostent* WINAPI SubstituteByName(const char* name) {
  gSubstitute.asked.push_back(name);
  return Answer();
}
hostent* WINAPI SubstituteByAddress(const char* address, int length, int family) {
  // Built with the length, since an address may contain zero bytes.
  gSubstitute.asked.push_back(std::string(address, length) + " family " + std::to_string(family));
  return Answer();
}

// Replaces the plug-in's lookups for the length of a scope.
class Substituting {
 public:
  Substituting() {
    // Clears the answer and the records of an earlier test. SetAnswer must therefore come after
    // the Substituting is created.
    gSubstitute = Substitute();
    void* byName = patches_.Add("WS2_32.dll", "gethostbyname", &SubstituteByName);
    void* byAddress = patches_.Add("WS2_32.dll", "gethostbyaddr", &SubstituteByAddress);
    // Not an ASSERT, which returns from the function and cannot be used in a constructor.
    EXPECT_TRUE(byName && byAddress);
  }
  Substituting(const Substituting&) = delete;
  Substituting& operator=(const Substituting&) = delete;

 private:
  ImportPatches patches_;
};

// An answer of the given name, aliases and addresses of the given family and length.
void SetAnswer(char* name, std::vector<char*> aliases, std::vector<char*> addresses, short family, short length) {
  // The pointers are stored as they are, so the text and the addresses must outlive the lookup;
  // the tests pass global arrays.
  gSubstitute.answer.h_name = name;
  gSubstitute.answer.h_addrtype = family;
  gSubstitute.answer.h_length = length;
  gSubstitute.aliases = aliases;
  // A hostent has no counts: each list ends with a null pointer, and an empty list is that null
  // alone.
  gSubstitute.aliases.push_back(nullptr);
  gSubstitute.addresses = addresses;
  gSubstitute.addresses.push_back(nullptr);
}

// Arrays rather than literals, because hostent takes plain char pointers and one test writes into
// them.
char gName[] = "twin.example", gAlias1[] = "first", gEmpty[] = "", gAlias3[] = "third";
char gAddress1[] = "\x0A\x00\x00\x01", gAddress2[] = "\x0A\x00\x00\x02";
char gWide[] = "\x20\x01\x0d\xb8\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x01";

TEST_F(LookupTest, CopiesEveryAliasAndAddressOfTheAnswer) {
  Substituting substitute;
  SetAnswer(gName, {gAlias1, gEmpty, gAlias3}, {gAddress1, gAddress2}, AF_INET, 4);
  Held lookup(ByName("twin.example"));
  ASSERT_NE(lookup.get(), nullptr);
  // The name reaches gethostbyname unchanged, and exactly one lookup is made.
  EXPECT_EQ(gSubstitute.asked, std::vector<std::string>{"twin.example"});
  EXPECT_EQ(StringProperty(lookup, "Name"), "twin.example");
  EXPECT_EQ(Integer(lookup, "AliasCount"), 3);
  uint32_t encoding = 0;
  EXPECT_EQ(EntryOf(lookup, kAliases, 0, &encoding), "first");
  EXPECT_EQ(encoding, 0x8000100u);
  // The empty alias still takes its place: it counts towards the 3, and "third" keeps index 2.
  EXPECT_EQ(EntryOf(lookup, kAliases, 1), "nil") << "an empty alias";
  EXPECT_EQ(EntryOf(lookup, kAliases, 2), "third");
  EXPECT_EQ(Integer(lookup, "AddressesCount"), 2);
  EXPECT_EQ(EntryOf(lookup, kAddresses, 0), std::string(gAddress1, 4));
  EXPECT_EQ(EntryOf(lookup, kAddresses, 1), std::string(gAddress2, 4));
  EXPECT_EQ(StringProperty(lookup, "Address"), std::string(gAddress1, 4));
  // The answer is a copy: the storage of Windows Sockets is reused by the next lookup.
  gAlias1[0] = 'F';
  gAddress1[3] = 9;
  EXPECT_EQ(EntryOf(lookup, kAliases, 0), "first");
  EXPECT_EQ(StringProperty(lookup, "Address"), std::string("\x0A\x00\x00\x01", 4));
  // Puts the shared arrays back for the tests that follow.
  gAlias1[0] = 'f';
  gAddress1[3] = 1;
}

TEST_F(LookupTest, AddressesTakeTheAnswersLengthAndFamily) {
  Substituting substitute;
  // Family and length come back as given, 23 and 16 bytes, so neither may be fixed at AF_INET and
  // 4. The lookup has an address but no alias and an empty name.
  SetAnswer(gEmpty, {}, {gWide}, 23, 16);
  Held lookup(ByName("wide.example"));
  ASSERT_NE(lookup.get(), nullptr);
  EXPECT_EQ(host::Get(lookup, "Name").string(), nullptr) << "an empty name is nil";
  EXPECT_EQ(Integer(lookup, "AddressType"), 23);
  EXPECT_EQ(StringProperty(lookup, "Address"), std::string(gWide, 16));
  EXPECT_EQ(Integer(lookup, "AliasCount"), 0);
  EXPECT_EQ(EntryOf(lookup, kAliases, 0), "nil");
}

TEST_F(LookupTest, NoAnswerGivesNil) {
  Substituting substitute;
  gSubstitute.none = true;
  EXPECT_EQ(ByName("does-not-resolve.invalid"), nullptr);
  EXPECT_EQ(ByAddress(kLoopback), nullptr);
  // Both lookups got as far as the substitute, so the nil results come from its null answer and
  // not from an argument turned down earlier.
  EXPECT_EQ(gSubstitute.calls, 2);
}

TEST_F(LookupTest, AddressIsTakenByteForByte) {
  Substituting substitute;
  gSubstitute.none = true;
  ByAddress(kLoopback + "tail");
  ByAddress("127.0.0.1");
  std::vector<std::string> expected = {kLoopback + " family 2", "127. family 2"};
  EXPECT_EQ(gSubstitute.asked, expected);
}

TEST_F(LookupTest, IndexesOutsideTheListsGiveNil) {
  Substituting substitute;
  SetAnswer(gName, {gAlias1}, {gAddress1, gAddress2}, AF_INET, 4);
  Held lookup(ByName("twin.example"));
  ASSERT_NE(lookup.get(), nullptr);
  // With two addresses, index 2 is the first one past the end. The extreme values would overflow
  // if an index were scaled to a byte offset before being checked.
  for (int index : {-1, 2, 3, INT_MAX, INT_MIN}) EXPECT_EQ(EntryOf(lookup, kAddresses, index), "nil") << index;
  for (int index : {-1, 1, INT_MAX, INT_MIN}) EXPECT_EQ(EntryOf(lookup, kAliases, index), "nil") << index;
}

// Assigned counts bound the lists from below but never let a read or a release go past them.
TEST_F(LookupTest, AssignedCountsNeverReachBeyondTheLists) {
  Substituting substitute;
  SetAnswer(gName, {gAlias1}, {gAddress1, gAddress2}, AF_INET, 4);
  Held lookup(ByName("twin.example"));
  ASSERT_NE(lookup.get(), nullptr);
  // The counts are ordinary properties that a program can write, while the lists still hold one
  // alias and two addresses.
  host::Set(lookup, "AliasCount", 1000);
  host::Set(lookup, "AddressesCount", 1000);
  EXPECT_EQ(EntryOf(lookup, kAliases, 1), "nil");
  EXPECT_EQ(EntryOf(lookup, kAddresses, 2), "nil");
  EXPECT_EQ(EntryOf(lookup, kAddresses, 999), "nil");
  EXPECT_EQ(EntryOf(lookup, kAddresses, 1), std::string(gAddress2, 4));
  // A lower count hides the entries behind it, although the second address is still in the list.
  host::Set(lookup, "AddressesCount", 1);
  EXPECT_EQ(EntryOf(lookup, kAddresses, 1), "nil");
  EXPECT_EQ(EntryOf(lookup, kAddresses, 0), std::string(gAddress1, 4));
  // A negative count hides everything, and must not pass for a huge unsigned one.
  host::Set(lookup, "AliasCount", -5);
  EXPECT_EQ(EntryOf(lookup, kAliases, 0), "nil");
  // Close releases the true lists whatever the counts say (the fixture sees any over-release).
  host::Call(lookup, "Close");
}

TEST_F(LookupTest, CloseReleasesTheAnswerOnce) {
  Substituting substitute;
  SetAnswer(gName, {gAlias1, gAlias3}, {gAddress1, gAddress2}, AF_INET, 4);
  Held lookup(ByName("twin.example"));
  ASSERT_NE(lookup.get(), nullptr);
  // A program's own reference to an entry outlives Close.
  REALstring kept = host::Call(lookup, kAddresses, {1}).string();
  // The second round repeats every check: closing again must find nothing left to release.
  for (int round = 0; round < 2; ++round) {
    host::Call(lookup, "Close");
    EXPECT_EQ(host::Get(lookup, "Name").string(), nullptr);
    EXPECT_EQ(host::Get(lookup, "Address").string(), nullptr);
    EXPECT_EQ(Integer(lookup, "AliasCount"), 0);
    EXPECT_EQ(Integer(lookup, "AddressesCount"), 0);
    EXPECT_EQ(Integer(lookup, "AddressType"), AF_INET) << "the family stays";
    EXPECT_EQ(EntryOf(lookup, kAliases, 0), "nil");
    EXPECT_EQ(EntryOf(lookup, kAddresses, 0), "nil");
  }
  // Close gives up the object's reference, and the one returned by the method keeps the string
  // alive.
  EXPECT_EQ(host::Bytes(kept), std::string(gAddress2, 4));
  host::Release(kept);
}

// Assigned Name and Address belong to the instance like the answer's own.
TEST_F(LookupTest, AssignedStringsAreReleasedByClose) {
  Substituting substitute;
  SetAnswer(gName, {}, {gAddress1}, AF_INET, 4);
  Held lookup(ByName("twin.example"));
  ASSERT_NE(lookup.get(), nullptr);
  HeldString name(host::NewString("renamed")), address(host::NewString("\x01\x02\x03\x04", 0xFFFF));
  host::Set(lookup, "Name", name.string);
  host::Set(lookup, "Address", address.string);
  EXPECT_EQ(StringProperty(lookup, "Name"), "renamed");
  // Assigning Address replaces that property alone; entry 0 of the list keeps the address from the
  // answer.
  EXPECT_EQ(EntryOf(lookup, kAddresses, 0), std::string(gAddress1, 4));
  host::Call(lookup, "Close");
  // One reference is left, the test's own: the one the instance took on assignment is gone after
  // Close.
  EXPECT_EQ(host::RefCount(name.string), 1);
  EXPECT_EQ(host::RefCount(address.string), 1);
}

// GlobalAlloc of the plug-in failing on its n-th call.
int gAllocations = 0, gFailingAllocation = 0;
void* gGlobalAlloc = nullptr;
HGLOBAL WINAPI FailingGlobalAlloc(UINT flags, SIZE_T bytes) {
  // Exactly one call fails. Calls before and after it go on to the real function, so the plug-in
  // can finish the rest of its work.
  if (++gAllocations == gFailingAllocation) return nullptr;
  return reinterpret_cast<decltype(&GlobalAlloc)>(gGlobalAlloc)(flags, bytes);
}

TEST_F(LookupTest, NoMemoryForAList) {
  struct Case {
    int failingAllocation;  // 1: the alias list, 2: the address list
    int aliases, addresses;
  } cases[] = {{1, 0, 2}, {2, 1, 0}};
  // The numbers depend on the alias list being allocated before the address list. If one fails,
  // its count is 0 and the other list must still be complete.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failingAllocation);
    Substituting substitute;
    SetAnswer(gName, {gAlias1}, {gAddress1, gAddress2}, AF_INET, 4);
    // Reset for each case before the patch goes in, so that the plug-in's first allocation is
    // number 1.
    gAllocations = 0;
    gFailingAllocation = c.failingAllocation;
    // Returns the function that was there before, which the replacement calls and which is put
    // back below.
    gGlobalAlloc = host::PatchImport(host::Module(), "KERNEL32.dll", "GlobalAlloc",
                                     reinterpret_cast<void*>(&FailingGlobalAlloc));
    ASSERT_NE(gGlobalAlloc, nullptr);
    Held lookup(ByName("twin.example"));
    // Restored before anything is asserted, so that a failing check cannot leave the patch in
    // place.
    host::PatchImport(host::Module(), "KERNEL32.dll", "GlobalAlloc", gGlobalAlloc);
    ASSERT_NE(lookup.get(), nullptr);
    EXPECT_EQ(StringProperty(lookup, "Name"), "twin.example");
    EXPECT_EQ(Integer(lookup, "AliasCount"), c.aliases);
    EXPECT_EQ(Integer(lookup, "AddressesCount"), c.addresses);
    EXPECT_EQ(EntryOf(lookup, kAliases, 0), c.aliases ? "first" : "nil");
    EXPECT_EQ(StringProperty(lookup, "Address"), c.addresses ? std::string(gAddress1, 4) : "nil");
  }
}

// Without an instance there is no answer; strings the host cannot make are nil entries. Nothing leaks.
TEST(LookupServices, HostFailsToMakeTheCopy) {
  // Loads the plug-in once per missing service with its own configuration, so it does without the
  // fixture. The substitute answers the lookups, so Windows Sockets is not started here either.
  for (const char* service : {"PluginNewInstance", "REALBuildString"}) {
    SCOPED_TRACE(service);
    host::Config config;
    config.hiddenServices = {service};
    ASSERT_TRUE(host::Load(kLookupPlugin, config));
    host::Counts before = host::LiveCounts();
    int faults = host::Faults();
    {
      // Lives in an inner scope, so that the lookup object and the patches are gone before the
      // live counts are compared and the plug-in is unloaded.
      Substituting substitute;
      SetAnswer(gName, {gAlias1}, {gAddress1, gAddress2}, AF_INET, 4);
      Held lookup(ByName("twin.example"));
      if (!strcmp(service, "PluginNewInstance")) {
        EXPECT_EQ(lookup.get(), nullptr);
      } else {
        ASSERT_NE(lookup.get(), nullptr);
        EXPECT_EQ(host::Get(lookup, "Name").string(), nullptr);
        EXPECT_EQ(host::Get(lookup, "Address").string(), nullptr);
        // The counts follow the answer even though none of its strings could be made; the entries
        // are there but nil.
        EXPECT_EQ(Integer(lookup, "AliasCount"), 1);
        EXPECT_EQ(Integer(lookup, "AddressesCount"), 2);
        EXPECT_EQ(EntryOf(lookup, kAliases, 0), "nil");
        EXPECT_EQ(EntryOf(lookup, kAddresses, 1), "nil");
      }
    }
    // Compared as text, so a failure shows which count differs.
    EXPECT_EQ(host::LiveCounts().ToString(), before.ToString());
    EXPECT_EQ(host::Faults(), faults);
    host::Unload();
  }
}

// ---- instances made by the program ----

TEST_F(LookupTest, NewInstanceIsEmpty) {
  Held lookup(host::NewInstance("DNSLookupYVK"));
  ASSERT_NE(lookup.get(), nullptr);
  for (const char* p : {"Name", "AliasCount", "AddressType", "Address", "AddressesCount"})
    EXPECT_EQ(host::Get(lookup, p).word(), 0u) << p;
  // An instance made by the program has a count but no list; reading an entry and closing must
  // both cope with that.
  host::Set(lookup, "AddressesCount", 3);
  EXPECT_EQ(EntryOf(lookup, kAddresses, 0), "nil");
  EXPECT_EQ(EntryOf(lookup, kAliases, 0), "nil");
  host::Call(lookup, "Close");
}

// ---- registration ----

TEST(LookupRegistration, OrderAndRecords) {
  ASSERT_TRUE(host::Load(kLookupPlugin));
  std::vector<std::string> expected = {
      "RegisterPluginVersion 9",
      "PluginRegisterClass DNSLookupYVK",
      std::string("PluginRegisterMethod ") + kByName,
      std::string("PluginRegisterMethod ") + kByAddress,
  };
  EXPECT_EQ(RegistrationCalls(), expected);
  const host::ClassInfo* c = host::FindClass("DNSLookupYVK");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->record->flags, 0u);
  EXPECT_EQ(c->constructor, nullptr);
  EXPECT_NE(c->destructor, nullptr);
  // Covers the two factories; the class record's own flags are checked above.
  for (const host::Method& m : host::GlobalMethods()) EXPECT_EQ(m.flags, 0u) << m.declaration;
  // Seven fields in the class's layout; the true list lengths may follow them.
  EXPECT_GE(c->dataSize, 28u);
  std::vector<std::string> properties;
  for (const PropertyEntry& p : c->properties) {
    // The offset is part of the string, so a field that moves fails here even if names and order
    // stay the same.
    properties.push_back(std::string(p.name) + " " + p.type + " at " + std::to_string(p.param));
    EXPECT_EQ(p.getter, StandardAccessor) << p.name;
    EXPECT_EQ(p.setter, StandardAccessor) << p.name;
    EXPECT_EQ(p.flags, 0u) << p.name;
  }
  // The offsets are not consecutive: 4 and 20 belong to no property. With 4 bytes per field, the
  // last one ends at 28, the lower limit for the instance size above.
  std::vector<std::string> expectedProperties = {"Name String at 0", "AliasCount Integer at 8",
                                                 "AddressType Integer at 12", "Address String at 16",
                                                 "AddressesCount Integer at 24"};
  EXPECT_EQ(properties, expectedProperties);
  std::vector<std::string> methods;
  for (const host::Method& m : c->methods) methods.push_back(m.declaration);
  std::vector<std::string> expectedMethods = {kAddresses, kAliases, "Close"};
  EXPECT_EQ(methods, expectedMethods);
  // The reference rows list the same members in the same order.
  const ReferenceRow reference[] = {
#include "../../tools/reference/YVKLookupPlugin.inc"
  };
  // Rows read as owner, space, member. The class's own row has no member and global functions have
  // no owner, hence the trailing and the leading space. The sequence is class, properties,
  // methods, global functions.
  std::vector<std::string> rows, registered = {"DNSLookupYVK "};
  for (const ReferenceRow& r : reference) rows.push_back(std::string(r.owner) + " " + r.member);
  for (const PropertyEntry& p : c->properties) registered.push_back(std::string("DNSLookupYVK ") + p.name);
  for (const std::string& m : methods) registered.push_back("DNSLookupYVK " + m);
  for (const host::Method& m : host::GlobalMethods()) registered.push_back(" " + m.declaration);
  EXPECT_EQ(rows, registered);
  host::Unload();
}

}  // namespace
