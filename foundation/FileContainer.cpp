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

int CompressStream(TOStreamBase& output, TIStreamBase& input, uint32_t* crc) {
  z_stream z{};
  int result = deflateInit(&z, Z_DEFAULT_COMPRESSION);
  if (result != Z_OK) return result;
  if (crc) *crc = static_cast<uint32_t>(crc32(0L, Z_NULL, 0));
  std::vector<uint8_t> in(32768), out(4096);
  int32_t got;
  while ((got = input.Read(in.data(), static_cast<int32_t>(in.size()))) != 0) {
    if (crc) *crc = static_cast<uint32_t>(crc32(*crc, in.data(), static_cast<uInt>(got)));
    z.next_in = in.data();
    z.avail_in = static_cast<uInt>(got);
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
  // The stream is deliberately left unfinished, so deflateEnd reports discarded state
  // (Z_DATA_ERROR); only a failed deflate call counts.
  deflateEnd(&z);
  return result;
}

int DecompressStream(TOStreamBase& output, TIStreamBase& input, uint32_t* crc, int64_t maxOutput) {
  z_stream z{};
  int result = inflateInit(&z);
  if (result != Z_OK) return result;
  if (crc) *crc = static_cast<uint32_t>(crc32(0L, Z_NULL, 0));
  std::vector<uint8_t> in(4096), out(32768);
  int64_t total = 0;
  bool ended = false, tooLarge = false;
  int32_t got;
  while (!tooLarge && (got = input.Read(in.data(), static_cast<int32_t>(in.size()))) != 0) {
    if (ended) continue;  // bytes after a finished stream carry nothing
    z.next_in = in.data();
    z.avail_in = static_cast<uInt>(got);
    do {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      int r = inflate(&z, Z_SYNC_FLUSH);
      size_t produced = out.size() - z.avail_out;
      if (produced) {
        total += static_cast<int64_t>(produced);
        if (total > maxOutput) {
          tooLarge = true;
          break;
        }
        output.Write(out.data(), static_cast<int32_t>(produced));
        if (crc) *crc = static_cast<uint32_t>(crc32(*crc, out.data(), static_cast<uInt>(produced)));
      }
      if (r == Z_STREAM_END) ended = true;
      if (r != Z_OK || produced == 0) break;
    } while (z.avail_out == 0);
  }
  int endResult = inflateEnd(&z);
  return tooLarge ? Z_MEM_ERROR : endResult;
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
    TIMemStream source(body.Data, body.Size);
    if (CompressStream(file, source) != Z_OK) return false;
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

bool LoadCompressedFile(const char* path, TFileHeader& header, const TBodyReader& readBody) {
  try {
    TIFileStream file(path);
    if (file.Fail()) return false;
    header.Read(file);
    if (!header.Valid) return false;
    uint32_t storedCrc = 0;
    uint8_t form = 0;
    file >> storedCrc >> form;
    if (file.ShortRead()) return false;
    TSimpleByteArray body;
    // Most bodies inflate to a few times the file size; start there to save regrowth.
    body.Reserve(static_cast<int32_t>(std::min<int64_t>(file.Remaining() * 4 + 64, 64 << 20)));
    uint32_t crc = 0;
    {
      TOMemStream out(body);
      if (DecompressStream(out, file, &crc) != Z_OK) return false;
    }
    if (crc != storedCrc) return false;
    TIMemStream in(body.Data, body.Size);
    readBody(in);
    return !in.ShortRead();
  } catch (const EStreamError&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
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
