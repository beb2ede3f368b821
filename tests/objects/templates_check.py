"""Independent reader of a user-data templates file: prints one line per template,
name|description|key=value;key=value."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from record_reader import Reader, container_body  # noqa: E402

r = Reader(container_body(sys.argv[1], "KVDataTemplates"))
r.version(0)
for _ in range(r.int32()):
    r.version(0)
    pairs = []
    for _ in range(r.int32()):
        assert r.int32() == 0  # string item
        r.version(0)
        key = r.text()
        r.version(0)
        pairs.append(key + "=" + r.text())
    r.version(0)
    name = r.text()
    description = r.text()
    print(name + "|" + description + "|" + ";".join(pairs))
assert r.left() == 0
