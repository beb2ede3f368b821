#include "texture/ColourMapList.h"

#include <vector>

uint32_t LerpColour(uint32_t a, uint32_t b, float t) {
  uint32_t result = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    int32_t ca = static_cast<int32_t>((a >> shift) & 0xFF);
    int32_t cb = static_cast<int32_t>((b >> shift) & 0xFF);
    float v = static_cast<float>(cb - ca) * t + static_cast<float>(ca);
    int32_t c = v >= 255.0f ? 255 : v > 0.0f ? static_cast<int32_t>(v) : 0;
    result |= static_cast<uint32_t>(c) << shift;
  }
  return result;
}

TColourMapList::TColourMapList(const TColourMapList& other) { Assign(other); }

TColourMapList& TColourMapList::operator=(const TColourMapList& other) {
  Assign(other);
  return *this;
}

void TColourMapList::Assign(const TColourMapList& other) {
  if (&other == this) return;
  Clear();
  for (int32_t i = 0; i < other.Count(); ++i) Add(other.Colour(i));
}

TColourMapCell* TColourMapList::Add(uint32_t colour) {
  auto* cell = new TColourMapCell{colour};
  TTemplateList<TColourMapCell>::Add(cell);
  return cell;
}

void TColourMapList::RemoveAndDelete(TColourMapCell* cell) {
  if (IndexOf(cell) < 0) return;
  Remove(cell);
  delete cell;
}

void TColourMapList::Swap(int32_t i, int32_t j) {
  if (i < 0 || j < 0 || i >= FCount || j >= FCount) return;
  std::swap(FItems[i], FItems[j]);
}

uint32_t TColourMapList::GetColour(float t) const {
  int32_t n = FCount;
  if (n == 0) return 0;
  if (n == 1) return Colour(0);
  // Held to 0..1 (NaN counts as 0), so the segment index stays inside the list.
  if (!(t > 0.0f)) t = 0.0f;
  if (t > 1.0f) t = 1.0f;
  float step = 1.0f / static_cast<float>(n - 1);
  int32_t k = static_cast<int32_t>(t / step);
  if (k > n - 2) k = n - 2;
  float local = (t - static_cast<float>(k) * step) / step;
  return LerpColour(Colour(k), Colour(k + 1), local);
}

void TColourMapList::Read(TIStreamBase& s) {
  int32_t ignored = 0;
  s >> ignored;
  int32_t n = ReadCount(s, 4);
  std::vector<uint32_t> colours(static_cast<size_t>(n));
  for (uint32_t& c : colours) s >> c;
  Clear();
  for (uint32_t c : colours) Add(c);
}

void TColourMapList::Write(TOStreamBase& s) const {
  s << int32_t(0) << FCount;
  for (int32_t i = 0; i < FCount; ++i) s << Colour(i);
}
