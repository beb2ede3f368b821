#pragma once
// Byte-oriented little-endian binary streams that every persistent class writes and reads itself
// through, as versioned records.
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>

#include "foundation/SimpleString.h"

// Base of the failures a record reader can raise; loaders catch it and report a failed load.
class EStreamError : public std::exception {
public:
  const char* what() const noexcept override { return "stream error"; }
};

// A stored record version above the one the reader knows.
class EStreamVersionError : public EStreamError {
public:
  const char* what() const noexcept override { return "record version too new"; }
};

// A count, size, length or code read from a stream that cannot be right (more than the bytes
// left, negative, an unknown type code).
class EStreamFormatError : public EStreamError {
public:
  explicit EStreamFormatError(std::string message) : FMessage(std::move(message)) {}
  const char* what() const noexcept override { return FMessage.c_str(); }

private:
  std::string FMessage;
};

class TSimpleStreamBase {
public:
  explicit TSimpleStreamBase(uint8_t byteOrder = 0) : StreamByteOrder(byteOrder) {}
  virtual ~TSimpleStreamBase() = default;
  bool NeedsSwap() const { return StreamByteOrder != HostByteOrder; }

  uint8_t StreamByteOrder;
  const uint8_t HostByteOrder = 0;
};

class TOStreamBase : public TSimpleStreamBase {
public:
  using TSimpleStreamBase::TSimpleStreamBase;
  virtual bool Fail() const = 0;
  virtual int32_t Write(const void* block, int32_t n) = 0;
  virtual void WriteData(const void* block, int32_t n) = 0;
  virtual void WriteChar(uint8_t byte) = 0;
};

class TIStreamBase : public TSimpleStreamBase {
public:
  using TSimpleStreamBase::TSimpleStreamBase;
  virtual bool Open(const char* path, uint8_t byteOrder) { return false; }
  virtual int64_t Size() = 0;
  virtual int32_t Read(void* block, int32_t n) = 0;
  virtual bool Fail() const = 0;
  virtual void ReadData(void* block, int32_t n) = 0;
  virtual void ReadChar(uint8_t& byte) = 0;
  // Bytes left before the end: every count read from a stream is checked against it.
  virtual int64_t Remaining() = 0;
  // Set once any ReadData or ReadChar came up short: the stream held less than its records.
  bool ShortRead() const { return FShortRead; }
  // Makes sure the rest of the stream is whole before a reader changes anything that a failed
  // load must leave as it was (the open document's own objects). A stream inflated while it is
  // read takes in its rest now and throws EStreamFormatError when the file is damaged or cut
  // short; streams in memory or on a file have nothing to check.
  virtual void ConfirmWhole() {}

protected:
  bool FShortRead = false;
};

// Growable byte buffer under the memory streams. Size is exact; the allocation grows
// geometrically so that many small writes stay linear.
class TSimpleByteArray {
public:
  TSimpleByteArray() = default;
  TSimpleByteArray(const TSimpleByteArray&) = delete;
  TSimpleByteArray& operator=(const TSimpleByteArray&) = delete;
  ~TSimpleByteArray();

  void Resize(int32_t newSize);
  void Reserve(int32_t capacity);
  void Free();

  int32_t Size = 0;
  uint8_t* Data = nullptr;
  bool Owns = true;

private:
  int32_t FCapacity = 0;
};

class TOFileStream : public TOStreamBase {
public:
  explicit TOFileStream(const char* path, uint8_t byteOrder = 0);
  ~TOFileStream() override;
  bool Fail() const override { return FFailed; }
  int32_t Write(const void* block, int32_t n) override;
  void WriteData(const void* block, int32_t n) override;
  void WriteChar(uint8_t byte) override;
  // Writes the bytes over those already at offset, then goes on at the end; false when that fails.
  bool WriteAt(int64_t offset, const void* block, int32_t n);
  // Flushes and closes; false when any write, the flush or the close failed.
  bool Close();

private:
  std::FILE* FFile = nullptr;
  bool FFailed = false;
};

