#pragma once
// The container every data file shares: a small header naming the file kind, then either the CRC
// of the body, a byte 1 and the body deflated with sync flushes (compressed form), or a byte 0 and
// the raw body (object files).
#include <climits>
#include <cstdint>
#include <functional>
#include <string>

#include "foundation/Progress.h"
#include "foundation/SimpleString.h"
#include "foundation/Streams.h"

class TFileHeader {
public:
  explicit TFileHeader(const TSimpleString& name);
  virtual ~TFileHeader() = default;
  virtual void Read(TIStreamBase& s);
  virtual void Write(TOStreamBase& s) const;

  // Copies the name into a field of n bytes: at most n - 1 characters and a NUL.
  void GetNameField(char* buffer, int32_t n) const;

  TSimpleString Name;
  uint32_t Number1 = 1;
  uint32_t Number2 = 0;
  TBlock16 Reserved;
  bool Valid = false;
};

// The header of one file kind: the base record followed by its own int32 version 0.
class TDataFileHeader : public TFileHeader {
public:
  explicit TDataFileHeader(const TSimpleString& name, uint32_t number2 = 0) : TFileHeader(name) { Number2 = number2; }
  void Read(TIStreamBase& s) override;
  void Write(TOStreamBase& s) const override;
};

// Largest body the loaders inflate into one byte array (whose size is an int32); anything bigger
// is not one of our files.
constexpr int64_t MaxInflatedBody = INT32_MAX;
// Largest body inflated as its reader reads it (TBodyReading::AsRead). Such a body goes straight
// into its records' own blocks, each checked against what the packed bytes left can still give,
// so no array holds it whole: a project of the largest map holds a 16384 x 16384 block for the
// live map and one for each layer (an eroded map with its "Erosion" and "Deposit" layers alone
// passes 2 GiB). The bound only keeps the sums of bytes in range.
constexpr int64_t MaxStreamedBody = int64_t(1) << 40;

// Deflates all of the input into the output in 32 KB chunks, each ended with a sync flush and
// never finished. Returns Z_OK, or the zlib error of a failed deflate call.
int CompressStream(TOStreamBase& output, TIStreamBase& input, uint32_t* crc = nullptr);
// Inflates the input into the output, accepting a stream with or without its final block.
// Stops with Z_MEM_ERROR once more than maxOutput bytes came out.
int DecompressStream(TOStreamBase& output, TIStreamBase& input, uint32_t* crc = nullptr,
                     int64_t maxOutput = MaxInflatedBody);
uint32_t ByteArrayCRC32(const TSimpleByteArray& array);

using TBodyWriter = std::function<void(TOStreamBase&)>;
using TBodyReader = std::function<void(TIStreamBase&)>;

// How a compressed body reaches its reader. AfterCheck: the whole body is inflated and its
// checksum tested before the reader sees a byte. AsRead: the body is inflated straight into the
// reader's own buffers as it reads (a large map is neither held twice nor copied) and judged once
// the reader is done; such a reader fills only fresh objects and calls ConfirmWhole on the stream
// before it changes anything else.
enum class TBodyReading { AfterCheck, AsRead };

// Compressed form. Save writes through a temporary file and returns false when any write fails,
// leaving an existing file untouched; the body is deflated as the writer writes it. Load returns
// false on a missing file, a wrong name, a damaged stream, a CRC mismatch, a body shorter than its
// records, or a record reader's EStreamError; the reader should fill a fresh object that the
// caller swaps in only on success. A damaged or cut file is named as such whatever record it
// broke. A failed load puts the reason, in words for a message, into failure when it is given.
// A given progress is stepped as the bytes go: the body's bytes deflated of all it holds on save
// (the writer is then run once more beforehand, only to count them), the file's bytes taken on
// load; its answer is not asked, as neither stops half-way.
bool SaveCompressedFile(const char* path, const TFileHeader& header, const TBodyWriter& writeBody,
                        TProgress* progress = nullptr);
bool LoadCompressedFile(const char* path, TFileHeader& header, const TBodyReader& readBody,
                        std::string* failure = nullptr, TBodyReading reading = TBodyReading::AfterCheck,
                        TProgress* progress = nullptr);

// Raw form: header, byte 0, the body straight on the file, no checksum.
bool SaveRawFile(const char* path, const TFileHeader& header, const TBodyWriter& writeBody);
bool LoadRawFile(const char* path, TFileHeader& header, const TBodyReader& readBody);
