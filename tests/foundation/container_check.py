#!/usr/bin/env python3
"""Independent reader and writer of the data-file container, used by the container tests.

check FILE NAME BODYFILE N2    : reads the compressed form: header numbers, CRC, inflated body.
checkraw FILE NAME BODYFILE N2 : reads the raw form: header numbers, byte 0, body as it is.
write FILE NAME BODYFILE N2 finished|sync|partial : writes a compressed container the way another
    program would: one finished zlib stream, or in 32 KB chunks each ended with a sync flush, or
    each ended with a partial flush (an empty fixed block, no 00 00 FF FF marker at the end).
Exit status 0 when everything holds; an assertion names what did not.
"""
import struct
import sys
import zlib


def check_header(data, name, n2):
    assert len(data) >= 52, len(data)
    stored = data[0:20].split(b"\0", 1)[0].decode("ascii")
    assert stored == name, (stored, name)
    version, n1, number2 = struct.unpack_from("<iII", data, 20)
    assert (version, n1, number2) == (0, 1, n2), (version, n1, number2)
    (own_version,) = struct.unpack_from("<i", data, 48)
    assert own_version == 0, own_version


def check(data, name, body, n2):
    check_header(data, name, n2)
    (crc,) = struct.unpack_from("<I", data, 52)
    assert data[56] == 1, data[56]
    assert crc == zlib.crc32(body), (crc, zlib.crc32(body))
    packed = data[57:]
    if not body:
        assert packed == b"", len(packed)
        return
    inflater = zlib.decompressobj()
    inflated = inflater.decompress(packed)
    assert inflated == body, (len(inflated), len(body))
    # Never finished: no final block, no Adler-32; the last chunk ends with a sync flush marker.
    assert not inflater.eof
    assert packed.endswith(b"\x00\x00\xff\xff"), packed[-4:].hex()


def check_raw(data, name, body, n2):
    check_header(data, name, n2)
    assert data[52] == 0, data[52]
    assert data[53:] == body, (len(data) - 53, len(body))


def write(path, name, body, n2, mode):
    header = name.encode("ascii").ljust(20, b"\0")
    header += struct.pack("<iII", 0, 1, n2) + b"\x55" * 16 + struct.pack("<i", 0)
    header += struct.pack("<IB", zlib.crc32(body), 1)
    if mode == "finished":
        packed = zlib.compress(body, 9)
    else:
        flush = zlib.Z_SYNC_FLUSH if mode == "sync" else zlib.Z_PARTIAL_FLUSH
        deflater = zlib.compressobj()
        packed = b""
        for at in range(0, len(body), 32768):
            packed += deflater.compress(body[at:at + 32768]) + deflater.flush(flush)
    with open(path, "wb") as f:
        f.write(header + packed)


def main():
    mode, path, name, body_file, n2 = sys.argv[1:6]
    body = open(body_file, "rb").read()
    n2 = int(n2)
    if mode == "write":
        write(path, name, body, n2, sys.argv[6])
        return
    data = open(path, "rb").read()
    (check if mode == "check" else check_raw)(data, name, body, n2)


if __name__ == "__main__":
    main()
