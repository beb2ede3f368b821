#pragma once
// The height grid: a TMemoryBlock stored with a one-cell border around the map. Cell (x, y) of a
// W x H map lives at block row y + 1, column x + 1; the border lets 3 x 3 neighbourhood reads at
// the map's edge go without tests. Keeps the minimum and maximum of its cells, widened by the
// per-cell setters and recomputed by RecalcMinMax.
#include <cstdint>
#include <span>
#include <memory>
#include <string>

#include "foundation/AreaRect.h"
#include "foundation/geometry/Vector.h"
#include "foundation/heightmap/CellGradient.h"
#include "foundation/heightmap/CellRect.h"
#include "foundation/heightmap/MemoryBlock.h"

class TBrushBitmap;
class TFilterBase;
class TDibBitmap;
class THeightMapRect;
class TSelectionMask;

enum TResampleMethod : uint8_t { rmNearest = 0, rmBilinear = 1, rmBicubic = 2, rmCrop = 3 };
enum TMergeMethod : uint8_t { mmReplace = 0, mmAdd = 1, mmSubtract = 2, mmAverage = 3 };

// Called with its argument after each output row of a resize.
using TResizeCallback = void (*)(void* argument);

class TTileHeightMap : public TMemoryBlock {
public:
  TTileHeightMap();
  explicit TTileHeightMap(int32_t size);
  TTileHeightMap(int32_t width, int32_t height);
  ~TTileHeightMap() override = default;

  void Assign(const TTileHeightMap& other);
  void Assign(const TTileHeightMap& other, TProgress* progress);
  // Exchanges cells, size, element type and extremes with another map (a loaded map swapped in
  // only once it is complete).
  void Swap(TTileHeightMap& other);
  // A zero-filled size x size map of the current type; minimum = maximum = 0.
  void SetSize(int32_t size);
  void SetSize(int32_t width, int32_t height);
  // The same, the new cells' memory had up front in slices, stepping the progress (may be null).
  void SetSize(int32_t width, int32_t height, TProgress* progress);
  // The same size with the cells (border included) undefined, for a caller that writes every one.
  void SetSizeForOverwrite(int32_t width, int32_t height);
  // Converts every element, then recomputes the minimum and maximum.
  void SetElementType(TElementType type, bool discard = false) override;
  // The interior size; 0 for the empty map.
  int32_t GetWidth() const override { return FWidth > 2 ? FWidth - 2 : 0; }
  int32_t GetHeight() const override { return FHeight > 2 ? FHeight - 2 : 0; }

  // Resamples to a new interior size (see the resampling operations).
  virtual void Resize(int32_t newWidth, int32_t newHeight, TResampleMethod method, TResizeCallback callback = nullptr,
                      void* argument = nullptr);
  // This map := the source resampled to the new size (its cell type and extremes with it): the
  // cells of Assign(source) followed by Resize, without the copy in between.
  void ResizeFrom(const TTileHeightMap& source, int32_t newWidth, int32_t newHeight, TResampleMethod method,
                  TResizeCallback callback = nullptr, void* argument = nullptr);
  // The normal of a cell from its height differences (CellGradient) and the map's factors
  // (foundation/heightmap/CellGradient.h): the plain surface normal of a 1000-unit square map
  // here, the map's own spacings and height scale in a terrain map.
  TVector3d GetNormal(int32_t x, int32_t y) const;
  // The normal of a cell from its height differences: GetNormal is this of the cell's
  // gradient, so a caller holding the gradient gets the same normal.
  TVector3d NormalFromGradient(float dx, float dy) const { return NormalFactors().Normal(dx, dy); }
  // The factors of that normal before it is normalised: (dx * p * q, r, dy * p * s), each
  // product taken in that order, so a caller computing many normals gets the very same floats.
  virtual void GradientFactors(float& p, float& q, float& r, float& s) const;
  TNormalFactors NormalFactors() const {
    TNormalFactors f;
    GradientFactors(f.p, f.q, f.r, f.s);
    return f;
  }

  // Interior cell coordinates; not checked.
  int32_t GetValue(int32_t x, int32_t y) const;
  // Clamps to the element type's range (int16: -32767..32767) and stores through the typed setter.
  void SetValue(int32_t x, int32_t y, int32_t value);
  // Store unclamped into a cell of that width and widen minimum and maximum.
  void SetInt8Value(int32_t x, int32_t y, int32_t value);
  void SetUInt8Value(int32_t x, int32_t y, int32_t value);
  void SetInt16Value(int32_t x, int32_t y, int32_t value);
  void SetUInt16Value(int32_t x, int32_t y, int32_t value);
  void SetInt32Value(int32_t x, int32_t y, int32_t value);
  void SetUInt32Value(int32_t x, int32_t y, uint32_t value);
  // 16-bit cells: old / 2 + value / 2, each halved toward zero.
  void AverageInt16Value(int32_t x, int32_t y, int32_t value);

