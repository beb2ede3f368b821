#include "engine/RendererGL.h"

#include <cmath>

#include "engine/Camera.h"
#include "engine/GLBufferObjects.h"
#include "engine/GLExtensions.h"
#include "platform/Dialogs.h"

#ifndef GL_TEXTURE_CUBE_MAP_ARB
#define GL_TEXTURE_CUBE_MAP_ARB 0x8513
#endif

namespace {

const GLenum StateCaps[RenderStateCount] = {
    GL_ALPHA_TEST,     GL_AUTO_NORMAL,    GL_BLEND,        GL_COLOR_MATERIAL, GL_CULL_FACE,
    GL_DEPTH_TEST,     GL_DITHER,         GL_FOG,          GL_LIGHTING,       GL_LINE_SMOOTH,
    GL_LINE_STIPPLE,   GL_LOGIC_OP,       GL_NORMALIZE,    GL_POINT_SMOOTH,   GL_POLYGON_SMOOTH,
    GL_POLYGON_STIPPLE, GL_POLYGON_OFFSET_FILL, GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_TEXTURE_1D,
    GL_TEXTURE_2D,     GL_TEXTURE_CUBE_MAP_ARB,
};

TSimpleString GLText(GLenum name) {
  const char* text = reinterpret_cast<const char*>(glGetString(name));
  return TSimpleString(text ? text : "");
}

}  // namespace

TRendererGL::TRendererGL(TGLWindow* window)
    : TRendererBase(window), FGLWindow(window), FLink(std::make_shared<TRendererLink>()) {
  FLink->Renderer = this;
  ResetTextureBindings();
  if (CreateContext()) SetUpContext();
}

void TRendererGL::SetUpContext() {
  glDisable(GL_TEXTURE_2D);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glShadeModel(GL_SMOOTH);
  CreateFont();
  LoadGLExtensions();
  FHasMultitexture = GLExt.glActiveTextureARB && GLExt.glClientActiveTextureARB;
  if (!FHasMultitexture) MessageDlg(MultitextureWarning, TMsgDlgType::Error, mbOK, "Error");
  ResetTextureBindings();
  SeedStateCache();
  InitFrontFace();
}

TRendererGL::~TRendererGL() {
  FLink->Renderer = nullptr;
  // The window keeps its context after the renderer is gone, so what this renderer made in it
  // goes with the renderer.
  if (FHasContext && FGLWindow && FGLWindow->MakeCurrent()) {
    FFont.Destroy();
    FlushTextureDeletes();
    if (FStorageFence) GLBuffers().DeleteSync(FStorageFence);
  }
  FFont.Forget();
  DeleteContext();
}

void TRendererGL::SeedStateCache() {
  FStateBits = 0;
  for (int32_t id = 0; id < RenderStateCount; ++id)
    if (glIsEnabled(StateCaps[id])) FStateBits |= 1u << id;
  while (glGetError() != GL_NO_ERROR) {
  }
}

// Context.

bool TRendererGL::CreateContext() {
  if (FHasContext || !FGLWindow) return false;
  FHasContext = FGLWindow->MakeCurrent();
  return FHasContext;
}

bool TRendererGL::DeleteContext() {
  if (!FHasContext) return false;
  FHasContext = false;
  return true;
}

void TRendererGL::MakeCurrent() {
  if (!FHasContext || !FGLWindow->MakeCurrent()) return;
  int32_t width = 0, height = 0;
  FGLWindow->GetClientSize(width, height);
  glViewport(0, 0, width, height);
}

void TRendererGL::SwapBuffers() {
  if (FHasContext) FGLWindow->SwapBuffers();
}

void TRendererGL::CreateFont() {
  if (FHasContext) FFont.Create(18);
}

TVector3d TRendererGL::GetTextExtent(const TSimpleString& text) const {
  float width = 0, height = 0;
  FFont.Extent(text.str(), width, height);
  return TVector3d(width, height, 0);
}

// Frames.

void TRendererGL::SetViewport(int32_t x, int32_t y, int32_t width, int32_t height) {
  FinishPrimitive();
  TRendererBase::SetViewport(x, y, width, height);
  if (FHasContext)
    glViewport(static_cast<GLint>(FViewportX), static_cast<GLint>(FViewportY), static_cast<GLsizei>(FViewportWidth),
               static_cast<GLsizei>(FViewportHeight));
}

