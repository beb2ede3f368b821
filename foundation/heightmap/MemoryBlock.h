#pragma once
// A two-dimensional block of typed elements, row by row, owned on the C heap.
#include <cstdint>

class TOStreamBase;
class TIStreamBase;

enum TElementType : uint8_t {
  etInt8 = 0,
  etUInt8 = 1,
  etInt16 = 2,
  etUInt16 = 3,
  etInt32 = 4,
  etUInt32 = 5,
  etFloat = 6,
};

// 1, 1, 2, 2, 4, 4, 4; 0 for a code that names no type.
int32_t ElementSizeOf(int32_t type);

// Converts `count` elements of one type into another by the conversion rules of the heightmap:
// extensions and copies as they are, the 16-bit offset conversions clamped (the highest height
// never wraps to the lowest), and grids of 32-bit integers or floats scaled from their
// minimum..maximum onto 0..the target's scale, clamped (a grid of equal values keeps its values,
// clamped). Source and target must not overlap.
void ConvertElements(const void* source, TElementType sourceType, int64_t count, void* target,
                     TElementType targetType);

class TProgress;

class TMemoryBlock {
public:
  TMemoryBlock();
  TMemoryBlock(TElementType type, int32_t width, int32_t height);
  TMemoryBlock(const TMemoryBlock&) = delete;
  TMemoryBlock& operator=(const TMemoryBlock&) = delete;
  virtual ~TMemoryBlock();

  void Assign(const TMemoryBlock& other);
  // The same copy in slices, stepping the progress (may be null) after each, so that a window
  // stays live while a large block is copied into fresh memory. A copy is never cancelled.
  void Assign(const TMemoryBlock& other, TProgress* progress);
  // Frees the data and allocates width x height zero-filled elements of the current type.
  void SetSize(int32_t width, int32_t height);
  // Converts the elements into the new type, or reallocates them zero-filled with `discard`.
  virtual void SetElementType(TElementType type, bool discard = false);
  virtual int32_t GetWidth() const { return FWidth; }
  virtual int32_t GetHeight() const { return FHeight; }

  void Write(TOStreamBase& s) const;
  // Checks the element size against the type and the dimensions against the bytes left before
  // allocating; on failure the block is left as it was.
  void Read(TIStreamBase& s);

  uint8_t* Data() const { return FData; }
  // The block's full dimensions, whatever GetWidth of a derived class counts.
  int32_t BlockWidth() const { return FWidth; }
  int32_t BlockHeight() const { return FHeight; }
  int32_t ElementSize() const { return FElementSize; }
  TElementType ElementType() const { return FElementType; }
  int64_t ElementCount() const { return int64_t(FWidth) * FHeight; }
  int64_t ByteCount() const { return ElementCount() * FElementSize; }

protected:
  // zeroed: the elements start at zero; otherwise their contents are undefined (for a caller that
  // writes every one of them at once).
  void Allocate(int32_t width, int32_t height, bool zeroed = true);
  void FreeData();
  // Takes over a block allocated with the C heap.
  void Install(uint8_t* data, int32_t width, int32_t height);

  uint8_t* FData = nullptr;
  int32_t FWidth = 0;
  int32_t FHeight = 0;
  int32_t FElementSize = 2;
  TElementType FElementType = etInt16;
};
