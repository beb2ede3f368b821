#pragma once
// The OpenGL renderer of one window. It draws through the window's context (a compatibility
// profile, so fixed-function calls, display lists and immediate mode work), owns the bitmap text
// font, and keeps the small caches every drawable of the engine goes through: the capability
// switches, the texture bound per binding slot and the front and back polygon modes; and the
// queue of texture names released since the last frame, deleted at the next frame's start on
// this renderer's context.
//
// Create the renderer while its window's context exists (for a widget: in or after
// initializeGL), or it takes the context at its first frame; delete it before the window.
#include <GL/gl.h>
#include <GL/glext.h>

#include <array>
#include <cstdint>
#include <memory>

#include "engine/GLFont.h"
#include "engine/GLWindow.h"
#include "engine/MultiTextureGL.h"
#include "engine/RendererBase.h"
#include "engine/TemplateArray.h"
#include "foundation/geometry/Matrix.h"
#include "foundation/geometry/Ray.h"

class TCamera;
class TMaterialList;
class TRendererGL;

// Capability ids of the state cache.
enum TRenderState : int32_t {
  rsAlphaTest = 0,
  rsAutoNormal = 1,
  rsBlend = 2,
  rsColorMaterial = 3,
  rsCullFace = 4,
  rsDepthTest = 5,
  rsDither = 6,
  rsFog = 7,
  rsLighting = 8,
  rsLineSmooth = 9,
  rsLineStipple = 10,
  rsLogicOp = 11,
  rsNormalize = 12,
  rsPointSmooth = 13,
  rsPolygonSmooth = 14,
  rsPolygonStipple = 15,
  rsPolygonOffsetFill = 16,
  rsScissorTest = 17,
  rsStencilTest = 18,
  rsTexture1D = 19,
  rsTexture2D = 20,
  rsTextureCubeMap = 21,
};
constexpr int32_t RenderStateCount = 22;

// Shared between a renderer and the context handles holding names of its context: a handle
// released after its renderer is gone finds no renderer and leaves the name to the context.
struct TRendererLink {
  TRendererGL* Renderer = nullptr;
};

// OpenGL calls the caches let through, counted so that their effect can be seen.
struct TGLCallCounts {
  int64_t Enable = 0;
  int64_t Disable = 0;
  int64_t BindTexture = 0;
  int64_t PolygonMode = 0;
  int64_t DeleteTexture = 0;
};

class TRendererGL : public TRendererBase, public TMultiTextureGL {
public:
  explicit TRendererGL(TGLWindow* window);
  ~TRendererGL() override;

  static constexpr const char* MultitextureWarning = "Your video card doesn't support multitexturing";
  // Number of texture binding slots; slot 0 serves texture unit 0 and slot 1 unit 1.
  static constexpr int32_t TextureSlotCount = 7;
  static constexpr uint32_t NoTexture = 0xFFFFFFFFu;

  // Drawing interface.
  uint8_t GetType() const override { return 1; }
  bool DrawWorld(TWorld& world, const TPixelRect& clientRect, TCamera& camera, int32_t flag) override { return true; }
  void SetViewport(int32_t x, int32_t y, int32_t width, int32_t height) override;
  void BeginFrame() override;
  void EndFrame() override;
  void Clear(float red, float green, float blue) override;
  void SetColour(float red, float green, float blue, float alpha) override;
  void SetProjection(const TProjMatrix& projection) override;
  void DrawLine(const TVector3d& a, const TVector3d& b) override;
  void BeginOverlay() override;
  void EndOverlay() override;
  // Three-dimensional: at the world position. Otherwise the position's x and y are window
  // pixels (y from the top), mapped to mapping coordinates; the text's baseline starts there.
  void DrawText(const TVector3d& position, const TSimpleString& text, bool threeDimensional) override;
  TSimpleString GetRendererName() const override;
  TSimpleString GetVersionString() const override;
  int32_t GetMaxTextureSize() const override;
  void FinishPrimitive() override { EndPrimitive(); }
  void Flush() override { FinishPrimitive(); }
  void SetLineStipple(int32_t factor, uint16_t pattern) override;
  void EnableLineStipple(bool on) override;
  void SetAlpha(float alpha) override;

  // Primitives and colour.
  void BeginPrimitive(GLenum mode);
  void EndPrimitive();
  bool IsPrimitiveOpen() const { return FPrimitiveOpen; }
  // Sends the colour with the renderer's alpha without storing it.
  void SetColourRGB(const TRenderColour& colour);

  // State cache. Both return whether the state was on before. Ids outside 0..21 stand for the
  // alpha test. A direct glEnable/glDisable of a cached capability is not seen by the cache.
  bool EnableState(int32_t id);
  bool DisableState(int32_t id);
  bool IsStateEnabled(int32_t id) const;
  static GLenum GetStateCap(int32_t id);

  // Binding cache: binds only when the slot's name differs (the target is not part of the key).
  void BindTexture(int32_t slot, GLenum target, uint32_t name);
  void ResetTextureBindings();
  uint32_t GetBoundTexture(int32_t slot) const;

