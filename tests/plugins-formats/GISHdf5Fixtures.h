#pragma once
// Small HDF5 files written byte by byte in the library's oldest layout (a version 0 superblock,
// 8-byte addresses and lengths, version 1 object headers), for the GIS import's tests and
// benchmarks of the look at an HDF5 file's structure: attributes naming global heap collections,
// headers continued from chunk to chunk, collections that no structure names.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace lwgis {

// Bytes put together little-endian.
struct THdf5Bytes {
  std::vector<uint8_t> Bytes;
  THdf5Bytes& Raw(const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    Bytes.insert(Bytes.end(), p, p + n);
    return *this;
  }
  THdf5Bytes& U8(uint8_t v) { return Raw(&v, 1); }
  THdf5Bytes& U16(uint16_t v) { return Raw(&v, 2); }
  THdf5Bytes& U32(uint32_t v) { return Raw(&v, 4); }
  THdf5Bytes& U64(uint64_t v) { return Raw(&v, 8); }
  THdf5Bytes& Add(const std::vector<uint8_t>& b) { return Raw(b.data(), b.size()); }
  THdf5Bytes& PadTo8() {
    Bytes.resize((Bytes.size() + 7) / 8 * 8, 0);
    return *this;
  }
};

// A file of the given size whose root group's object header is at root: its version 0 superblock
// (end of file at the size), the rest zero until pieces are put in it.
struct TOldHdf5 {
  std::vector<uint8_t> Bytes;
  TOldHdf5(uint64_t size, uint64_t root) {
    THdf5Bytes p;
    const uint8_t head[] = {0x89, 'H', 'D', 'F', '\r', '\n', 0x1a, '\n', 0, 0, 0, 0, 0, 8, 8, 0, 4, 0, 16, 0, 0, 0, 0, 0};
    p.Raw(head, sizeof head);
    for (uint64_t a : {uint64_t(0), UINT64_MAX, size, UINT64_MAX, uint64_t(0), root}) p.U64(a);
    Bytes = p.Bytes;
    Bytes.resize(size, 0);
  }
  void Put(uint64_t at, const std::vector<uint8_t>& b) { std::memcpy(Bytes.data() + at, b.data(), b.size()); }
};

// A version 1 header's message: its type, size (padded to 8) and flags, then its body.
inline std::vector<uint8_t> Hdf5Message(uint16_t type, const std::vector<uint8_t>& body) {
  THdf5Bytes p;
  p.U16(type).U16(uint16_t((body.size() + 7) / 8 * 8)).U8(0).U8(0).U16(0).Add(body).PadTo8();
  return p.Bytes;
}

// A version 1 object header holding the given messages in its first chunk.
inline std::vector<uint8_t> Hdf5Header(const std::vector<std::vector<uint8_t>>& messages) {
  THdf5Bytes body;
  for (const auto& m : messages) body.Add(m);
  THdf5Bytes p;
  p.U8(1).U8(0).U16(uint16_t(messages.size())).U32(1).U32(uint32_t(body.Bytes.size())).U32(0).Add(body.Bytes);
  return p.Bytes;
}

// A continuation message: the header goes on in the chunk of the given place and length.
inline std::vector<uint8_t> Hdf5Continuation(uint64_t place, uint64_t length) {
  THdf5Bytes p;
  p.U64(place).U64(length);
  return Hdf5Message(0x10, p.Bytes);
}

// Datatypes: a variable-length sequence of bytes (16 bytes an element: a length, then a heap ID),
// and a reference to a dataset region (12 bytes: a heap ID alone).
inline std::vector<uint8_t> Hdf5ByteSequenceType() {
  THdf5Bytes p;
  p.U8(0x19).U8(0).U8(0).U8(0).U32(16);                  // class 9, a sequence
  p.U8(0x10).U8(0).U8(0).U8(0).U32(1).U16(0).U16(8);     // of unsigned bytes
  return p.Bytes;
}
inline std::vector<uint8_t> Hdf5RegionReferenceType() {
  THdf5Bytes p;
  p.U8(0x17).U8(1).U8(0).U8(0).U32(12);
  return p.Bytes;
}

