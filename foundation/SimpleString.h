#pragma once
// Owned 8-bit text (UTF-8 in memory) with its length counted including the terminating NUL.
#include <cstdint>
#include <string>
#include <string_view>

class TSimpleString {
public:
  TSimpleString();
  TSimpleString(const char* text);
  explicit TSimpleString(const char16_t* wideText);
  TSimpleString(const char* bytes, int32_t count);
  TSimpleString(const TSimpleString& other);
  TSimpleString(TSimpleString&& other) noexcept;
  explicit TSimpleString(uint32_t value);
  explicit TSimpleString(int32_t value);
  explicit TSimpleString(double value);
  explicit TSimpleString(const std::string& text);
  ~TSimpleString();

  TSimpleString& operator=(const TSimpleString& other);
  TSimpleString& operator=(TSimpleString&& other) noexcept;
  TSimpleString operator+(const TSimpleString& other) const;
  TSimpleString& operator+=(const TSimpleString& other);

  bool operator==(const TSimpleString& other) const;
  bool operator==(const char* other) const;
  bool operator!=(const TSimpleString& other) const { return !(*this == other); }
  bool operator!=(const char* other) const { return !(*this == other); }
  bool operator<(const TSimpleString& other) const { return Compare(other.c_str()) < 0; }

  // strcmp order over unsigned bytes: -1, 0 or 1.
  int Compare(const char* other) const;
  // Byte index of the first occurrence of the other text, -1 when absent.
  int32_t Find(const TSimpleString& other) const;
  TSimpleString SubString(int32_t position, int32_t count) const;

  // New arrays the caller frees with delete[].
  char* NewCharCopy() const;
  char16_t* NewWideCopy() const;
  long ToLong() const;

  bool StartsWithNoCase(const TSimpleString& prefix) const;
  void RemovePrefix(const TSimpleString& prefix);

  // Bytes of the block, the terminating NUL included (the empty string has length 1).
  int32_t Length() const { return FLength; }
  // Characters before the NUL.
  int32_t TextLength() const { return FLength - 1; }
  bool IsEmpty() const { return FLength <= 1; }
  const char* c_str() const { return FText; }
  std::string str() const { return std::string(FText, static_cast<size_t>(FLength - 1)); }
  std::string_view view() const { return std::string_view(FText, static_cast<size_t>(FLength - 1)); }

  // Copies the text into a fixed buffer of n bytes, always NUL-terminated when n > 0.
  void CopyTo(char* buffer, size_t n) const;

private:
  void Assign(const char* bytes, size_t count);
  char* FText;
  int32_t FLength;
};

// UTF-8 <-> UTF-16 conversions used by the streams and the wide constructor. Malformed input
// becomes U+FFFD, so the result is always valid text.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);
