#include "foundation/FileContainer.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/SafeFile.h"

TFileHeader::TFileHeader(const TSimpleString& name) : Name(name) {}

void TFileHeader::GetNameField(char* buffer, int32_t n) const {
  if (!buffer || n <= 0) return;
  int32_t c = Name.TextLength();
  int32_t copied = std::min(c, n);
  std::memcpy(buffer, Name.c_str(), static_cast<size_t>(copied));
  if (c < n)
    buffer[c] = 0;
  else
    buffer[n - 1] = 0;
}

void TFileHeader::Read(TIStreamBase& s) {
  char field[21] = {};
  s.ReadData(field, 20);
  field[19] = 0;
  Valid = false;
  if (s.ShortRead()) return;
  if (!(TSimpleString(field) == Name)) return;
  Valid = true;
  ReadVersion(s, 0);
  s >> Number1 >> Number2 >> Reserved;
  if (s.ShortRead()) Valid = false;
}

void TFileHeader::Write(TOStreamBase& s) const {
  char field[20] = {};
  GetNameField(field, 20);
  s.WriteData(field, 20);
  s << int32_t(0) << Number1 << Number2 << Reserved;
}

void TDataFileHeader::Read(TIStreamBase& s) {
  TFileHeader::Read(s);
  ReadVersion(s, 0);
  if (s.ShortRead()) Valid = false;
}

void TDataFileHeader::Write(TOStreamBase& s) const {
  TFileHeader::Write(s);
  s << int32_t(0);
}

namespace {

constexpr size_t kDeflateChunk = 32768;

// Deflates a block of memory in 32 KB chunks, each ended with a sync flush and never finished,
// writing through a 64 KB buffer. Working straight on the caller's bytes saves a copy per chunk.
int DeflateChunks(z_stream& z, const uint8_t* data, size_t size, TOStreamBase& output, uint32_t* crc) {
  int result = Z_OK;
  std::vector<uint8_t> out(65536);
  for (size_t offset = 0; offset < size; offset += kDeflateChunk) {
    size_t n = std::min(kDeflateChunk, size - offset);
    if (crc) *crc = static_cast<uint32_t>(crc32(*crc, data + offset, static_cast<uInt>(n)));
    z.next_in = const_cast<uint8_t*>(data + offset);
    z.avail_in = static_cast<uInt>(n);
    do {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      int r = deflate(&z, Z_SYNC_FLUSH);
      size_t produced = out.size() - z.avail_out;
      if (produced) output.Write(out.data(), static_cast<int32_t>(produced));
      if (r == Z_STREAM_ERROR) result = r;
      if (r != Z_OK || produced == 0) break;
    } while (z.avail_out == 0);
  }
  return result;
}

// Inflates one block of input, appending to the array at its current size. Returns false once the
// output would pass maxOutput. A stream with or without its final block is accepted; input after a
// final block is left untaken, and a damaged stream stops producing and is marked damaged.
struct TInflater {
  z_stream Z{};
  bool Ended = false;
  bool TooLarge = false;
  bool Damaged = false;
  int64_t Total = 0;

  // Every byte fed was taken as part of the stream and none was refused: nothing follows a final
  // block, and a stream left open (as the writer leaves it, after a flush) ran to its last byte.
  // Whether the body came out whole is the checksum's to say.
  bool Whole() const { return !Damaged && !TooLarge && Z.avail_in == 0; }

