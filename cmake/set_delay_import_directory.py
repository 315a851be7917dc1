#!/usr/bin/env python3
"""Sets a PE image's delay-import directory (data directory 13).

GNU ld links the descriptors dlltool's delay-import libraries carry (each
labelled _DELAY_IMPORT_DESCRIPTOR_<library>, 32 bytes, in ".text$2") but leaves
the directory empty; the delay-load helper does not need it, but every tool
that lists a program's imports does. Reads the descriptors' addresses from
the link map, checks that they form one table ended by an all-zero entry,
and writes its address and size.

Usage: set_delay_import_directory.py IMAGE MAP
"""
import re
import struct
import sys

DESCRIPTOR_SIZE = 32
DELAY_IMPORT_ENTRY = 13


def descriptor_addresses(map_text):
    return sorted({int(address, 16) for address in re.findall(
        r"^\s+0x([0-9a-fA-F]+)\s+_+DELAY_IMPORT_DESCRIPTOR_\S+\s*$", map_text, re.M)})


def main(image_path, map_path):
    with open(map_path, encoding="utf-8", errors="replace") as f:
        addresses = descriptor_addresses(f.read())
    with open(image_path, "rb") as f:
        image = bytearray(f.read())
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    sections = struct.unpack_from("<H", image, pe + 6)[0]
    optional_size = struct.unpack_from("<H", image, pe + 20)[0]
    optional = pe + 24
    magic = struct.unpack_from("<H", image, optional)[0]
    if magic == 0x10B:
        image_base = struct.unpack_from("<I", image, optional + 28)[0]
        directories = optional + 96
    elif magic == 0x20B:
        image_base = struct.unpack_from("<Q", image, optional + 24)[0]
        directories = optional + 112
    else:
        sys.exit(f"{image_path}: not a PE32 or PE32+ image")
    entry = directories + DELAY_IMPORT_ENTRY * 8
    if not addresses:
        struct.pack_into("<II", image, entry, 0, 0)
    else:
        rvas = [address - image_base for address in addresses]
        if any(b - a != DESCRIPTOR_SIZE for a, b in zip(rvas, rvas[1:])):
            sys.exit(f"{image_path}: the delay-import descriptors are not one table: "
                     + ", ".join(hex(r) for r in rvas))
        end = rvas[-1] + DESCRIPTOR_SIZE
        table = optional + optional_size
        offset = None
        for i in range(sections):
            header = table + 40 * i
            size, address, raw_size, raw_offset = struct.unpack_from("<IIII", image, header + 8)
            if address <= end and end + DESCRIPTOR_SIZE <= address + min(size, raw_size):
                offset = raw_offset + end - address
        if offset is None or any(image[offset:offset + DESCRIPTOR_SIZE]):
            sys.exit(f"{image_path}: no all-zero entry ends the delay-import descriptors")
        struct.pack_into("<II", image, entry, rvas[0], end + DESCRIPTOR_SIZE - rvas[0])
    with open(image_path, "r+b") as f:
        f.write(image)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