  // Every element, border included; minimum = maximum = value.
  void Fill(int32_t value);
  void RecalcMinMax();
  // Border := nearest interior cell (corners take the interior corners).
  void FillBorder();
  // Border := the cells of the opposite edge, for tiling.
  void FillBorderWrapped();

  // Copies the window of this map whose first cell is (x0, y0) into the target (whose size the
  // caller set), the target's border from the cells around the window; reads beyond this map's
  // border repeat its edge. Then the target's minimum and maximum are recomputed.
  void GetSubMap(TTileHeightMap& target, int32_t x0, int32_t y0) const;
  void GetSubMap(TTileHeightMap& target, const TAreaRect& window) const { GetSubMap(target, window.Left, window.Top); }
  // Writes the source's interior with its first cell at (x0, y0); what falls outside this map is
  // dropped. Minimum and maximum are not touched.
  void PutSubMap(const TTileHeightMap& source, int32_t x0, int32_t y0);
  void PutSubMap(const TTileHeightMap& source, const TAreaRect& window) { PutSubMap(source, window.Left, window.Top); }

  // Resampling, merging and rectangles.
  int32_t GetValueExtrapolated(int32_t x, int32_t y) const;
  static double CubicBSplineWeight(double t);
  int32_t SampleBicubic(float x, float y) const;
  int32_t SampleBilinear(float x, float y) const;
  void Merge(const TTileHeightMap& other, TMergeMethod method, float factor);
  void MergeResampled(const TTileHeightMap& other, TMergeMethod method, float factor);
  // Clips the rectangle to 0..W, 0..H; false (rectangle unchanged) when it lies wholly outside
  // or spans no cell.
  bool ClipRect(TCellRect& rect) const;
  // The cells of a rectangle that lies inside the map (clip it first); null when it does not.
  std::unique_ptr<THeightMapRect> CopyRect(const TCellRect& rect) const;
  // Writes the rectangle's cells with its first cell at (x, y), dropping what falls outside.
  void PasteRect(int32_t x, int32_t y, const THeightMapRect& rect);
  // The target rectangle's cells after the selected cells of the source rectangle moved by the
  // offset; cells nothing selected lands on keep their own heights. The target lies in the map.
  std::unique_ptr<THeightMapRect> CopySelectedArea(const TAreaRect& target, const TSelectionMask* mask,
                                                   const TAreaRect& source, int32_t offsetX, int32_t offsetY) const;
  // Clips the target to the map (clearing its Set flag when nothing remains, and then returning
  // null), and gives its cells after the selected cells turned by the angle in degrees about the
  // centre and moved by the offset.
  std::unique_ptr<THeightMapRect> RotateSelectedArea(TAreaRect& target, const TSelectionMask* mask, int32_t offsetX,
                                                     int32_t offsetY, float angle, const TVector2d& centre) const;

  // Brush operations (foundation/brush/BrushOperations.cpp): the brush centred at (x, y), only
  // cells inside the map and, with a mask, only selected cells; sums saturate to -32767..32767.
  // Adds the weights.
  void AddBrush(const TBrushBitmap& brush, const TSelectionMask* mask, int32_t x, int32_t y);
  // Disc cells := the weights.
  void SetToBrush(const TBrushBitmap& brush, const TSelectionMask* mask, int32_t x, int32_t y);
  // Moves disc cells towards height + weight without passing it.
  void BuildToHeight(const TBrushBitmap& brush, const TSelectionMask* mask, float height, int32_t x, int32_t y);
  // Adds a draw of -s..s - 1 (s the brush's strength) to each cell of non-zero weight; nothing
  // when s is not above 0.
  void AddNoise(const TBrushBitmap& brush, const TSelectionMask* mask, int32_t x, int32_t y);
  // Cells of non-zero weight := their filtered mean / pushed away from it by a tenth; the means
  // are taken from the map as it was before the stamp.
  void SmoothBrush(const TBrushBitmap& brush, const TFilterBase& filter, const TSelectionMask* mask, int32_t x,
                   int32_t y);
  void SharpenBrush(const TBrushBitmap& brush, const TFilterBase& filter, const TSelectionMask* mask, int32_t x,
                    int32_t y);
  // The kernel's weighted mean around (x, y) over the cells inside the map.
  float FilterValue(const TFilterBase& filter, int32_t x, int32_t y) const;
  // The corners of the strip of the given width between two points, the segment first clipped
  // to the map (the points are changed: clipped, and swapped so that the strip runs towards
  // increasing major coordinate). False when the segment misses the map.
  bool GetStripCorners(int32_t width, TVector2d& p0, TVector2d& p1, TVector2d& c0, TVector2d& c1, TVector2d& c2,
                       TVector2d& c3) const;
  // Fills the strip between p0 and p1 with a ramp between the heights at its ends (plus the
  // adjustment); rect receives the cells it covers, empty when the segment misses the map.
  void DrawRamp(int32_t width, int32_t heightAdjust, const TSelectionMask* mask, const TVector2d& p0,
                const TVector2d& p1, TCellRect& rect);

