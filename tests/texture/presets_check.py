#!/usr/bin/env python3
"""Independent reader of the noise presets file ("KVTextures"), used by the presets tests.

presets_check.py FILE : checks the container (name, header numbers, CRC of the inflated body) and
prints one line per settings record, the current settings last, as
name|type|combine|range,scalex,scaley,shiftx,shifty,seed,displacement|seamless|
frequency,persistence,octaves,offset,ridge|colours|lighting|light colour|light vector|influence|
bias on,bias|gain on,gain|invert
with numbers as %g and colours as 6-digit hex separated by spaces.
"""
import os
import sys

sys.dont_write_bytecode = True  # leaves no cache beside the sources
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from record_reader import Reader, container_body  # noqa: E402


def g(values):
    return ",".join("%g" % v for v in values)


def record(r):
    (version,) = r.take("i")
    assert 0 <= version <= 3, version
    name = r.text()
    noise_type, combine = r.take("hh")
    floats = r.take("7f")
    (seamless,) = r.take("B")
    noise = r.take("5f")
    zero, n = r.take("ii")
    assert zero == 0
    colours = " ".join("%06x" % c for c in r.take("%dI" % n))
    assert version == 3, version
    lighting, unused = r.take("Bi")
    assert unused == 0
    light_colour = r.take("4f")
    light_vector = r.take("3f")
    (influence,) = r.take("f")
    bias_on, bias, gain_on, gain, invert = r.take("BfBfB")
    return "|".join([name, str(noise_type), str(combine), g(floats), str(seamless), g(noise), colours,
                     str(lighting), g(light_colour), g(light_vector), "%g" % influence,
                     "%d,%g" % (bias_on, bias), "%d,%g" % (gain_on, gain), str(invert)])


def main(path):
    body = container_body(path, "KVTextures")
    r = Reader(body)
    version, count = r.take("ii")
    assert version == 0
    lines = [record(r) for _ in range(count + 1)]
    assert r.at == len(body), (r.at, len(body))
    print("\n".join(lines))


if __name__ == "__main__":
    main(sys.argv[1])
