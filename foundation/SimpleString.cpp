#include "foundation/SimpleString.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

TSimpleString::TSimpleString() : FText(nullptr), FLength(0) { Assign("", 0); }

// Text of any length is kept: paths longer than a few hundred characters are common here.
TSimpleString::TSimpleString(const char* text) : FText(nullptr), FLength(0) {
  Assign(text ? text : "", text ? std::strlen(text) : 0);
}

TSimpleString::TSimpleString(const char16_t* wideText) : FText(nullptr), FLength(0) {
  if (!wideText) {
    Assign("", 0);
    return;
  }
  std::u16string_view w(wideText);
  std::string u = Utf16ToUtf8(w);
  Assign(u.data(), u.size());
}

// A NUL inside the range ends the text, so the string never holds a NUL before its end.
TSimpleString::TSimpleString(const char* bytes, int32_t count) : FText(nullptr), FLength(0) {
  size_t n = (bytes && count > 0) ? static_cast<size_t>(count) : 0;
  if (n) {
    const void* nul = std::memchr(bytes, 0, n);
    if (nul) n = static_cast<size_t>(static_cast<const char*>(nul) - bytes);
  }
  Assign(bytes ? bytes : "", n);
}

TSimpleString::TSimpleString(const TSimpleString& other) : FText(nullptr), FLength(0) {
  Assign(other.FText, static_cast<size_t>(other.FLength - 1));
}

TSimpleString::TSimpleString(TSimpleString&& other) noexcept : FText(other.FText), FLength(other.FLength) {
  other.FText = nullptr;
  other.FLength = 0;
  other.Assign("", 0);
}

TSimpleString::TSimpleString(uint32_t value) : FText(nullptr), FLength(0) {
  char buf[16];
  int n = std::snprintf(buf, sizeof buf, "%u", value);
  Assign(buf, static_cast<size_t>(n));
}

TSimpleString::TSimpleString(int32_t value) : FText(nullptr), FLength(0) {
  char buf[16];
  int n = std::snprintf(buf, sizeof buf, "%d", value);
  Assign(buf, static_cast<size_t>(n));
}

TSimpleString::TSimpleString(double value) : FText(nullptr), FLength(0) {
  char buf[64];
  int n = std::snprintf(buf, sizeof buf, "%g", value);
  Assign(buf, static_cast<size_t>(n));
}

TSimpleString::TSimpleString(const std::string& text) : FText(nullptr), FLength(0) {
  size_t n = text.size();
  const void* nul = std::memchr(text.data(), 0, n);
  if (nul) n = static_cast<size_t>(static_cast<const char*>(nul) - text.data());
  Assign(text.data(), n);
}

TSimpleString::~TSimpleString() { delete[] FText; }

void TSimpleString::Assign(const char* bytes, size_t count) {
  char* block = new char[count + 1];
  if (count) std::memcpy(block, bytes, count);
  block[count] = 0;
  delete[] FText;
  FText = block;
  FLength = static_cast<int32_t>(count + 1);
}

TSimpleString& TSimpleString::operator=(const TSimpleString& other) {
  if (this != &other && !(*this == other)) Assign(other.FText, static_cast<size_t>(other.FLength - 1));
  return *this;
}

TSimpleString& TSimpleString::operator=(TSimpleString&& other) noexcept {
  if (this != &other) {
    delete[] FText;
    FText = other.FText;
    FLength = other.FLength;
    other.FText = nullptr;
    other.FLength = 0;
    other.Assign("", 0);
  }
  return *this;
}

TSimpleString TSimpleString::operator+(const TSimpleString& other) const {
  TSimpleString result(*this);
  result += other;
  return result;
}

TSimpleString& TSimpleString::operator+=(const TSimpleString& other) {
  size_t a = static_cast<size_t>(FLength - 1), b = static_cast<size_t>(other.FLength - 1);
  char* block = new char[a + b + 1];
  std::memcpy(block, FText, a);
  std::memcpy(block + a, other.FText, b);
  block[a + b] = 0;
  delete[] FText;
  FText = block;
  FLength = static_cast<int32_t>(a + b + 1);
  return *this;
}

