"""Reads a 32-bit or 64-bit Windows DLL (PE file) with the standard library only: the header fields
the loader reads, every function it imports (the import table and the delay-load table), and the
version number of its version resource.
Damaged or cut-off files raise BadPE instead of reading past the end."""
import struct

PE32_MAGIC = 0x10B
PE32_PLUS_MAGIC = 0x20B
MACHINE_I386 = 0x14C
IMPORT_DIRECTORY = 1
DELAY_IMPORT_DIRECTORY = 13
MOST_ENTRIES = 100000  # more descriptors or thunks than this means a damaged table


class BadPE(Exception):
    pass


class PEFile:
    def __init__(self, data):
        self.data = data
        if self.u16(0) != 0x5A4D:
            raise BadPE("no MZ header")
        pe = self.u32(0x3C)
        if data[pe:pe + 4] != b"PE\0\0":
            raise BadPE("no PE signature")
        self.machine = self.u16(pe + 4)
        sections = self.u16(pe + 6)
        optional_size = self.u16(pe + 20)
        optional = pe + 24
        self.magic = self.u16(optional)
        # The version fields sit at the same offsets in PE32 and PE32+.
        self.os_version = (self.u16(optional + 40), self.u16(optional + 42))
        self.subsystem_version = (self.u16(optional + 48), self.u16(optional + 50))
        if self.magic == PE32_PLUS_MAGIC:
            self.image_base = struct.unpack_from("<Q", data, optional + 24)[0] if optional + 32 <= len(data) else 0
            directories, self.thunk_size = optional + 112, 8
        else:
            self.image_base = self.u32(optional + 28)
            directories, self.thunk_size = optional + 96, 4
        count = self.u32(directories - 4)
        self.directories = [(self.u32(directories + 8 * i), self.u32(directories + 8 * i + 4))
                            for i in range(min(count, 16))]
        self.sections = []
        table = optional + optional_size
        for i in range(sections):
            at = table + 40 * i
            virtual_size, address, raw_size, raw_at = struct.unpack_from("<IIII", self.bytes(at + 8, 16))
            self.sections.append((address, max(virtual_size, raw_size), raw_at, raw_size))

    def bytes(self, at, size):
        if at < 0 or at + size > len(self.data):
            raise BadPE("a field at offset %#x lies past the end of the file" % at)
        return self.data[at:at + size]

    def u16(self, at):
        return struct.unpack("<H", self.bytes(at, 2))[0]

    def u32(self, at):
        return struct.unpack("<I", self.bytes(at, 4))[0]

    def offset(self, rva):
        for address, size, raw_at, raw_size in self.sections:
            if address <= rva < address + size and rva - address < raw_size:
                return raw_at + rva - address
        raise BadPE("address %#x lies in no section" % rva)

    def text(self, rva):
        at = self.offset(rva)
        end = self.data.find(b"\0", at, at + 4096)
        if end < 0:
            raise BadPE("unterminated name at %#x" % rva)
        return self.data[at:end].decode("latin-1")

    def thunk(self, rva):
        if self.thunk_size == 8:
            return struct.unpack("<Q", self.bytes(self.offset(rva), 8))[0], 1 << 63
        return self.u32(self.offset(rva)), 1 << 31

    def names(self, table, relative=True):
        """The function names of one import name table ("#n" for an import by ordinal)."""
        names = []
        for i in range(MOST_ENTRIES):
            value, by_ordinal = self.thunk(table + self.thunk_size * i)
            if value == 0:
                return names
            if value & by_ordinal:
                names.append("#%d" % (value & 0xFFFF))
            else:
                names.append(self.text((value if relative else value - self.image_base) + 2))
        raise BadPE("import name table without an end")

    def imports(self):
        """[(dll, [function, ...])] of the import table and the delay-load table, in table order."""
        result = []
        rva, size = self.directories[IMPORT_DIRECTORY] if len(self.directories) > IMPORT_DIRECTORY else (0, 0)
        if rva and size:
            at = self.offset(rva)
            for i in range(MOST_ENTRIES):
                lookup, _, _, name, first = struct.unpack_from("<IIIII", self.bytes(at + 20 * i, 20))
                if not (lookup or name or first):
                    break
                result.append((self.text(name), self.names(lookup or first)))
            else:
                raise BadPE("import table without an end")
        rva, size = (self.directories[DELAY_IMPORT_DIRECTORY]
                     if len(self.directories) > DELAY_IMPORT_DIRECTORY else (0, 0))
        if rva and size:
            at = self.offset(rva)
            for i in range(MOST_ENTRIES):
                fields = struct.unpack_from("<8I", self.bytes(at + 32 * i, 32))
                if not any(fields):
                    break
                attributes, name, _, _, table = fields[:5]
                relative = bool(attributes & 1)  # the old form holds addresses, not offsets
                base = 0 if relative else self.image_base
                result.append((self.text(name - base) + " (delay-loaded)", self.names(table - base, relative)))
            else:
                raise BadPE("delay-load table without an end")
        return result


def file_version(data):
    """(major, minor, patch, build) of the FILEVERSION in the DLL's version resource, or None without one.

    The resource's root block is its length, value length and type (three words), the key
    "VS_VERSION_INFO" in UTF-16 with its terminator, padding to 40 bytes, then the fixed file
    information, which starts with its signature."""
    key = "VS_VERSION_INFO\0".encode("utf-16-le")
    at = data.find(key)
    while at >= 6:
        fixed = at - 6 + 40
        if data[fixed:fixed + 4] == b"\xbd\x04\xef\xfe" and fixed + 16 <= len(data):
            high, low = struct.unpack_from("<II", data, fixed + 8)
            return high >> 16, high & 0xFFFF, low >> 16, low & 0xFFFF
        at = data.find(key, at + 1)
    return None


def imports(data):
    """[(dll, [function, or '#ordinal'])] in table order, delay-loaded DLLs marked so."""
    return PEFile(data).imports()
