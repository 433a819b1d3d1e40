// Name and address lookups and the copy of their answers that DNSLookupYVK keeps.
#include "lookup.h"

#include <string.h>
#include <winsock2.h>
#include <windows.h>

#include "../frame/helpers.h"
#include "../frame/holders.h"
#include "../frame/services.h"

namespace {

LookupData* Data(REALobject self) {
  return self ? reinterpret_cast<LookupData*>(reinterpret_cast<uint8_t*>(self) + gLookupClass.instanceDataOffset) : 0;
}

// A name of the answer as a UTF-8 string; nil when it is missing or empty.
REALstring NameString(const char* name) {
  return name ? StringFromBytes(name, static_cast<int>(strlen(name)), kEncodingUTF8) : 0;
}

// Entries of a list that ends with a null entry.
int32_t CountEntries(char** list) {
  int32_t count = 0;
  if (list)
    while (list[count]) ++count;
  return count;
}

// A zero-filled array of count string references, or null (also for none).
REALstring* NewList(int32_t count) {
  if (count <= 0 || static_cast<uint32_t>(count) > 0x3FFFFFFFu) return 0;
  return static_cast<REALstring*>(GlobalAlloc(GPTR, static_cast<SIZE_T>(count) * sizeof(REALstring)));
}

// The entry index of a list with a new reference, or nil; count is the property, length the truth.
REALstring Entry(REALstring* list, int32_t count, int32_t length, int32_t index) {
  if (!list || index < 0 || index >= count || index >= length || !list[index]) return 0;
  REALLockString(list[index]);
  return list[index];
}

void ReleaseList(REALstring*& list, int32_t& length) {
  if (list) {
    for (int32_t i = 0; i < length; ++i) REALUnlockString(list[i]);
    GlobalFree(list);
  }
  list = 0;
  length = 0;
}

// A new DNSLookupYVK holding a copy of the answer, which the next lookup overwrites; nil for none.
REALobject CopyAnswer(const hostent* answer) {
  if (!answer) return 0;
  REALobject instance = PluginNewInstance("DNSLookupYVK");
  LookupData* data = Data(instance);
  if (!data) return 0;
  data->addressType = static_cast<int16_t>(answer->h_addrtype);
  data->name = NameString(answer->h_name);

  int32_t aliases = CountEntries(answer->h_aliases);
  data->aliasList = NewList(aliases);
  if (data->aliasList) {
    for (int32_t i = 0; i < aliases; ++i) data->aliasList[i] = NameString(answer->h_aliases[i]);
    data->aliasLength = data->aliasCount = aliases;
  }

  int32_t addresses = CountEntries(answer->h_addr_list);
  data->addressList = NewList(addresses);
  if (!data->addressList) return instance;
  for (int32_t i = 0; i < addresses; ++i)
    data->addressList[i] = StringFromBytes(answer->h_addr_list[i], answer->h_length, kEncodingRaw);
  data->addressLength = data->addressesCount = addresses;

  if (data->addressList[0]) {
    REALLockString(data->addressList[0]);
    data->address = data->addressList[0];
  }
  return instance;
}

}  // namespace

// The string's bytes name the host; one holding a zero byte names none, since the lookup would stop there.
REALobject LookupHostbyNameYVK(REALstring hostName) {
  if (!hostName) return 0;
  const char* text = StringText(hostName);
  if (strlen(text) != StringLength(hostName)) return 0;
  return CopyAnswer(gethostbyname(text));
}

// The first 4 bytes of the string are an IPv4 address in network order; a shorter string is none.
REALobject LookupHostbyAddressYVK(REALstring hostAddress) {
  if (!hostAddress || StringLength(hostAddress) < 4) return 0;
  return CopyAnswer(gethostbyaddr(StringText(hostAddress), 4, AF_INET));
}

REALstring LookupAddresses(REALobject self, int32_t index) {
  LookupData* data = Data(self);
  return data ? Entry(data->addressList, data->addressesCount, data->addressLength, index) : 0;
}

REALstring LookupAliases(REALobject self, int32_t index) {
  LookupData* data = Data(self);
  return data ? Entry(data->aliasList, data->aliasCount, data->aliasLength, index) : 0;
}

void LookupClose(REALobject self) {
  LookupData* data = Data(self);
  if (!data) return;
  StringRef name(data->name), address(data->address);
  data->name = data->address = 0;
  ReleaseList(data->aliasList, data->aliasLength);
  ReleaseList(data->addressList, data->addressLength);
  data->aliasCount = data->addressesCount = 0;
}
