"""Reading helpers shared by the independent record readers of the tests, written with struct and
zlib alone (nothing of the program's own code).

Reader takes little-endian values from a byte string in order and fails on a read past the end.
container_body unpacks a compressed data-file container and checks its header and CRC.
"""
import struct
import zlib


class Reader:
    def __init__(self, data):
        self.data = data
        self.at = 0

    def take(self, fmt):
        """The values of a struct format, always little-endian ("<" may be given or not)."""
        fmt = "<" + fmt.lstrip("<")
        size = struct.calcsize(fmt)
        if self.at + size > len(self.data):
            raise ValueError("record cut short")
        values = struct.unpack_from(fmt, self.data, self.at)
        self.at += size
        return values

    def skip(self, n):
        if n < 0 or self.at + n > len(self.data):
            raise ValueError("record cut short")
        self.at += n

    def int32(self):
        return self.take("<i")[0]

    def version(self, highest):
        v = self.int32()
        if v < 0 or v > highest:
            raise ValueError("version %d" % v)
        return v

    def units(self):
        """A counted UTF-16 string that must end in its terminator: the code units before it."""
        count = self.int32()
        units = self.take("<%dH" % count)
        if count < 1 or units[-1] != 0:
            raise ValueError("string without terminator")
        return units[:-1]

    def string(self):
        """A counted, terminated string of ASCII characters."""
        return bytes(self.units()).decode("ascii")

    def text(self):
        """A counted UTF-16 string of any characters, terminators dropped."""
        count = self.int32()
        if count < 0 or self.at + 2 * count > len(self.data):
            raise ValueError("record cut short")
        units = self.data[self.at:self.at + 2 * count]
        self.at += 2 * count
        return units.decode("utf-16-le").rstrip("\0")

    def left(self):
        return len(self.data) - self.at


def container_body(path, name):
    """The inflated body of a compressed container file of the given name, after checking its
    header numbers and the CRC of the body."""
    data = open(path, "rb").read()
    assert data[0:20].split(b"\0", 1)[0] == name.encode("ascii")
    assert struct.unpack_from("<iII", data, 20) == (0, 1, 0)
    assert struct.unpack_from("<i", data, 48)[0] == 0
    (crc,) = struct.unpack_from("<I", data, 52)
    assert data[56] == 1
    # The body is sync-flushed and never finished, so only a decompress object reads it.
    body = zlib.decompressobj().decompress(data[57:])
    assert zlib.crc32(body) == crc
    return body