// A version 1 attribute named "a" of the given datatype, of one element (scalar) or of the given
// count, and its data.
inline std::vector<uint8_t> Hdf5Attribute(const std::vector<uint8_t>& type, uint64_t elements, bool scalar,
                                          const std::vector<uint8_t>& data) {
  THdf5Bytes space;
  space.U8(1).U8(scalar ? 0 : 1).U8(0).U8(0).U32(0);
  if (!scalar) space.U64(elements);
  THdf5Bytes p;
  p.U8(1).U8(0).U16(2).U16(uint16_t(type.size())).U16(uint16_t(space.Bytes.size()));
  p.Raw("a", 2).PadTo8().Add(type).PadTo8().Add(space.Bytes).PadTo8().Add(data);
  return Hdf5Message(0x0C, p.Bytes);
}

// A heap ID of a sequence of the given length: its length, the collection's place, the object's index.
inline std::vector<uint8_t> Hdf5SequenceId(uint32_t length, uint64_t collection, uint32_t index) {
  THdf5Bytes p;
  p.U32(length).U64(collection).U32(index);
  return p.Bytes;
}

// A global heap collection of 4096 bytes holding one object of index 1 and the given size (its
// bytes, up to 8 of them, zero), then the free space.
inline std::vector<uint8_t> Hdf5Collection(uint64_t objectBytes) {
  THdf5Bytes p;
  p.Raw("GCOL", 4).U8(1).U8(0).U16(0).U64(4096);
  p.U16(1).U16(1).U32(0).U64(objectBytes);
  p.Bytes.resize(p.Bytes.size() + 8, 0);
  const uint64_t free = 4096 - p.Bytes.size();
  p.U16(0).U16(0).U32(0).U64(free);
  p.Bytes.resize(4096, 0);
  return p.Bytes;
}

// A file whose root group keeps one attribute (built by attribute, given the place of the file's
// collection of one 5-byte object) at 128, the collection at 4096.
constexpr uint64_t kHdf5CollectionAt = 4096;
template <class TAttribute>
std::vector<uint8_t> Hdf5FileWithAttribute(const TAttribute& attribute) {
  TOldHdf5 file(kHdf5CollectionAt + 4096, 128);
  file.Put(128, Hdf5Header({attribute(kHdf5CollectionAt)}));
  file.Put(kHdf5CollectionAt, Hdf5Collection(5));
  return file.Bytes;
}

// A file whose root group keeps an attribute of a compound type of the given number of members,
// every one a sequence of bytes at the element's start, in as many 16-byte elements as a message
// holds, each naming the collection's 5-byte object (the last one, if missing, an object the
// collection lacks). The attribute lies in a chunk the root header continues to; rereads further
// continuations reach it again, each from 8 bytes further back, over null messages.
inline std::vector<uint8_t> Hdf5CompoundOfSequences(int members, bool missing, int rereads) {
  THdf5Bytes type;
  type.U8(0x36).U8(uint8_t(members)).U8(uint8_t(members >> 8)).U8(0).U32(16);  // compound, version 3
  for (int i = 0; i < members; ++i) {
    const std::string name = std::to_string(i);
    type.Raw(name.c_str(), name.size() + 1).U8(0).Add(Hdf5ByteSequenceType());
  }
  const uint64_t typeBytes = (type.Bytes.size() + 7) / 8 * 8;
  const uint64_t elements = (65528 - 8 - 8 - typeBytes - 16) / 16;
  const uint64_t root = 128, rootBytes = 16 + 24 * uint64_t(rereads + 1);
  const uint64_t chunk = (root + rootBytes + 7) / 8 * 8, nulls = 8 * uint64_t(rereads);
  const uint64_t collection = (chunk + nulls + 65536 + 4095) / 4096 * 4096;
  THdf5Bytes data;
  for (uint64_t e = 0; e < elements; ++e) data.Add(Hdf5SequenceId(5, collection, missing && e + 1 == elements ? 2 : 1));
  const std::vector<uint8_t> attribute = Hdf5Attribute(type.Bytes, elements, false, data.Bytes);
  std::vector<std::vector<uint8_t>> continuations;
  for (int k = 0; k <= rereads; ++k)
    continuations.push_back(Hdf5Continuation(chunk + 8 * uint64_t(k), nulls - 8 * uint64_t(k) + attribute.size()));
  TOldHdf5 file(collection + 4096, root);
  file.Put(root, Hdf5Header(continuations));
  file.Put(chunk + nulls, attribute);  // the null messages before it are zeros
  file.Put(collection, Hdf5Collection(5));
  return file.Bytes;
}