class TIFileStream : public TIStreamBase {
public:
  explicit TIFileStream(const char* path, uint8_t byteOrder = 0);
  ~TIFileStream() override;
  bool Open(const char* path, uint8_t byteOrder) override;
  int64_t Size() override { return FSize; }
  int32_t Read(void* block, int32_t n) override;
  bool Fail() const override { return FFailed; }
  void ReadData(void* block, int32_t n) override;
  void ReadChar(uint8_t& byte) override;
  int64_t Remaining() override { return FSize - FPosition; }

private:
  void CloseFile();
  std::FILE* FFile = nullptr;
  bool FFailed = false;
  int64_t FSize = 0;
  int64_t FPosition = 0;
};

class TOMemStream : public TOStreamBase {
public:
  explicit TOMemStream(TSimpleByteArray& array, uint8_t byteOrder = 0) : TOStreamBase(byteOrder), FArray(array) {}
  bool Fail() const override { return false; }
  int32_t Write(const void* block, int32_t n) override {
    WriteData(block, n);
    return n;
  }
  void WriteData(const void* block, int32_t n) override;
  void WriteChar(uint8_t byte) override;
  int32_t Offset() const { return FOffset; }

private:
  TSimpleByteArray& FArray;
  int32_t FOffset = 0;
};

class TIMemStream : public TIStreamBase {
public:
  TIMemStream(const void* buffer, int64_t size, uint8_t byteOrder = 0)
      : TIStreamBase(byteOrder), FBuffer(static_cast<const uint8_t*>(buffer)), FSize(size < 0 ? 0 : size) {}
  int64_t Size() override { return FSize; }
  int32_t Read(void* block, int32_t n) override;
  bool Fail() const override { return false; }
  void ReadData(void* block, int32_t n) override;
  void ReadChar(uint8_t& byte) override;
  int64_t Remaining() override { return FSize - FOffset; }
  int64_t Offset() const { return FOffset; }

private:
  const uint8_t* FBuffer;
  int64_t FSize;
  int64_t FOffset = 0;
};

// A 16-byte block written and read unchanged.
struct TBlock16 {
  uint8_t Bytes[16] = {};
};

TOStreamBase& operator<<(TOStreamBase& s, bool value);
TOStreamBase& operator<<(TOStreamBase& s, char value);
TOStreamBase& operator<<(TOStreamBase& s, unsigned char value);
TOStreamBase& operator<<(TOStreamBase& s, signed char value);
TOStreamBase& operator<<(TOStreamBase& s, int16_t value);
TOStreamBase& operator<<(TOStreamBase& s, uint16_t value);
TOStreamBase& operator<<(TOStreamBase& s, int32_t value);
TOStreamBase& operator<<(TOStreamBase& s, uint32_t value);
TOStreamBase& operator<<(TOStreamBase& s, float value);
TOStreamBase& operator<<(TOStreamBase& s, const TSimpleString& value);
TOStreamBase& operator<<(TOStreamBase& s, const TBlock16& value);

TIStreamBase& operator>>(TIStreamBase& s, bool& value);
TIStreamBase& operator>>(TIStreamBase& s, char& value);
TIStreamBase& operator>>(TIStreamBase& s, unsigned char& value);
TIStreamBase& operator>>(TIStreamBase& s, signed char& value);
TIStreamBase& operator>>(TIStreamBase& s, int16_t& value);
TIStreamBase& operator>>(TIStreamBase& s, uint16_t& value);
TIStreamBase& operator>>(TIStreamBase& s, int32_t& value);
TIStreamBase& operator>>(TIStreamBase& s, uint32_t& value);
TIStreamBase& operator>>(TIStreamBase& s, float& value);
TIStreamBase& operator>>(TIStreamBase& s, TSimpleString& value);
TIStreamBase& operator>>(TIStreamBase& s, TBlock16& value);

// Reads a record's int32 version and throws EStreamVersionError when it is above `known`.
int32_t ReadVersion(TIStreamBase& s, int32_t known);
// Reads an int32 count of items that take at least `minItemBytes` bytes each in the stream, and
// throws EStreamFormatError when it is negative or more than the bytes left could hold.
int32_t ReadCount(TIStreamBase& s, int64_t minItemBytes);
// Throws EStreamFormatError when `bytes` more cannot come from the stream.
void CheckRemaining(TIStreamBase& s, int64_t bytes);
