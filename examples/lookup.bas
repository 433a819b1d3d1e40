' The lookup plug-in: localhost's addresses, and the name of the loopback address.
' Addresses come as raw bytes in network order, one string of 4 bytes per IPv4 address.
Dim host As DNSLookupYVK = LookupHostbyNameYVK("localhost")
Print "LookupHostbyNameYVK(""localhost""):", host.Name, "family", host.AddressType, "addresses", host.AddressesCount
For i As Integer = 0 To host.AddressesCount - 1
  Dim a As String = host.Addresses(i)
  Print "address", i, "of", Len(a), "bytes:", Asc(Mid(a, 1, 1)), Asc(Mid(a, 2, 1)), Asc(Mid(a, 3, 1)), Asc(Mid(a, 4, 1))
Next
Print "Address is the first of them:", host.Address = host.Addresses(0), "one past the last is empty:", Len(host.Addresses(host.AddressesCount)) = 0

' The other way round: the name of 127.0.0.1, given as its four bytes.
Dim m As MemoryBlock = NewMemoryBlock(4)
m.Byte(0) = 127
m.Byte(3) = 1
Dim back As DNSLookupYVK = LookupHostbyAddressYVK(m.StringValue(0, 4))
Print "LookupHostbyAddressYVK(127.0.0.1):", back.Name
Print "a name that does not resolve:", LookupHostbyNameYVK("no-such-host.invalid")
host.Close
Print "after Close:", host.AddressesCount, "addresses, name """ + host.Name + """"
