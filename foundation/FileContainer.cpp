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
  // A file of another kind has no version of ours to read: its bytes would read as "newer".
  if (!Valid) return;
  ReadVersion(s, 0);
  if (s.ShortRead()) Valid = false;
}

void TDataFileHeader::Write(TOStreamBase& s) const {
  TFileHeader::Write(s);
  s << int32_t(0);
}

namespace {

constexpr size_t kDeflateChunk = 32768;
constexpr size_t kDeflateOutput = 65536;

// Deflates a block of memory in 32 KB chunks, each ended with a sync flush and never finished,
// writing through the caller's output buffer. Working straight on the caller's bytes saves a copy
// per chunk.
int DeflateChunks(z_stream& z, const uint8_t* data, size_t size, TOStreamBase& output, uint32_t* crc,
                  std::vector<uint8_t>& out) {
  int result = Z_OK;
  if (out.size() < kDeflateOutput) out.resize(kDeflateOutput);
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

int DeflateChunks(z_stream& z, const uint8_t* data, size_t size, TOStreamBase& output, uint32_t* crc) {
  std::vector<uint8_t> out;
  return DeflateChunks(z, data, size, output, crc, out);
}

// The body of a compressed file deflated as its writer writes it, in the container's 32 KB chunks:
// large writes (a map's cells) are deflated straight from the writer's memory, small ones gather
// into one chunk first, so the body is never held in memory as a whole. The checksum of the body
// is taken on the way.
class TDeflateStream final : public TOStreamBase {
public:
  // progress, when given, is stepped by the body's bytes deflated of total.
  explicit TDeflateStream(TOStreamBase& output, TProgress* progress = nullptr, int64_t total = 0)
      : FOutput(output), FProgress(progress), FTotal(total) {}
  ~TDeflateStream() override {
    if (FStarted) deflateEnd(&FZ);
  }
  TDeflateStream(const TDeflateStream&) = delete;
  TDeflateStream& operator=(const TDeflateStream&) = delete;

  bool Start() {
    if (deflateInit(&FZ, Z_DEFAULT_COMPRESSION) != Z_OK) return false;
    FStarted = true;
    FCrc = static_cast<uint32_t>(crc32(0L, Z_NULL, 0));
    return true;
  }
  bool Fail() const override { return FResult != Z_OK || FOutput.Fail(); }
  int32_t Write(const void* block, int32_t n) override {
    WriteData(block, n);
    return n;
  }
  void WriteChar(uint8_t byte) override { WriteData(&byte, 1); }

  void WriteData(const void* block, int32_t n) override {
    if (n <= 0) return;
    auto* p = static_cast<const uint8_t*>(block);
    size_t left = static_cast<size_t>(n);
    // The gathered bytes always hold the body's offset modulo a chunk, so every chunk boundary
    // falls where the whole body deflated in one go would put it.
    if (FGathered > 0) {
      const size_t take = std::min(left, kDeflateChunk - FGathered);
      std::memcpy(FChunk.data() + FGathered, p, take);
      FGathered += take;
      p += take;
      left -= take;
      if (FGathered == kDeflateChunk) Flush();
    }
    if (left >= kDeflateChunk) {
      const size_t whole = left - left % kDeflateChunk;
      Deflate(p, whole);
      p += whole;
      left -= whole;
    }
    if (left > 0) {
      if (FChunk.empty()) FChunk.resize(kDeflateChunk);
      std::memcpy(FChunk.data(), p, left);
      FGathered = left;
    }
  }

  // Deflates the last, partly filled chunk.
  void Flush() {
    if (FGathered == 0) return;
    Deflate(FChunk.data(), FGathered);
    FGathered = 0;
  }
  uint32_t Crc() const { return FCrc; }

private:
  void Deflate(const uint8_t* data, size_t n) {
    // A large block goes in pieces of whole chunks, so the bar moves while it is deflated and the
    // chunk boundaries stay where they were.
    const size_t piece = FProgress ? kProgressPiece : n;
    for (size_t at = 0; at < n; at += piece) {
      const size_t m = std::min(piece, n - at);
      int r = DeflateChunks(FZ, data + at, m, FOutput, &FCrc, FOut);
      if (r != Z_OK) FResult = r;
      FDeflated += static_cast<int64_t>(m);
      if (FProgress) FProgress->Step(std::min(FDeflated, FTotal), FTotal);
    }
  }

  static constexpr size_t kProgressPiece = 32 * kDeflateChunk;

  TOStreamBase& FOutput;
  TProgress* FProgress;
  int64_t FTotal;
  int64_t FDeflated = 0;
  z_stream FZ{};
  bool FStarted = false;
  int FResult = Z_OK;
  uint32_t FCrc = 0;
  std::vector<uint8_t> FChunk;
  size_t FGathered = 0;
  std::vector<uint8_t> FOut;
};

// Packed bytes taken from the file per read while inflating.
constexpr int64_t kInflateInput = int64_t(256) << 10;
// Deflate codes at most 1032 bytes with one packed byte: the most that the packed bytes left can
// still give.
constexpr int64_t kMostInflatedPerByte = 1032;

// The body of a compressed file inflated as its reader reads it: each read inflates straight into
// the reader's own buffer (a heightmap's cells, a picture's pixels), so a large body is neither
// held in memory twice nor copied. The checksum is taken over the bytes as they come out; whether
// the file was whole is judged when the reader is done (or earlier, through ConfirmWhole). The
// bytes left are not known before they are inflated: Remaining gives the most the packed bytes
// left could still give, which bounds every count and size a record reads as before.
class TInflateStream final : public TIStreamBase {
public:
  // progress, when given, is stepped by the packed bytes taken of all the file had left; a body
  // of more than limit bytes is too large.
  TInflateStream(TIStreamBase& packed, uint32_t storedCrc, int64_t limit, TProgress* progress = nullptr)
      : FPacked(packed),
        FStoredCrc(storedCrc),
        FProgress(progress),
        FPackedTotal(packed.Remaining()),
        FLimit(limit) {}
  ~TInflateStream() override {
    if (FStarted) inflateEnd(&FZ);
  }
  TInflateStream(const TInflateStream&) = delete;
  TInflateStream& operator=(const TInflateStream&) = delete;

  bool Start() {
    if (inflateInit(&FZ) != Z_OK) return false;
    FStarted = true;
    // The container's checksum covers the body; zlib's own Adler-32 of it would only repeat the
    // work (and a stream left open after a flush has none to test).
    inflateValidate(&FZ, 0);
    FCrc = static_cast<uint32_t>(crc32(0L, Z_NULL, 0));
    return true;
  }

  int64_t Size() override { return FDelivered + Remaining(); }
  bool Fail() const override { return false; }
  void ReadData(void* block, int32_t n) override {
    if (n > 0 && Read(block, n) != n) FShortRead = true;
  }
  void ReadChar(uint8_t& byte) override { ReadData(&byte, 1); }

  int32_t Read(void* block, int32_t n) override {
    if (n <= 0) return 0;
    int32_t got = 0;
    if (FConfirmed) {
      got = static_cast<int32_t>(std::min<int64_t>(n, FRest.Size - FRestOffset));
      if (got > 0) std::memcpy(block, FRest.Data + FRestOffset, static_cast<size_t>(got));
      FRestOffset += got;
    } else {
      got = Inflate(static_cast<uint8_t*>(block), n);
    }
    FDelivered += got;
    return got;
  }

  int64_t Remaining() override {
    if (FConfirmed) return FRest.Size - FRestOffset;
    if (Stopped()) return 0;
    const int64_t packed = FPacked.Remaining() + FZ.avail_in;
    const int64_t most = FLimit - FProduced;
    // One more packed byte's worth covers output that zlib holds back between calls.
    return packed + 1 < most / kMostInflatedPerByte ? (packed + 1) * kMostInflatedPerByte : most;
  }

  void ConfirmWhole() override {
    if (FConfirmed) return;
    while (!Stopped()) {
      const int32_t at = FRest.Size;
      const int32_t step = static_cast<int32_t>(std::min<int64_t>(65536, INT32_MAX - int64_t(at)));
      if (step == 0) {
        FTooLarge = true;
        break;
      }
      FRest.Resize(at + step);
      const int32_t got = Inflate(FRest.Data + at, step);
      FRest.Resize(at + got);
      if (got == 0) break;
    }
    FConfirmed = true;
    if (!Whole() || !ChecksumMatches()) throw EStreamFormatError("the file is damaged or cut short");
  }

  // Inflates whatever the reader left, so that the checksum covers the whole body.
  void Drain() {
    if (FConfirmed) return;
    std::vector<uint8_t> scratch;
    while (!Stopped()) {
      if (scratch.empty()) scratch.resize(65536);
      if (Inflate(scratch.data(), static_cast<int32_t>(scratch.size())) == 0) break;
    }
  }

  bool TooLarge() const { return FTooLarge; }
  bool ReadFailed() const { return FReadFailed; }
  // Every packed byte was taken by the stream and none was refused: nothing follows a final
  // block, and a stream left open (as the writer leaves it, after a flush) ran to its last byte.
  // Whether the body came out whole is the checksum's to say.
  bool Whole() { return !FDamaged && !FTooLarge && !FReadFailed && FZ.avail_in == 0 && FPacked.Remaining() == 0; }
  bool ChecksumMatches() const { return FCrc == FStoredCrc; }

private:
  bool Stopped() const { return FEnded || FDamaged || FTooLarge || FReadFailed; }

  void Refill() {
    const int64_t left = FPacked.Remaining();
    if (left <= 0) return;
    if (FIn.empty()) FIn.resize(static_cast<size_t>(std::min(left, kInflateInput)));
    const int32_t want = static_cast<int32_t>(std::min<int64_t>(left, static_cast<int64_t>(FIn.size())));
    const int32_t got = FPacked.Read(FIn.data(), want);
    if (got != want) FReadFailed = true;
    FZ.next_in = FIn.data();
    FZ.avail_in = static_cast<uInt>(std::max(got, 0));
    if (FProgress) FProgress->Step(FPackedTotal - FPacked.Remaining(), FPackedTotal);
  }

  // Up to n bytes of the body into out; fewer once the stream ends, is damaged, or the file
  // runs out.
  int32_t Inflate(uint8_t* out, int32_t n) {
    int32_t done = 0;
    while (done < n && !Stopped()) {
      if (FZ.avail_in == 0) Refill();
      // One byte past the largest body shows a body that is too large.
      const int64_t room = std::min<int64_t>(n - done, FLimit - FProduced + 1);
      FZ.next_out = out + done;
      FZ.avail_out = static_cast<uInt>(room);
      const uInt inBefore = FZ.avail_in;
      const int r = inflate(&FZ, Z_SYNC_FLUSH);
      const int32_t produced = static_cast<int32_t>(room - FZ.avail_out);
      if (produced > 0) FCrc = static_cast<uint32_t>(crc32(FCrc, out + done, static_cast<uInt>(produced)));
      done += produced;
      FProduced += produced;
      if (FProduced > FLimit) {
        FTooLarge = true;
        done -= static_cast<int32_t>(FProduced - FLimit);
        FProduced = FLimit;
        break;
      }
      if (r == Z_STREAM_END) {
        FEnded = true;
      } else if (r == Z_DATA_ERROR || r == Z_NEED_DICT || r == Z_MEM_ERROR || r == Z_STREAM_ERROR) {
        FDamaged = true;
      } else if (produced == 0 && FZ.avail_in == inBefore && (FZ.avail_in != 0 || FPacked.Remaining() == 0)) {
        break;  // nothing more comes: the file's packed bytes are all taken
      }
    }
    return done;
  }

  TIStreamBase& FPacked;
  const uint32_t FStoredCrc;
  TProgress* FProgress;
  const int64_t FPackedTotal;
  const int64_t FLimit;
  z_stream FZ{};
  bool FStarted = false;
  std::vector<uint8_t> FIn;
  uint32_t FCrc = 0;
  int64_t FProduced = 0;   // bytes inflated so far
  int64_t FDelivered = 0;  // bytes handed to the reader
  bool FEnded = false;
  bool FDamaged = false;
  bool FTooLarge = false;
  bool FReadFailed = false;
  // After ConfirmWhole: the rest of the body, inflated and checked, read from memory.
  bool FConfirmed = false;
  TSimpleByteArray FRest;
  int64_t FRestOffset = 0;
};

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

// Counts what a writer writes and keeps none of it.
class TCountingStream final : public TOStreamBase {
public:
  bool Fail() const override { return false; }
  int32_t Write(const void*, int32_t n) override {
    Count += std::max(n, 0);
    return n;
  }
  void WriteData(const void*, int32_t n) override { Count += std::max(n, 0); }
  void WriteChar(uint8_t) override { ++Count; }
  int64_t Count = 0;
};

bool WriteContainer(const char* path, const TFileHeader& header, const TBodyWriter& writeBody, bool compressed,
                    TProgress* progress = nullptr) {
  if (!path) return false;
  TSimpleByteArray head;
  {
    TOMemStream h(head);
    header.Write(h);
    // The body's checksum is known only once the body is written; it takes its place in front
    // of the body then.
    if (compressed) h << uint32_t(0);
    h << static_cast<uint8_t>(compressed ? 1 : 0);
  }
  TSafeFileWriter safe(path);
  TOFileStream file(safe.TempPath());
  if (file.Fail()) return false;
  file.Write(head.Data, head.Size);
  if (compressed) {
    int64_t total = 0;
    if (progress) {
      TCountingStream counter;
      writeBody(counter);
      total = counter.Count;
      progress->Step(0, total);
    }
    TDeflateStream body(file, progress, total);
    if (!body.Start()) return false;
    writeBody(body);
    body.Flush();
    if (body.Fail()) return false;
    TSimpleByteArray crc;
    TOMemStream c(crc);
    c << body.Crc();
    if (!file.WriteAt(head.Size - 5, crc.Data, crc.Size)) return false;
  } else {
    writeBody(file);
  }
  if (!file.Close()) return false;
  return safe.Commit();
}

}  // namespace

bool SaveCompressedFile(const char* path, const TFileHeader& header, const TBodyWriter& writeBody,
                        TProgress* progress) {
  return WriteContainer(path, header, writeBody, true, progress);
}

bool SaveRawFile(const char* path, const TFileHeader& header, const TBodyWriter& writeBody) {
  return WriteContainer(path, header, writeBody, false);
}

bool LoadCompressedFile(const char* path, TFileHeader& header, const TBodyReader& readBody, std::string* failure,
                        TBodyReading reading, TProgress* progress) {
  auto fail = [failure](const std::string& why) {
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
    // A body checked before it is read is held whole in one array; one read as it inflates is not.
    const int64_t limit = reading == TBodyReading::AfterCheck ? MaxInflatedBody : MaxStreamedBody;
    if (file.Remaining() > limit) return fail("the file is too large");
    TInflateStream body(file, storedCrc, limit, progress);
    if (!body.Start()) return fail("out of memory");
    std::string readerFailure;
    try {
      if (reading == TBodyReading::AfterCheck) body.ConfirmWhole();
      readBody(body);
      if (body.ShortRead()) readerFailure = "its contents end early";
    } catch (const EStreamVersionError&) {
      readerFailure = "it was written by a newer version of the program";
    } catch (const EStreamError& e) {
      readerFailure = std::string("its contents cannot be read: ") + e.what();
    } catch (const std::bad_alloc&) {
      readerFailure = "out of memory";
    }
    // One rule, whatever the reader took or left: the body loads when the stream inflates whole
    // (without damage, every byte of the file taken by the stream, with or without its final
    // block) and the body's checksum matches. A damaged or cut file is named as such before any
    // record it happened to break.
    body.Drain();
    if (body.TooLarge()) return fail("its contents are too large");
    if (!body.Whole()) return fail(body.ReadFailed() ? "the file could not be read" : "the file is damaged");
    if (!body.ChecksumMatches())
      return fail("the file is damaged or cut short (its contents do not match their checksum)");
    if (!readerFailure.empty()) return fail(readerFailure);
    return true;
  } catch (const EStreamVersionError&) {
    return fail("it was written by a newer version of the program");
  } catch (const EStreamError& e) {
    return fail(std::string("its contents cannot be read: ") + e.what());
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
