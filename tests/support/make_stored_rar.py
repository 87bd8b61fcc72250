#!/usr/bin/python3
# Writes a RAR archive whose members are stored (not compressed), in format 4 or 5,
# from the public format notes. Test and benchmark use only.
#   make_stored_rar.py 4|5 OUT.rar [options] NAME=SOURCE ...
# NAME=SOURCE stores the file SOURCE under NAME; NAME/ (ending with "/") with no source
# stores a folder record. Options:
#   --bad-crc NAME       store NAME with a CRC that does not match its data
#   --encrypted-headers  (5 only) begin with an archive encryption header
#   --no-end             leave out the end-of-archive header
#   --truncate BYTES     cut the file to BYTES at the end
import os
import struct
import sys
import zlib

MTIME = 1700000000
CHUNK = 1 << 20


def crc_of_file(path):
    crc = 0
    with open(path, "rb") as f:
        while True:
            block = f.read(CHUNK)
            if not block:
                return crc & 0xFFFFFFFF
            crc = zlib.crc32(block, crc)


def copy_file(out, path):
    with open(path, "rb") as f:
        while True:
            block = f.read(CHUNK)
            if not block:
                return
            out.write(block)


def dos_time(seconds):
    import time
    t = time.localtime(seconds)
    return ((t.tm_year - 1980) << 25 | t.tm_mon << 21 | t.tm_mday << 16 |
            t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec // 2)


def rar4_block(kind, flags, body):
    size = 7 + len(body)
    rest = struct.pack("<BHH", kind, flags, size) + body
    return struct.pack("<H", zlib.crc32(rest) & 0xFFFF) + rest


def write_rar4(out, members, bad, no_end):
    out.write(b"Rar!\x1a\x07\x00")
    out.write(rar4_block(0x73, 0, b"\0" * 6))
    for name, source in members:
        raw = name.rstrip("/").encode()
        if source is None:
            flags = 0x8000 | 0xE0
            body = struct.pack("<IIBIIBBHI", 0, 0, 3, 0, dos_time(MTIME), 20, 0x30, len(raw), 0o040755) + raw
            out.write(rar4_block(0x74, flags, body))
            continue
        size = os.path.getsize(source)
        crc = crc_of_file(source) ^ (1 if name in bad else 0)
        flags = 0x8000 | (0x100 if size >= 1 << 32 else 0)
        body = struct.pack("<IIBIIBBHI", size & 0xFFFFFFFF, size & 0xFFFFFFFF, 3, crc, dos_time(MTIME), 20, 0x30,
                           len(raw), 0o100644)
        if size >= 1 << 32:
            body += struct.pack("<II", size >> 32, size >> 32)
        out.write(rar4_block(0x74, flags, body + raw))
        copy_file(out, source)
    if not no_end:
        out.write(rar4_block(0x7B, 0x4000, b""))


def vint(value):
    out = bytearray()
    while True:
        byte = value & 0x7F
        value >>= 7
        if value:
            out.append(byte | 0x80)
        else:
            out.append(byte)
            return bytes(out)


def rar5_header(data):
    size = vint(len(data))
    return struct.pack("<I", zlib.crc32(size + data) & 0xFFFFFFFF) + size + data


def write_rar5(out, members, bad, no_end, encrypted):
    out.write(b"Rar!\x1a\x07\x01\x00")
    if encrypted:
        out.write(rar5_header(vint(4) + vint(0) + vint(0) + vint(0) + bytes([15]) + b"\1" * 16))
    out.write(rar5_header(vint(1) + vint(0) + vint(0)))
    for name, source in members:
        raw = name.rstrip("/").encode()
        if source is None:
            # A data area of size 0: libarchive wants one on every file header.
            data = (vint(2) + vint(0x02) + vint(0) + vint(0x01 | 0x02) + vint(0) + vint(0o040755) + struct.pack("<I", MTIME) +
                    vint(0) + vint(1) + vint(len(raw)) + raw)
            out.write(rar5_header(data))
            continue
        size = os.path.getsize(source)
        crc = crc_of_file(source) ^ (1 if name in bad else 0)
        data = (vint(2) + vint(0x02) + vint(size) + vint(0x02 | 0x04) + vint(size) + vint(0o100644) +
                struct.pack("<II", MTIME, crc) + vint(0) + vint(1) + vint(len(raw)) + raw)
        out.write(rar5_header(data))
        copy_file(out, source)
    if not no_end:
        out.write(rar5_header(vint(5) + vint(0) + vint(0)))


def main():
    version, path = sys.argv[1], sys.argv[2]
    args = sys.argv[3:]
    bad, members = set(), []
    no_end = encrypted = False
    truncate = None
    i = 0
    while i < len(args):
        arg = args[i]
        if arg == "--bad-crc":
            bad.add(args[i + 1])
            i += 2
            continue
        if arg == "--encrypted-headers":
            encrypted = True
        elif arg == "--no-end":
            no_end = True
        elif arg == "--truncate":
            truncate = int(args[i + 1])
            i += 2
            continue
        elif arg.endswith("/") and "=" not in arg:
            members.append((arg, None))
        else:
            name, source = arg.split("=", 1)
            members.append((name, source))
        i += 1
    with open(path, "wb") as out:
        if version == "4":
            write_rar4(out, members, bad, no_end)
        else:
            write_rar5(out, members, bad, no_end, encrypted)
    if truncate is not None:
        os.truncate(path, truncate)


main()
