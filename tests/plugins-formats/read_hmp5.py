"""Reads an HMP5 terrain tile with struct alone and prints what the tests compare."""
import struct
import sys

data = open(sys.argv[1], "rb").read()
assert data[:4] == b"HMP5", "magic"
nverts = struct.unpack_from("<i", data, 60)[0]
per_row = int(struct.unpack_from("<f", data, 44)[0])
skin_type, sw, sh = struct.unpack_from("<3i", data, 84)
bpp = 4 if (skin_type & 7) == 5 else 3
pixels = sw * sh
if skin_type & 8:
    for step in (2, 4, 8):
        pixels += -(-sw // step) * -(-sh // step)
at = 96 + pixels * bpp
frame_type = struct.unpack_from("<i", data, at)[0]
box_max = struct.unpack_from("<3H", data, at + 12)
name = data[at + 20:at + 36].split(b"\0")[0].decode()
verts = [struct.unpack_from("<HBB", data, at + 36 + 4 * i) for i in range(nverts)]
assert len(data) == at + 36 + 4 * nverts, "size"
print("verts %d rows %d skin %d %dx%d frame %d name %s box %d %d %d"
      % (nverts, nverts // per_row, skin_type, sw, sh, frame_type, name, *box_max))
print("heights " + " ".join(str(v[0]) for v in verts))
print("normals " + " ".join(str(v[1]) for v in verts))
