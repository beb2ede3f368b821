#pragma once
// The abstract renderer of one window: client size, viewport, the 2D mapping rectangle, near and
// far planes, the projection and the current colour, and the drawing operations every view,
// mesh, terrain and overlay calls. Code that draws lines, rectangles, boxes or text, or controls
// frames, goes through these operations only.
#include <array>
#include <cstdint>
#include <memory>

#include "foundation/SimpleString.h"
#include "foundation/geometry/Matrix.h"
#include "foundation/geometry/ProjMatrix.h"
#include "foundation/geometry/Vector.h"

class TWorld;
class TCamera;

// The window a renderer draws into, as far as the renderer needs to know it.
class TRenderWindow {
public:
  virtual ~TRenderWindow() = default;
  // The client area in device pixels.
  virtual void GetClientSize(int32_t& width, int32_t& height) const = 0;
};

struct TPixelRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
};

using TRenderColour = std::array<float, 4>;

class TRendererBase {
public:
  explicit TRendererBase(TRenderWindow* window);
  TRendererBase(const TRendererBase&) = delete;
  TRendererBase& operator=(const TRendererBase&) = delete;
  virtual ~TRendererBase();

  virtual uint8_t GetType() const { return 0; }
  virtual bool DrawWorld(TWorld& world, const TPixelRect& clientRect, TCamera& camera, int32_t flag) = 0;
  virtual void SetViewport(int32_t x, int32_t y, int32_t width, int32_t height);
  virtual int32_t GetViewportWidth() const { return static_cast<int32_t>(FViewportWidth); }
  virtual int32_t GetViewportHeight() const { return static_cast<int32_t>(FViewportHeight); }
  // Refreshes the client size; the viewport becomes the whole client area.
  virtual void BeginFrame();
  virtual void EndFrame() {}
  virtual void Clear(float red, float green, float blue) {}
  virtual void SetColour(float red, float green, float blue, float alpha);
  // Values not above 0 become 0.0001.
  virtual void SetNearPlane(float value);
  // Values not above 0.0001 become 0.0001.
  virtual void SetFarPlane(float value);
  // Keeps a copy of the projection.
  virtual void SetProjection(const TProjMatrix& projection);
  virtual void DrawLine(const TVector3d& a, const TVector3d& b) = 0;
  // The closed loop around the centre in x and y, at the centre's z.
  virtual void DrawRectangle(const TVector3d& centre, float halfWidth, float halfHeight);
  // The twelve edges of the box carried through the matrix.
  virtual void DrawBox(const TVector3d& minimum, const TVector3d& maximum, const TMatrix& matrix);
  virtual void BeginOverlay() {}
  // Window pixels, y counted from the top of the client area; drawn at z = 0 in mapping
  // coordinates.
  virtual void DrawLine2D(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  virtual void DrawRectangle2D(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  // Light top-left edges, dark bottom-right edges; the dark colour stays current.
  virtual void DrawFrame2D(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const TRenderColour& light,
                           const TRenderColour& dark);
  virtual void EndOverlay() {}
  virtual void DrawText(const TVector3d& position, const TSimpleString& text, bool threeDimensional) {}
  virtual TSimpleString GetRendererName() const = 0;
  virtual TSimpleString GetVersionString() const = 0;
  virtual int32_t GetMaxTextureSize() const = 0;
  virtual void FinishPrimitive() {}
  virtual void Flush() {}
  virtual void SetLineStipple(int32_t factor, uint16_t pattern) {}
  virtual void EnableLineStipple(bool on) {}
  virtual void SetAlpha(float alpha) { FAlpha = alpha; }

  // Window pixel to mapping coordinates; (0, 0) while the client area or the viewport is empty.
  TVector2d PixelToMap(int32_t px, int32_t py) const {
    return PixelToMap(static_cast<float>(px), static_cast<float>(py));
  }
  TVector2d PixelToMap(float px, float py) const;
  // Mapping coordinates to window pixels; an axis the mapping rectangle does not span maps to
  // the viewport's first pixel on it.
  TVector2d MapToPixel(float x, float y) const;

  void SetMapRect(float xMin, float xMax, float yMin, float yMax) {
    FMapXMin = xMin;
    FMapXMax = xMax;
    FMapYMin = yMin;
    FMapYMax = yMax;
  }
  int32_t GetClientWidth() const { return FClientWidth; }
  int32_t GetClientHeight() const { return FClientHeight; }
  float GetNearPlane() const { return FNearPlane; }
  float GetFarPlane() const { return FFarPlane; }
  const TProjMatrix& GetProjection() const { return *FProjection; }
  const TRenderColour& GetColour() const { return FColour; }
  float GetAlpha() const { return FAlpha; }
  TRenderWindow* GetWindow() const { return FWindow; }

protected:
  TRenderWindow* FWindow;
  int32_t FClientWidth = 0;
  int32_t FClientHeight = 0;
  float FViewportX = 0;
  float FViewportY = 0;
  float FViewportWidth = 0;
  float FViewportHeight = 0;
  float FMapXMin = -1;
  float FMapXMax = 1;
  float FMapYMin = -1;
  float FMapYMax = 1;
  float FNearPlane = 0.1f;
  float FFarPlane = 10000.0f;
  std::unique_ptr<TProjMatrix> FProjection;
  TRenderColour FColour{1, 1, 1, 1};
  float FAlpha = 1;
};

class TRendererGL;

// The drawing surface that binds a renderer to a window and is told to draw one frame.
class TOGLCanvas {
public:
  explicit TOGLCanvas(TRenderWindow* window) : FWindow(window) {}
  TOGLCanvas(const TOGLCanvas&) = delete;
  TOGLCanvas& operator=(const TOGLCanvas&) = delete;
  virtual ~TOGLCanvas() = default;

  // The renderer is not owned.
  virtual void SetRenderer(TRendererGL* renderer) { FRenderer = renderer; }
  virtual void Draw(int32_t argument) { FLastDrawArgument = argument; }
  virtual void UpdateViewport(TRendererBase& renderer) {}

  TRendererGL* GetRenderer() const { return FRenderer; }
  TRenderWindow* GetWindow() const { return FWindow; }
  int32_t GetLastDrawArgument() const { return FLastDrawArgument; }

protected:
  TRendererGL* FRenderer = nullptr;
  TRenderWindow* FWindow;
  int32_t FLastDrawArgument = 0;
};