// A file whose root header goes on through chunks continuations, each a single continuation
// message, alternating between two places half the file apart, the last holding an attribute
// naming the collection's 5-byte object (or, if missing, an object it lacks).
inline std::vector<uint8_t> Hdf5AlternatingContinuations(uint64_t chunks, bool missing) {
  const uint64_t root = 128, first = 4096, half = (chunks / 2 + 1) * 24 + 4096;
  auto place = [&](uint64_t i) { return (i % 2 == 0 ? first : first + half) + i / 2 * 24; };
  const uint64_t collection = (first + 2 * half + 4095) / 4096 * 4096;
  const std::vector<uint8_t> attribute =
      Hdf5Attribute(Hdf5ByteSequenceType(), 1, true, Hdf5SequenceId(5, collection, missing ? 2 : 1));
  TOldHdf5 file(collection + 4096, root);
  file.Put(root, Hdf5Header({Hdf5Continuation(place(0), 24)}));
  for (uint64_t i = 0; i + 1 < chunks; ++i)
    file.Put(place(i), Hdf5Continuation(place(i + 1), i + 2 < chunks ? 24 : attribute.size()));
  file.Put(place(chunks - 1), attribute);
  file.Put(collection, Hdf5Collection(5));
  return file.Bytes;
}

// A file whose root group keeps its members in a symbol table as the library lays one out: a tree
// of "TREE" nodes of at most 32 children over "SNOD" nodes of at most 8 entries, each entry naming
// a member's object header (a header of one null message; with tables, a group's: a symbol table
// message naming one empty tree all the members share). With overlapping, the tree's nodes of
// 65,535 children each name places a byte apart across the file instead, as no file of the
// library's does: more places than such a file's bytes could hold objects.
inline std::vector<uint8_t> Hdf5FileOfGroups(uint64_t groups, bool overlapping = false, bool tables = false) {
  constexpr uint64_t kStart = 1024, kLeafEntries = 8, kChildren = 32, kOverlapping = 65535;
  THdf5Bytes body;  // from kStart on
  auto place = [&] { return kStart + body.Bytes.size(); };
  auto tree = [&](uint8_t level, const std::vector<uint64_t>& children) {
    const uint64_t at = place();
    body.Raw("TREE", 4).U8(0).U8(level).U16(uint16_t(children.size())).U64(UINT64_MAX).U64(UINT64_MAX).U64(0);
    for (uint64_t c = 0; c < children.size(); ++c) body.U64(children[c]).U64(c + 1);
    return at;
  };
  std::vector<uint64_t> level;
  if (overlapping) {
    // Each node's children: places a byte apart, from the start of the file on.
    for (uint64_t first = 0; first < groups; first += kOverlapping) {
      std::vector<uint64_t> children;
      for (uint64_t c = first; c < std::min(groups, first + kOverlapping); ++c) children.push_back(c + 1);
      level.push_back(tree(0, children));
    }
  } else {
    THdf5Bytes empty;
    empty.U64(tree(0, {})).U64(0);
    const std::vector<uint8_t> member = Hdf5Header({tables ? Hdf5Message(0x11, empty.Bytes) : Hdf5Message(0x00, {})});
    std::vector<uint64_t> headers;
    for (uint64_t g = 0; g < groups; ++g) {
      headers.push_back(place());
      body.Add(member);
    }
    for (uint64_t first = 0; first < groups; first += kLeafEntries) {
      level.push_back(place());
      const uint64_t entries = std::min(kLeafEntries, groups - first);
      body.Raw("SNOD", 4).U8(1).U8(0).U16(uint16_t(entries));
      for (uint64_t e = 0; e < entries; ++e) body.U64(8 * e).U64(headers[first + e]).U32(0).U32(0).U64(0).U64(0);
    }
  }
  for (uint8_t height = 0; level.size() > 1 || height == 0; ++height) {
    std::vector<uint64_t> above;
    for (size_t first = 0; first < level.size(); first += kChildren)
      above.push_back(tree(height, {level.begin() + std::ptrdiff_t(first),
                                    level.begin() + std::ptrdiff_t(std::min(level.size(), first + kChildren))}));
    level = above;
  }
  THdf5Bytes table;
  table.U64(level[0]).U64(0);
  TOldHdf5 f(place(), 128);
  f.Put(128, Hdf5Header({Hdf5Message(0x11, table.Bytes)}));
  f.Put(kStart, body.Bytes);
  return f.Bytes;
}

}  // namespace lwgis