void TRendererGL::BeginFrame() {
  TRendererBase::BeginFrame();
  // A renderer made before its window had a context takes it at its first frame; without one
  // the frame draws nothing into any other window's context.
  if (!FHasContext) {
    if (!CreateContext()) return;
    SetUpContext();
  }
  MakeCurrent();
  FlushTextureDeletes();
  glDepthFunc(GL_LEQUAL);
  EnableState(rsDepthTest);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDepthMask(GL_TRUE);
  glPolygonOffset(0.5f, 0.5f);
  DisableState(rsPolygonOffsetFill);
  MaterialSwitch = true;
  DisableState(rsDither);
  SetViewport(static_cast<int32_t>(FViewportX), static_cast<int32_t>(FViewportY), static_cast<int32_t>(FViewportWidth),
              static_cast<int32_t>(FViewportHeight));
  glShadeModel(GL_SMOOTH);
}

void TRendererGL::EndFrame() {
  FinishPrimitive();
  if (FStorageFenceDue && FHasContext) FenceMappedStorageDraws();
  SwapBuffers();
}

void TRendererGL::Clear(float red, float green, float blue) {
  FinishPrimitive();
  glClearColor(red, green, blue, 1.0f);
  glClearDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void TRendererGL::SetColour(float red, float green, float blue, float alpha) {
  TRendererBase::SetColour(red, green, blue, alpha);
  glColor4f(red, green, blue, FAlpha);
}

void TRendererGL::SetColourRGB(const TRenderColour& colour) {
  FinishPrimitive();
  glColor4f(colour[0], colour[1], colour[2], FAlpha);
}

void TRendererGL::SetProjection(const TProjMatrix& projection) {
  FinishPrimitive();
  TRendererBase::SetProjection(projection);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glLoadMatrixf(projection.Elements());
  // Everything after this moves the model, never the projection.
  glMatrixMode(GL_MODELVIEW);
}

void TRendererGL::SetAlpha(float alpha) {
  FinishPrimitive();
  if (alpha != FAlpha) FAlpha = alpha;
}

// Primitives.

void TRendererGL::BeginPrimitive(GLenum mode) {
  EndPrimitive();
  glBegin(mode);
  FPrimitiveOpen = true;
}

void TRendererGL::EndPrimitive() {
  if (FPrimitiveOpen) glEnd();
  FPrimitiveOpen = false;
}

void TRendererGL::DrawLine(const TVector3d& a, const TVector3d& b) {
  EndPrimitive();  // no state may change inside glBegin/glEnd
  DisableState(rsPolygonOffsetFill);
  BeginPrimitive(GL_LINES);
  glColor4f(FColour[0], FColour[1], FColour[2], FAlpha);
  glVertex3f(a.x, a.y, a.z);
  glVertex3f(b.x, b.y, b.z);
  EndPrimitive();
}

void TRendererGL::BeginOverlay() {
  FinishPrimitive();
  EnableState(rsDepthTest);
}

void TRendererGL::EndOverlay() {
  FinishPrimitive();
  EnableState(rsDepthTest);
}

void TRendererGL::DrawText(const TVector3d& position, const TSimpleString& text, bool threeDimensional) {
  FinishPrimitive();
  glScissor(static_cast<GLint>(FViewportX), static_cast<GLint>(FViewportY), static_cast<GLsizei>(FViewportWidth),
            static_cast<GLsizei>(FViewportHeight));
  bool scissorWasOn = EnableState(rsScissorTest);
  bool depthWasOn = false;
  if (threeDimensional) {
    glRasterPos3f(position.x, position.y, position.z);
  } else {
    depthWasOn = DisableState(rsDepthTest);
    TVector2d map = PixelToMap(static_cast<int32_t>(position.x), static_cast<int32_t>(position.y));
    glRasterPos3f(map.x, map.y, 0.5f);
  }
  if (!text.IsEmpty()) FFont.Draw(text.str());
  if (!threeDimensional && depthWasOn) EnableState(rsDepthTest);
  if (!scissorWasOn) DisableState(rsScissorTest);
}

TSimpleString TRendererGL::GetRendererName() const {
  const_cast<TRendererGL*>(this)->FinishPrimitive();
  return GLText(GL_RENDERER);
}

TSimpleString TRendererGL::GetVersionString() const {
  const_cast<TRendererGL*>(this)->FinishPrimitive();
  return GLText(GL_VERSION);
}

int32_t TRendererGL::GetMaxTextureSize() const {
  const_cast<TRendererGL*>(this)->FinishPrimitive();
  GLint size = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
  return size;
}

void TRendererGL::SetLineStipple(int32_t factor, uint16_t pattern) {
  FinishPrimitive();
  glLineStipple(factor, pattern);
}

void TRendererGL::EnableLineStipple(bool on) {
  FinishPrimitive();
  if (on)
    EnableState(rsLineStipple);
  else
    DisableState(rsLineStipple);
}

// Caches.

GLenum TRendererGL::GetStateCap(int32_t id) { return StateCaps[StateIndex(id)]; }

bool TRendererGL::IsStateEnabled(int32_t id) const { return (FStateBits >> StateIndex(id)) & 1u; }

bool TRendererGL::EnableState(int32_t id) {
  int32_t i = StateIndex(id);
  if (FStateBits & (1u << i)) return true;
  glEnable(StateCaps[i]);
  ++FCalls.Enable;
  FStateBits |= 1u << i;
  return false;
}

bool TRendererGL::DisableState(int32_t id) {
  int32_t i = StateIndex(id);
  if (!(FStateBits & (1u << i))) return false;
  glDisable(StateCaps[i]);
  ++FCalls.Disable;
  FStateBits &= ~(1u << i);
  return true;
}

void TRendererGL::BindTexture(int32_t slot, GLenum target, uint32_t name) {
  if (slot < 0 || slot >= TextureSlotCount || FBindings[static_cast<size_t>(slot)] == name) return;
  glBindTexture(target, name);
  ++FCalls.BindTexture;
  FBindings[static_cast<size_t>(slot)] = name;
}

void TRendererGL::ResetTextureBindings() { FBindings.fill(NoTexture); }

uint32_t TRendererGL::GetBoundTexture(int32_t slot) const {
  return slot >= 0 && slot < TextureSlotCount ? FBindings[static_cast<size_t>(slot)] : NoTexture;
}

void TRendererGL::SetPolygonMode(GLenum face, GLenum mode) {
  int32_t m = static_cast<int32_t>(mode);
  switch (face) {
    case GL_FRONT:
      if (FFrontPolygonMode == m) return;
      FFrontPolygonMode = m;
      break;
    case GL_BACK:
      if (FBackPolygonMode == m) return;
      FBackPolygonMode = m;
      break;
    case GL_FRONT_AND_BACK:
      if (FFrontPolygonMode == m && FBackPolygonMode == m) return;
      FFrontPolygonMode = FBackPolygonMode = m;
      break;
    default:
      return;
  }
  glPolygonMode(face, mode);
  ++FCalls.PolygonMode;
}

// Materials and matrices.

void TRendererGL::SetMaterial(GLenum face, const float* emission, const float* ambient, const float* diffuse,
                              const float* specular, int32_t shininess) {
  glMateriali(face, GL_SHININESS, shininess);
  glMaterialfv(face, GL_EMISSION, emission);
  glMaterialfv(face, GL_AMBIENT, ambient);
  glMaterialfv(face, GL_DIFFUSE, diffuse);
  glMaterialfv(face, GL_SPECULAR, specular);
}

void TRendererGL::SetDefaultMaterial() {
  const float ambient[4] = {0.2f, 0.2f, 0.2f, 1}, diffuse[4] = {0.8f, 0.8f, 0.8f, 1}, black[4] = {0, 0, 0, 1};
  SetMaterial(GL_FRONT_AND_BACK, black, ambient, diffuse, black, 0);
}

void TRendererGL::LoadTextureMatrix(const TMatrix& matrix) {
  glMatrixMode(GL_TEXTURE);
  glLoadMatrixf(matrix.Elements());
  glMatrixMode(GL_MODELVIEW);
}

void TRendererGL::ResetTextureMatrix() {
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
}

void TRendererGL::InitFrontFace() {
  glFrontFace(GL_CCW);
  FFrontCCW = true;
}

void TRendererGL::ToggleFrontFace() {
  FFrontCCW = !FFrontCCW;
  glFrontFace(FFrontCCW ? GL_CCW : GL_CW);
}

void TRendererGL::SetFrontFaceCW() {
  if (!FFrontCCW) return;
  glFrontFace(GL_CW);
  FFrontCCW = false;
}

void TRendererGL::SetFrontFaceCCW() {
  if (FFrontCCW) return;
  glFrontFace(GL_CCW);
  FFrontCCW = true;
}

// Deletes.

void TRendererGL::QueueTextureDelete(uint32_t name) { FPendingDeletes.Add(name); }

void TRendererGL::FlushTextureDeletes() {
  if (FPendingDeletes.Count() == 0 && FPendingListDeletes.Count() == 0 && FPendingBufferDeletes.Count() == 0) return;
  for (int32_t i = 0; i < FPendingDeletes.Count(); ++i) {
    GLuint name = FPendingDeletes[i];
    glDeleteTextures(1, &name);
    ++FCalls.DeleteTexture;
    // OpenGL unbinds a deleted texture, and glGenTextures may hand its name out again: the
    // cache must not believe it is still bound.
    for (uint32_t& bound : FBindings)
      if (bound == name) bound = NoTexture;
  }
  FPendingDeletes.Clear();
  for (int32_t i = 0; i < FPendingListDeletes.Count(); ++i) glDeleteLists(FPendingListDeletes[i], 1);
  FPendingListDeletes.Clear();
  for (int32_t i = 0; i < FPendingBufferDeletes.Count(); ++i) {
    GLuint name = FPendingBufferDeletes[i];
    if (GLBuffers().Usable()) GLBuffers().DeleteBuffers(1, &name);
  }
  FPendingBufferDeletes.Clear();
}

void TRendererGL::DeleteDisplayList(uint32_t list) {
  if (list == 0) return;
  if (FHasContext && FGLWindow->IsCurrent())
    glDeleteLists(list, 1);
  else
    FPendingListDeletes.Add(list);
}

void TRendererGL::DeleteBuffer(uint32_t buffer) {
  if (buffer == 0) return;
  if (FHasContext && FGLWindow->IsCurrent()) {
    if (GLBuffers().Usable()) GLBuffers().DeleteBuffers(1, &buffer);
  } else {
    FPendingBufferDeletes.Add(buffer);
  }
}

void TRendererGL::FenceMappedStorageDraws() {
  FStorageFenceDue = false;
  // Only drivers with buffer storage map it for good, and those have fences.
  const TGLBufferFunctions& gl = GLBuffers();
  if (!gl.FenceSync) return;
  if (FStorageFence) gl.DeleteSync(FStorageFence);
  FStorageFence = gl.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  FStorageFenceDone = false;
}

void TRendererGL::WaitForMappedStorageDraws() {
  // Draws of a frame not ended yet are fenced now.
  if (FStorageFenceDue) FenceMappedStorageDraws();
  if (!FStorageFence || FStorageFenceDone) return;
  const TGLBufferFunctions& gl = GLBuffers();
  // Usually long done (a frame went by since); else the draws are sent on and waited for.
  GLenum state = gl.ClientWaitSync(FStorageFence, 0, 0);
  while (state == GL_TIMEOUT_EXPIRED) state = gl.ClientWaitSync(FStorageFence, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000);
  // A fence the driver could not wait for: everything sent is finished instead.
  if (state == GL_WAIT_FAILED) glFinish();
  FStorageFenceDone = true;
}

// Picking.

bool TRendererGL::UnprojectPixel(TCamera& camera, const TVector2d& pixel, TVector3d& point) const {
  if (!FProjection->IsPerspective()) return false;
  TVector2d map = PixelToMap(pixel.x, pixel.y);
  const float* p = FProjection->Elements();
  TVector3d d(p[0] != 0 ? map.x / p[0] : map.x, p[5] != 0 ? map.y / p[5] : map.y, -1);
  camera.GetInverseViewMatrix().TransformPoint(d, point);
  return true;
}

bool TRendererGL::GetPickRay(TCamera& camera, const TVector2d& pixel, TRay& ray) const {
  if (!FProjection->IsPerspective()) return false;
  TVector2d map = PixelToMap(pixel.x, pixel.y);
  const float* p = FProjection->Elements();
  TVector3d d(p[0] != 0 ? map.x / p[0] : map.x, p[5] != 0 ? map.y / p[5] : map.y, -1);
  float length = d.Length();
  if (length != 0) d = d * (1.0f / length);
  const TMatrix& inverse = camera.GetInverseViewMatrix();
  TVector3d origin, end;
  inverse.TransformPoint(TVector3d(0, 0, 0), origin);
  inverse.TransformPoint(d, end);
  ray = TRay(origin, end - origin);
  return true;
}

TVector3d TRendererGL::PixelToWorld(const TVector2d& pixel, float distance) const {
  TRay ray;
  if (!Camera || !GetPickRay(*Camera, pixel, ray)) return TVector3d(0, 0, 0);
  return ray.Origin + ray.Direction * distance;
}

float TRendererGL::GetPixelScale(const TCamera& camera, const TVector3d& point, float pixels) const {
  float scale = (camera.GetPosition() - point).Length() * camera.GetFieldOfView() * 57.29577950560105f * 0.000018518f *
                pixels;
  return scale == 0 ? 1.0f : scale;
}
