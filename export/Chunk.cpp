#include "export/Chunk.h"

#include <cstring>

#include "foundation/Streams.h"

namespace {

void PutInt32(TOStreamBase& s, int32_t value) {
  const uint32_t u = uint32_t(value);
  const uint8_t bytes[4] = {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
  s.WriteData(bytes, 4);
}

}  // namespace

void TChunkList::Write(TOStreamBase& s) const {
  for (int32_t i = 0; i < Count(); ++i) (*this)[i]->Write(s);
}

int32_t TChunkList::TotalSize() const {
  int32_t total = 0;
  for (int32_t i = 0; i < Count(); ++i) total += (*this)[i]->ComputeSize(true);
  return total;
}

int32_t TChunk::ComputeSize(bool withHeader) {
  FSize = DataLength() + FChildren.TotalSize();
  return withHeader ? FSize + 8 : FSize;
}

void TChunk::Read(TIStreamBase& s) {
  if (s.Remaining() < 8) throw EStreamFormatError("chunk header beyond the end of the stream");
  char tag[4];
  uint8_t sizeBytes[4];
  s.ReadData(tag, 4);
  s.ReadData(sizeBytes, 4);
  const int32_t size =
      int32_t(uint32_t(sizeBytes[0]) | uint32_t(sizeBytes[1]) << 8 | uint32_t(sizeBytes[2]) << 16 |
              uint32_t(sizeBytes[3]) << 24);
  if (size < 0 || size > s.Remaining()) throw EStreamFormatError("chunk size beyond the end of the stream");
  std::vector<uint8_t> data(static_cast<size_t>(size));
  if (size > 0) s.ReadData(data.data(), size);
  if (s.ShortRead()) throw EStreamFormatError("chunk shorter than its size");
  std::memcpy(FTag, tag, 4);
  FSize = size;
  FData.swap(data);
}

void TChunk::Write(TOStreamBase& s) const {
  s.WriteData(FTag, 4);
  PutInt32(s, FSize);
  if (!FData.empty()) s.WriteData(FData.data(), DataLength());
  FChildren.Write(s);
}

void TChunk::SetTag(const std::string& tag) {
  for (size_t i = 0; i < 4; ++i) FTag[i] = i < tag.size() ? tag[i] : ' ';
}

void TChunk::AddInt(int32_t value) {
  const uint32_t u = uint32_t(value);
  FData.insert(FData.end(), {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)});
}

void TChunk::AddFloat(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  AddInt(int32_t(bits));
}

void TChunk::AddByte(uint8_t value) { FData.push_back(value); }

void TChunk::AddString(const std::string& text) {
  FData.insert(FData.end(), text.begin(), text.end());
  FData.push_back(0);
}

TChunk* TChunk::AddChild(std::unique_ptr<TChunk> child) { return FChildren.Add(child.release()); }