  // Files and pictures. Raw files hold the interior cells row by row from row 0, in an element
  // type, little-endian, with no header. A failed load leaves the map as it was, and a file
  // shorter than size x size elements is refused; the saves write through a temporary file and
  // report failure.
  bool LoadRaw(const std::string& path, int32_t size, TElementType fileType);
  bool SaveRaw(const std::string& path) const;
  // A 24-bit grey BMP of the interior, minimum..maximum (recomputed first) scaled onto 0..255.
  bool SaveBitmapFile(const std::string& path);
  // Replaces the map by the picture's red channel (scan line 0 is row 0), made 24-bit first.
  bool LoadFromBitmap(TDibBitmap& bitmap);
  // Grey for heights of 0 and above (scaled by the maximum), blue below (by the minimum), into a
  // 32-bit picture of the map's size; the rectangle form redraws those cells into a picture that
  // has the map's size already.
  bool SaveToBitmap(TDibBitmap& bitmap) const;
  bool SaveRectToBitmap(int32_t left, int32_t top, int32_t right, int32_t bottom, TDibBitmap& bitmap) const;
  bool SaveRectToBitmap(const TCellRect& rect, TDibBitmap& bitmap) const {
    return SaveRectToBitmap(rect.Left, rect.Top, rect.Right, rect.Bottom, bitmap);
  }
  // Grey relief lit from (1, 1, 1) through GetNormal, into a 32-bit picture; the rectangle form
  // grows the rectangle by one cell.
  bool RenderShaded(TDibBitmap& bitmap) const;
  bool RenderShadedRect(int32_t left, int32_t top, int32_t right, int32_t bottom, TDibBitmap& bitmap) const;
  bool RenderShadedRect(const TCellRect& rect, TDibBitmap& bitmap) const {
    return RenderShadedRect(rect.Left, rect.Top, rect.Right, rect.Bottom, bitmap);
  }
  // The cells at the given columns of the given rows alone (all inside the map), each the very
  // pixel the whole drawing gives it, shaded or in grey levels, into a 32-bit picture that has the
  // map's size already: a view showing one cell of many draws those alone.
  void RenderShadedCells(std::span<const int32_t> columns, std::span<const int32_t> rows, TDibBitmap& bitmap) const;
  void SaveCellsToBitmap(std::span<const int32_t> columns, std::span<const int32_t> rows, TDibBitmap& bitmap) const;
  // Lit by a directional light of a colour (red in the low byte) into a 24-bit picture.
  void RenderLighting(TDibBitmap& bitmap, const TVector3d& lightDirection, uint32_t colour) const;
  // An int16 map's cells from a float grid indexed grid[x][y]: minimum..maximum onto 0..32767
  // (a grid of equal bounds gives 0). Maps of other element types are left untouched.
  template <class TGrid>
  void LoadFromFloatGrid(const TGrid& grid, float minimum, float maximum) {
    if (ElementType() != etInt16 || IsEmptyMap()) return;
    for (int32_t x = 0; x < GetWidth(); ++x)
      for (int32_t y = 0; y < GetHeight(); ++y) SetValue(x, y, FloatGridHeight(grid[x][y], minimum, maximum));
    FillBorder();
  }
  static int32_t FloatGridHeight(float value, float minimum, float maximum);

  void Write(TOStreamBase& s) const;
  // Rejects a block narrower or lower than its border (other than the empty map) and leaves the
  // map as it was on any failure.
  void Read(TIStreamBase& s);

  // Pointer to cell (0, y) of an int16 map; cells -1..W of rows -1..H are addressable.
  int16_t* Int16Row(int32_t y) const { return reinterpret_cast<int16_t*>(FData) + int64_t(y + 1) * FWidth + 1; }
  // Address of cell (x, y) in the element's width.
  uint8_t* CellAddress(int32_t x, int32_t y) const {
    return FData + (int64_t(y + 1) * FWidth + x + 1) * FElementSize;
  }

  int32_t Minimum = 0;
  int32_t Maximum = 0;
  int32_t Reserved = -1;

protected:
  void Widen(int32_t value) {
    if (value < Minimum) Minimum = value;
    if (value > Maximum) Maximum = value;
  }
  bool IsEmptyMap() const { return FWidth < 3 || FHeight < 3 || !FData; }
  // Height differences across a cell (left minus right, top minus bottom): central inside the
  // map, one-sided and doubled on its edges. The normals of both maps are made from them.
  void CellGradient(int32_t x, int32_t y, float& dx, float& dy) const;
  // One shaded or coloured cell of the picture drawings.
  uint32_t MapColour(int32_t value) const;
  uint8_t ShadeOf(int32_t x, int32_t y) const;
  // The shaded relief of rows bottom..top-1, columns left..right-1 (already clipped), reading int16
  // rows directly: the same grey as ShadeOf, cell by cell.
  void ShadeRows(int32_t left, int32_t top, int32_t right, int32_t bottom, TDibBitmap& bitmap) const;
  // The grey of the int16 cell x of `row` (the rows above and below it given).
  uint8_t ShadeOfInt16(const int16_t* above, const int16_t* row, const int16_t* below, int32_t x, int32_t y) const;
};
