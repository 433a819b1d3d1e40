// Host name lookup through Windows Sockets: DNSLookupYVK holds a copy of one answer.
#pragma once
#include "../frame/records.h"

// Instance data of DNSLookupYVK. The first seven fields are the class's layout; the properties
// AliasCount and AddressesCount can be assigned by the program, so the lists' true lengths are kept
// apart, and every read and release of a list goes by them.
struct LookupData {
  REALstring name;          // Name: the official host name, or nil
  REALstring* aliasList;    // one UTF-8 string per alias, or null
  int32_t aliasCount;       // AliasCount
  int32_t addressType;      // AddressType: 2 for IPv4
  REALstring address;       // Address: a second reference to the first entry of addressList
  REALstring* addressList;  // one raw string per address, or null
  int32_t addressesCount;   // AddressesCount
  int32_t aliasLength;      // entries in aliasList
  int32_t addressLength;    // entries in addressList
};

// The class record; the host writes the instance data offset into it at registration.
extern ClassDefinition gLookupClass;

REALobject LookupHostbyNameYVK(REALstring hostName);
REALobject LookupHostbyAddressYVK(REALstring hostAddress);

REALstring LookupAddresses(REALobject self, int32_t index);
REALstring LookupAliases(REALobject self, int32_t index);
// Close and the destructor: releases the answer; closing again does nothing.
void LookupClose(REALobject self);