  // Polygon-mode cache per face.
  void SetPolygonMode(GLenum face, GLenum mode);

  void SetMaterial(GLenum face, const float* emission, const float* ambient, const float* diffuse,
                   const float* specular, int32_t shininess);
  void SetDefaultMaterial();
  void LoadTextureMatrix(const TMatrix& matrix);
  void ResetTextureMatrix();

  void InitFrontFace();
  void ToggleFrontFace();
  void SetFrontFaceCW();
  void SetFrontFaceCCW();
  bool FrontFacesCCW() const { return FFrontCCW; }

  // Names released while no context may be current; deleted at the next BeginFrame.
  void QueueTextureDelete(uint32_t name);
  void FlushTextureDeletes();
  int32_t PendingTextureDeletes() const { return FPendingDeletes.Count(); }
  // A display list of this renderer's context: deleted at once while the context is current,
  // else at the next BeginFrame.
  void DeleteDisplayList(uint32_t list);
  // A buffer object of this renderer's context: deleted as a display list is.
  void DeleteBuffer(uint32_t buffer);

  // Buffer storage kept mapped while drawn from is written only once the draws that read it are
  // done. A drawable that drew from such storage says so; the frame's end then sets a fence (at
  // the end, so that the frame goes to the driver in one piece, not split at the fence).
  // WaitForMappedStorageDraws returns once every such draw made so far is done (while this
  // renderer's context is current).
  void DrewFromMappedStorage() { FStorageFenceDue = true; }
  void WaitForMappedStorageDraws();

  // Context: the window's. CreateContext is false when a context was already taken or the window
  // has none.
  bool CreateContext();
  bool DeleteContext();
  bool HasContext() const { return FHasContext; }
  void MakeCurrent();
  void SwapBuffers();
  void CreateFont();
  const TGLBitmapFont& GetFont() const { return FFont; }
  // Width, height, 0 of the text in the renderer's font.
  TVector3d GetTextExtent(const TSimpleString& text) const;

  // Picking through the stored projection (perspective only) and the camera's inverse view.
  bool GetPickRay(TCamera& camera, const TVector2d& pixel, TRay& ray) const;
  bool UnprojectPixel(TCamera& camera, const TVector2d& pixel, TVector3d& point) const;
  // Only valid while a world is drawn (the frame's camera is set).
  TVector3d PixelToWorld(const TVector2d& pixel, float distance) const;
  float GetPixelScale(const TCamera& camera, const TVector3d& point, float pixels) const;

  // Whether the driver offers the entry points of detail texturing (texture unit 1).
  bool SupportsMultitexture() const { return FHasMultitexture; }

  std::weak_ptr<TRendererLink> GetLink() const { return FLink; }
  const TGLCallCounts& GetCallCounts() const { return FCalls; }
  TGLWindow* GetGLWindow() const { return FGLWindow; }

  // Settings other parts of the engine read and write.
  bool FogOn = true;
  float ViewDistance = 2000.0f;
  int32_t FogSuppression = 0;
  int32_t LightingSuppression = 0;
  TRenderColour FogColour{0.827451f, 0.929412f, 0.996078f, 1.0f};
  float FogStart = 1000.0f;
  float FogEnd = 3000.0f;
  TMatrix ViewMatrix;
  bool MaterialSwitch = true;
  TCamera* Camera = nullptr;
  TMaterialList* CurrentMaterials = nullptr;
  TMaterialList* CurrentDetailMaterials = nullptr;

private:
  // The state, font, extensions and caches of a context just taken.
  void SetUpContext();
  // Sets the cache from OpenGL's own state, so that the first switch of a state that OpenGL
  // starts with on (dithering) really reaches OpenGL.
  void SeedStateCache();
  static int32_t StateIndex(int32_t id) { return id >= 0 && id < RenderStateCount ? id : 0; }
  // Sets the fence after the draws from mapped storage made so far (replacing the last one).
  void FenceMappedStorageDraws();

  TGLWindow* FGLWindow;
  bool FHasContext = false;
  bool FPrimitiveOpen = false;
  bool FHasMultitexture = false;
  std::array<uint32_t, TextureSlotCount> FBindings;
  uint32_t FStateBits = 0;
  int32_t FBackPolygonMode = -1;
  int32_t FFrontPolygonMode = -1;
  bool FFrontCCW = true;
  TGLBitmapFont FFont;
  TTemplateArray<uint32_t> FPendingDeletes;
  TTemplateArray<uint32_t> FPendingListDeletes;
  TTemplateArray<uint32_t> FPendingBufferDeletes;
  TGLCallCounts FCalls;
  std::shared_ptr<TRendererLink> FLink;
  // Draws from mapped storage made since the last fence; the last fence, and whether it was
  // waited for (kept until the next replaces it).
  bool FStorageFenceDue = false;
  GLsync FStorageFence = nullptr;
  bool FStorageFenceDone = false;
};
