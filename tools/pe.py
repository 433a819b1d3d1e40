"""Reads what the package and the README need from a 32-bit Windows DLL (PE32): the versions its
header asks of the system, and the functions it imports from each DLL."""
import struct


class NotPE(ValueError):
    pass


def _headers(data):
    if len(data) < 0x40 or data[:2] != b"MZ":
        raise NotPE("no MZ header")
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if len(data) < pe + 24 + 96 or data[pe:pe + 4] != b"PE\0\0":
        raise NotPE("no PE header")
    sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    optional = pe + 24
    if struct.unpack_from("<H", data, optional)[0] != 0x10B:
        raise NotPE("not PE32")
    table = []
    for k in range(sections):
        at = optional + optional_size + 40 * k
        vsize, va, rawsize, raw = struct.unpack_from("<IIII", data, at + 8)
        table.append((va, max(vsize, rawsize), raw))
    return optional, table


def versions(data):
    """((os major, minor), (subsystem major, minor)) from the optional header."""
    optional, _ = _headers(data)
    os_version = struct.unpack_from("<HH", data, optional + 40)
    subsystem = struct.unpack_from("<HH", data, optional + 48)
    return os_version, subsystem


def imports(data):
    """[(dll name as the file spells it, [function names, or '#ordinal'])] in import-table order."""
    optional, table = _headers(data)

    def offset(rva):
        for va, size, raw in table:
            if va <= rva < va + size:
                return rva - va + raw
        raise NotPE(f"address {rva:#x} in no section")

    def text(rva):
        at = offset(rva)
        return data[at:data.index(b"\0", at)].decode("ascii")

    directory_rva = struct.unpack_from("<I", data, optional + 96 + 8)[0]
    result = []
    if not directory_rva:
        return result
    at = offset(directory_rva)
    while True:
        lookup, _, _, name, thunks = struct.unpack_from("<IIIII", data, at)
        if not name:
            break
        functions = []
        entry = offset(lookup or thunks)
        while True:
            value = struct.unpack_from("<I", data, entry)[0]
            if not value:
                break
            functions.append(f"#{value & 0xFFFF}" if value & 0x80000000 else text(value + 2))
            entry += 4
        result.append((text(name), functions))
        at += 20
    return result