bool TSimpleString::operator==(const TSimpleString& other) const {
  return FLength == other.FLength && std::memcmp(FText, other.FText, static_cast<size_t>(FLength)) == 0;
}

bool TSimpleString::operator==(const char* other) const { return *this == TSimpleString(other); }

int TSimpleString::Compare(const char* other) const {
  int r = std::strcmp(FText, other ? other : "");  // strcmp compares as unsigned char
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int32_t TSimpleString::Find(const TSimpleString& other) const {
  const char* p = std::strstr(FText, other.FText);
  return p ? static_cast<int32_t>(p - FText) : -1;
}

TSimpleString TSimpleString::SubString(int32_t position, int32_t count) const {
  int32_t textLength = FLength - 1;
  if (position < 0 || count < 0) return TSimpleString();
  if (static_cast<int64_t>(position) + count <= textLength) return TSimpleString(FText + position, count);
  if (position < textLength) return TSimpleString(FText + position, textLength - position);
  return TSimpleString();
}

char* TSimpleString::NewCharCopy() const {
  char* copy = new char[static_cast<size_t>(FLength)];
  std::memcpy(copy, FText, static_cast<size_t>(FLength));
  return copy;
}

char16_t* TSimpleString::NewWideCopy() const {
  std::u16string w = Utf8ToUtf16(view());
  char16_t* copy = new char16_t[w.size() + 1];
  std::memcpy(copy, w.data(), w.size() * sizeof(char16_t));
  copy[w.size()] = 0;
  return copy;
}

long TSimpleString::ToLong() const { return std::atol(FText); }

bool TSimpleString::StartsWithNoCase(const TSimpleString& prefix) const {
  if (prefix.FLength >= FLength) return false;
  for (int32_t i = 0; i < prefix.FLength - 1; ++i) {
    if (std::tolower(static_cast<unsigned char>(prefix.FText[i])) !=
        std::tolower(static_cast<unsigned char>(FText[i])))
      return false;
  }
  return true;
}

void TSimpleString::RemovePrefix(const TSimpleString& prefix) {
  if (!StartsWithNoCase(prefix)) return;
  TSimpleString rest(FText + prefix.FLength - 1, FLength - prefix.FLength);
  *this = std::move(rest);
}

void TSimpleString::CopyTo(char* buffer, size_t n) const {
  if (!buffer || n == 0) return;
  size_t c = std::min(n - 1, static_cast<size_t>(FLength - 1));
  std::memcpy(buffer, FText, c);
  buffer[c] = 0;
}

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  size_t i = 0, n = text.size();
  auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  while (i < n) {
    unsigned char c = byte(i);
    uint32_t cp = 0xFFFD;
    size_t len = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0 && i + 1 < n && (byte(i + 1) & 0xC0) == 0x80) {
      cp = ((c & 0x1Fu) << 6) | (byte(i + 1) & 0x3Fu);
      len = 2;
      if (cp < 0x80) cp = 0xFFFD;
    } else if ((c & 0xF0) == 0xE0 && i + 2 < n && (byte(i + 1) & 0xC0) == 0x80 && (byte(i + 2) & 0xC0) == 0x80) {
      cp = ((c & 0x0Fu) << 12) | ((byte(i + 1) & 0x3Fu) << 6) | (byte(i + 2) & 0x3Fu);
      len = 3;
      if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    } else if ((c & 0xF8) == 0xF0 && i + 3 < n && (byte(i + 1) & 0xC0) == 0x80 && (byte(i + 2) & 0xC0) == 0x80 &&
               (byte(i + 3) & 0xC0) == 0x80) {
      cp = ((c & 0x07u) << 18) | ((byte(i + 1) & 0x3Fu) << 12) | ((byte(i + 2) & 0x3Fu) << 6) | (byte(i + 3) & 0x3Fu);
      len = 4;
      if (cp < 0x10000 || cp > 0x10FFFF) cp = 0xFFFD;
    }
    i += len;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}
