"""Independent reader and writer of the paint settings file, from its published layout alone:
a 57-byte header (name "KVPaintBrushes", versions and the CRC-32 of the body), then the body
deflated with sync flushes and never finished (so it is inflated with zlib.decompressobj).

  paint_settings.py read FILE      prints the groups, one line each, and fails unless every byte
                                   of the body was read
  paint_settings.py write FILE JPG writes a file with one brush group ("Py brushes": a brush with
                                   a 2 x 1 image) and one texture group ("Py textures": a version-0
                                   texture with a 1 x 2 image, then a texture stored as the JPEG)
"""
import struct
import sys
import zlib


class Body:
    def __init__(self, data):
        self.data, self.at = data, 0

    def take(self, fmt):
        size = struct.calcsize("<" + fmt)
        if self.at + size > len(self.data):
            raise ValueError("cut short")
        v = struct.unpack_from("<" + fmt, self.data, self.at)
        self.at += size
        return v[0] if len(v) == 1 else v

    def string(self):
        n = self.take("i")
        raw = self.data[self.at:self.at + 2 * n]
        if n < 1 or len(raw) != 2 * n:
            raise ValueError("bad string")
        self.at += 2 * n
        text = raw.decode("utf-16-le")
        if text[-1] != "\0":
            raise ValueError("string without its zero")
        return text[:-1]

    def image(self):
        version, bottom_up, w, h, size = self.take("iiiii")
        if version != 0 or size != w * h * 4:
            raise ValueError("bad image record")
        pixels = self.data[self.at:self.at + size]
        self.at += size
        return (w, h, pixels.hex())


def read_item(b, texture):
    version = b.take("i")
    if version != (1 if texture else 0):
        raise ValueError("item version %d" % version)
    name, desc = b.string(), b.string()
    has = b.take("i")
    image = None
    if has:
        if texture and b.take("B") != 0:
            raise ValueError("the program writes raw images only")
        image = b.image()
    return name, desc, image


def read_groups(b, texture):
    if b.take("i") != 0:
        raise ValueError("group list version")
    groups = []
    for _ in range(b.take("i")):
        if b.take("i") != 0:
            raise ValueError("item list version")
        items = [read_item(b, texture) for _ in range(b.take("i"))]
        if b.take("i") != 0:
            raise ValueError("group version")
        groups.append((b.string(), b.string(), items))
    return groups


def read(path):
    data = open(path, "rb").read()
    name = data[:20].split(b"\0")[0]
    cver, w1, w2 = struct.unpack_from("<iII", data, 20)
    pver, crc, comp = struct.unpack_from("<iIB", data, 48)
    if name != b"KVPaintBrushes" or cver != 0 or (w1, w2) != (1, 0) or pver != 0 or comp != 1:
        raise ValueError("header")
    body = zlib.decompressobj().decompress(data[57:])
    if zlib.crc32(body) & 0xFFFFFFFF != crc:
        raise ValueError("crc")
    b = Body(body)
    if b.take("i") != 0:
        raise ValueError("settings version")
    brushes, textures = read_groups(b, False), read_groups(b, True)
    if b.at != len(body):
        raise ValueError("%d bytes left over" % (len(body) - b.at))
    for kind, groups in (("B", brushes), ("T", textures)):
        for gname, gdesc, items in groups:
            print("%s|%s|%s|%s" % (kind, gname, gdesc, ";".join(
                "%s/%s/%s" % (n, d, "-" if im is None else "%dx%d:%s" % im) for n, d, im in items)))


def s(text):
    u = (text + "\0").encode("utf-16-le")
    return struct.pack("<i", len(u) // 2) + u


def img(w, h, pixels):
    return struct.pack("<iiiii", 0, 0, w, h, len(pixels)) + pixels


def write(path, jpeg_path):
    jpeg = open(jpeg_path, "rb").read()
    body = struct.pack("<i", 0)
    body += struct.pack("<ii", 0, 1)  # one brush group
    body += struct.pack("<ii", 0, 1)
    body += struct.pack("<i", 0) + s("Py brush") + s("two pixels") + struct.pack("<i", 1)
    body += img(2, 1, bytes([10, 20, 30, 255, 40, 50, 60, 255]))
    body += struct.pack("<i", 0) + s("Py brushes") + s("")
    body += struct.pack("<ii", 0, 1)  # one texture group
    body += struct.pack("<ii", 0, 2)
    body += struct.pack("<i", 0) + s("Old") + s("version 0") + struct.pack("<i", 1)  # no storage byte
    body += img(1, 2, bytes([1, 2, 3, 4, 5, 6, 7, 8]))
    body += struct.pack("<i", 1) + s("Photo") + s("jpeg") + struct.pack("<iB", 1, 7)
    body += struct.pack("<i", len(jpeg)) + jpeg
    body += struct.pack("<i", 0) + s("Py textures") + s("made in Python")
    header = b"KVPaintBrushes".ljust(20, b"\0") + struct.pack("<iII", 0, 1, 0) + bytes(16)
    header += struct.pack("<iIB", 0, zlib.crc32(body) & 0xFFFFFFFF, 1)
    c = zlib.compressobj()
    open(path, "wb").write(header + c.compress(body) + c.flush(zlib.Z_SYNC_FLUSH))


if __name__ == "__main__":
    if sys.argv[1] == "read":
        read(sys.argv[2])
    else:
        write(sys.argv[2], sys.argv[3])