  bool Feed(const uint8_t* data, size_t size, TSimpleByteArray& out, uint32_t* crc, int64_t maxOutput) {
    if (Ended || TooLarge) return !TooLarge;
    Z.next_in = const_cast<uint8_t*>(data);
    Z.avail_in = static_cast<uInt>(size);
    for (;;) {
      // Grow the output geometrically and inflate straight into it.
      int64_t room = static_cast<int64_t>(out.Size) + 65536;
      if (room > maxOutput + 1) room = maxOutput + 1;
      if (room > INT32_MAX) room = INT32_MAX;
      int32_t before = out.Size;
      if (room <= before) {
        TooLarge = true;
        return false;
      }
      out.Resize(static_cast<int32_t>(room));
      Z.next_out = out.Data + before;
      Z.avail_out = static_cast<uInt>(room - before);
      int r = inflate(&Z, Z_SYNC_FLUSH);
      size_t produced = static_cast<size_t>(room - before) - Z.avail_out;
      out.Resize(before + static_cast<int32_t>(produced));
      if (produced && crc) *crc = static_cast<uint32_t>(crc32(*crc, out.Data + before, static_cast<uInt>(produced)));
      Total += static_cast<int64_t>(produced);
      if (Total > maxOutput) {
        out.Resize(out.Size - static_cast<int32_t>(Total - maxOutput));
        TooLarge = true;
        return false;
      }
      if (r == Z_STREAM_END) Ended = true;
      if (r == Z_DATA_ERROR || r == Z_NEED_DICT || r == Z_MEM_ERROR || r == Z_STREAM_ERROR) Damaged = true;
      if (r != Z_OK || produced == 0 || Z.avail_out != 0) break;
    }
    return true;
  }
};

}  // namespace

int CompressStream(TOStreamBase& output, TIStreamBase& input, uint32_t* crc) {
  z_stream z{};
  int result = deflateInit(&z, Z_DEFAULT_COMPRESSION);
  if (result != Z_OK) return result;
  if (crc) *crc = static_cast<uint32_t>(crc32(0L, Z_NULL, 0));
  std::vector<uint8_t> in(kDeflateChunk);
  int32_t got;
  while ((got = input.Read(in.data(), static_cast<int32_t>(in.size()))) != 0) {
    int r = DeflateChunks(z, in.data(), static_cast<size_t>(got), output, crc);
    if (r != Z_OK) result = r;
  }
  // The stream is deliberately left unfinished, so deflateEnd reports discarded state
  // (Z_DATA_ERROR); only a failed deflate call counts.
  deflateEnd(&z);
  return result;
}

int DecompressStream(TOStreamBase& output, TIStreamBase& input, uint32_t* crc, int64_t maxOutput) {
  TInflater inflater;
  int result = inflateInit(&inflater.Z);
  if (result != Z_OK) return result;
  if (crc) *crc = static_cast<uint32_t>(crc32(0L, Z_NULL, 0));
  std::vector<uint8_t> in(4096);
  TSimpleByteArray out;
  int32_t got;
  while ((got = input.Read(in.data(), static_cast<int32_t>(in.size()))) != 0) {
    out.Resize(0);
    bool ok = inflater.Feed(in.data(), static_cast<size_t>(got), out, crc, maxOutput);
    if (out.Size) output.Write(out.Data, out.Size);
    if (!ok) break;
  }
  inflateEnd(&inflater.Z);
  return inflater.TooLarge ? Z_MEM_ERROR : Z_OK;
}

uint32_t ByteArrayCRC32(const TSimpleByteArray& array) {
  uLong c = crc32(0L, Z_NULL, 0);
  if (array.Size > 0) c = crc32(c, array.Data, static_cast<uInt>(array.Size));
  return static_cast<uint32_t>(c);
}

namespace {

bool WriteContainer(const char* path, const TFileHeader& header, const TBodyWriter& writeBody, bool compressed) {
  if (!path) return false;
  TSimpleByteArray head, body;
  {
    TOMemStream h(head);
    header.Write(h);
    TOMemStream b(body);
    writeBody(b);
    if (compressed) h << ByteArrayCRC32(body);
    h << static_cast<uint8_t>(compressed ? 1 : 0);
  }
  TSafeFileWriter safe(path);
  TOFileStream file(safe.TempPath());
  if (file.Fail()) return false;
  file.Write(head.Data, head.Size);
  if (compressed) {
    z_stream z{};
    if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK) return false;
    int r = DeflateChunks(z, body.Data, static_cast<size_t>(body.Size), file, nullptr);
    deflateEnd(&z);
    if (r != Z_OK) return false;
  } else {
    file.Write(body.Data, body.Size);
  }
  if (!file.Close()) return false;
  return safe.Commit();
}

}  // namespace

