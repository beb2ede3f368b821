#pragma once
// An owned array of 32-bit words addressed bit by bit: the option and dirty bits of drawable
// objects and sub-meshes.
#include <cstdint>
#include <vector>

class TBitset {
public:
  // `words` words, every bit set or every bit clear.
  explicit TBitset(int32_t words = 1, bool allSet = false)
      : FWords(static_cast<size_t>(words > 0 ? words : 1), allSet ? 0xFFFFFFFFu : 0u) {}

  // Bits beyond the words are clear and cannot be set.
  bool Get(int32_t bit) const {
    size_t word = static_cast<size_t>(bit) / 32;
    return bit >= 0 && word < FWords.size() && (FWords[word] >> (bit % 32) & 1u) != 0;
  }
  void Set(int32_t bit, bool on) {
    size_t word = static_cast<size_t>(bit) / 32;
    if (bit < 0 || word >= FWords.size()) return;
    if (on)
      FWords[word] |= 1u << (bit % 32);
    else
      FWords[word] &= ~(1u << (bit % 32));
  }
  uint32_t GetWord(int32_t index) const { return FWords[static_cast<size_t>(index)]; }
  int32_t WordCount() const { return static_cast<int32_t>(FWords.size()); }

private:
  std::vector<uint32_t> FWords;
};
