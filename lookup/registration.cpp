// YVKLookupPlugin: what it adds to the language, in registration order.
#include <stddef.h>

#include "../frame/entry.h"
#include "lookup.h"

namespace {

// N is deduced from the array's own type, so the count follows the table when entries are added or
// removed: five properties and three methods here. A plain pointer does not match the parameter
// and fails to compile.
template <typename T, size_t N>
uint32_t CountOf(T (&)[N]) { return N; }

// ---- DNSLookupYVK ----
PropertyEntry gLookupProperties[] = {
    // group, name, type, flags, getter, setter, field offset, reserved
    {0, "Name", "String", kRecordFlags, StandardAccessor, StandardAccessor, offsetof(LookupData, name), {}},
    {0, "AliasCount", "Integer", kRecordFlags, StandardAccessor, StandardAccessor, offsetof(LookupData, aliasCount),
     {}},
    {0, "AddressType", "Integer", kRecordFlags, StandardAccessor, StandardAccessor, offsetof(LookupData, addressType),
     {}},
    {0, "Address", "String", kRecordFlags, StandardAccessor, StandardAccessor, offsetof(LookupData, address), {}},
    {0, "AddressesCount", "Integer", kRecordFlags, StandardAccessor, StandardAccessor,
     offsetof(LookupData, addressesCount), {}},
};

// The second slot is for an assigning function; it is 0 here, so both indexed lists are read-only
// to the program. A declared parameter list must agree with its C++ function, which receives the
// instance as an extra first argument.
MethodEntry gLookupMethods[] = {
    {FN(LookupAddresses), 0, "Addresses(index as integer) as string", kRecordFlags},
    {FN(LookupAliases), 0, "Aliases(index as integer) as string", kRecordFlags},
    {FN(LookupClose), 0, "Close", kRecordFlags},
};

// ---- global methods ----
MethodEntry gGlobalMethods[] = {
    {FN(LookupHostbyNameYVK), 0, "LookupHostbyNameYVK(HostName as string) as DNSLookupYVK", kRecordFlags},
    {FN(LookupHostbyAddressYVK), 0, "LookupHostbyAddressYVK(HostAddress as string) as DNSLookupYVK", kRecordFlags},
};

}  // namespace

// No constructor: an instance made with New has every field zero.
ClassDefinition gLookupClass = MakeClass("DNSLookupYVK", 0, sizeof(LookupData), 0, FN(LookupClose), gLookupProperties,
                                         CountOf(gLookupProperties), gLookupMethods, CountOf(gLookupMethods));

void RegisterPlugin() {
  // The lookups find an instance's data through the offset that registration writes into this
  // record, so no answer can be copied before this call. It also precedes the global methods,
  // whose declarations name the class as their result.
  RegisterClassRecord(gLookupClass);
  RegisterGlobalMethods(gGlobalMethods);
}