bool SaveCompressedFile(const char* path, const TFileHeader& header, const TBodyWriter& writeBody) {
  return WriteContainer(path, header, writeBody, true);
}

bool SaveRawFile(const char* path, const TFileHeader& header, const TBodyWriter& writeBody) {
  return WriteContainer(path, header, writeBody, false);
}

bool LoadCompressedFile(const char* path, TFileHeader& header, const TBodyReader& readBody, std::string* failure) {
  auto fail = [failure](const char* why) {
    if (failure) *failure = why;
    return false;
  };
  try {
    TIFileStream file(path);
    if (file.Fail()) return fail("the file could not be opened");
    header.Read(file);
    if (!header.Valid) return fail("it is not a file of this kind");
    uint32_t storedCrc = 0;
    uint8_t form = 0;
    file >> storedCrc >> form;
    if (file.ShortRead()) return fail("the file is cut short");
    if (file.Remaining() > MaxInflatedBody) return fail("the file is too large");
    std::vector<uint8_t> packed(static_cast<size_t>(file.Remaining()));
    if (!packed.empty()) file.ReadData(packed.data(), static_cast<int32_t>(packed.size()));
    if (file.ShortRead()) return fail("the file could not be read");
    TSimpleByteArray body;
    // Most bodies inflate to a few times the file size; start there to save regrowth.
    body.Reserve(static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(packed.size()) * 4 + 64, 256 << 20)));
    TInflater inflater;
    if (inflateInit(&inflater.Z) != Z_OK) return fail("out of memory");
    uint32_t crc = static_cast<uint32_t>(crc32(0L, Z_NULL, 0));
    // One rule: the body loads when the stream inflates whole (without damage, every byte of the
    // file taken by the stream, with or without its final block) and the body's checksum matches.
    // A damaged stream, bytes after its final block, or a body short of its checksum is refused.
    const bool whole = packed.empty() ||
                       (inflater.Feed(packed.data(), packed.size(), body, &crc, MaxInflatedBody) && inflater.Whole());
    const bool tooLarge = inflater.TooLarge;
    inflateEnd(&inflater.Z);
    if (tooLarge) return fail("its contents are too large");
    if (!whole) return fail("the file is damaged");
    if (crc != storedCrc) return fail("the file is damaged or cut short (its contents do not match their checksum)");
    TIMemStream in(body.Data, body.Size);
    readBody(in);
    if (in.ShortRead()) return fail("its contents end early");
    return true;
  } catch (const EStreamVersionError&) {
    return fail("it was written by a newer version of the program");
  } catch (const EStreamError& e) {
    if (failure) *failure = std::string("its contents cannot be read: ") + e.what();
    return false;
  } catch (const std::bad_alloc&) {
    return fail("out of memory");
  }
}

bool LoadRawFile(const char* path, TFileHeader& header, const TBodyReader& readBody) {
  try {
    TIFileStream file(path);
    if (file.Fail()) return false;
    header.Read(file);
    if (!header.Valid) return false;
    uint8_t form = 0;
    file >> form;
    if (file.ShortRead()) return false;
    if (file.Remaining() > MaxInflatedBody) return false;
    std::vector<uint8_t> body(static_cast<size_t>(file.Remaining()));
    if (!body.empty()) file.ReadData(body.data(), static_cast<int32_t>(body.size()));
    if (file.ShortRead()) return false;
    TIMemStream in(body.data(), static_cast<int64_t>(body.size()));
    readBody(in);
    return !in.ShortRead();
  } catch (const EStreamError&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
}
