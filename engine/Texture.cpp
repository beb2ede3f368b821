#include "engine/Texture.h"

#include <GL/glext.h>

#include "engine/GLExtensions.h"
#include "engine/Material.h"
#include "engine/RendererGL.h"
#include "foundation/Paths.h"
#include "foundation/Streams.h"
#include "foundation/image/Bitmap32.h"
#include "foundation/image/TextureSource.h"

#ifndef GL_GENERATE_MIPMAP_SGIS
#define GL_GENERATE_MIPMAP_SGIS 0x8191
#endif

TTexture::TTexture() : FSource(std::make_unique<TBitmapTextureSource>(this)) {}

TTexture::~TTexture() { Release(); }

TBitmap32* TTexture::GetBitmap() const { return FSource->GetBitmap(0); }

void TTexture::SetSource(std::unique_ptr<TTextureSource> source) {
  if (!source) return;
  FSource = std::move(source);
  FDirty |= DirtyImage;
}

GLenum TTexture::GetTarget() const { return FSource->GetTarget(); }

bool TTexture::LoadFromFile(const std::string& path) {
  bool ok = FSource->LoadFromFile(NativePath(path).c_str(), false);
  if (ok) FDirty |= DirtyImage;
  return ok;
}

// Enums.

GLint TTexture::GLEnvMode() const {
  switch (FEnvMode) {
    case 1: return GL_MODULATE;
    case 2: return GL_BLEND;
    case 3: return GL_REPLACE;
    default: return GL_DECAL;
  }
}

GLint TTexture::GLWrapMode() const {
  switch (FWrapMode) {
    case 0:
    case 2: return GL_REPEAT;
    case 1:
    case 3: return GL_CLAMP;
    default: return 0;
  }
}

GLint TTexture::GLMinFilter() const {
  switch (FMinFilter) {
    case 1: return GL_LINEAR;
    case 2: return GL_NEAREST_MIPMAP_NEAREST;
    case 3: return GL_LINEAR_MIPMAP_NEAREST;
    case 4: return GL_NEAREST_MIPMAP_LINEAR;
    case 5: return GL_LINEAR_MIPMAP_LINEAR;
    default: return GL_NEAREST;
  }
}

GLint TTexture::GLMagFilter() const { return FMagFilter == 1 ? GL_LINEAR : GL_NEAREST; }

GLenum TTexture::GLAlphaFunction() const {
  static const GLenum functions[8] = {GL_NEVER, GL_ALWAYS, GL_LESS, GL_LEQUAL, GL_EQUAL, GL_GEQUAL, GL_GREATER,
                                      GL_NOTEQUAL};
  return FAlphaFunction >= 0 && FAlphaFunction < 8 ? functions[FAlphaFunction] : GL_NEVER;
}

GLint TTexture::GetGLInternalFormat() const {
  int32_t format = FInternalFormat == 0 ? 2 : FInternalFormat;
  int32_t compression = FCompression == 0 ? 1 : FCompression;
  if (compression == 1) {
    static const GLint plain[9] = {GL_RGBA,      GL_RGB,       GL_RGBA,           GL_RGB5,     GL_RGBA4,
                                   GL_ALPHA,     GL_LUMINANCE, GL_LUMINANCE_ALPHA, GL_INTENSITY};
    // A format code nothing knows goes up as RGBA rather than as an invalid format.
    return format >= 1 && format <= 8 ? plain[format] : GL_RGBA;
  }
  if (compression == 2) glHint(GL_TEXTURE_COMPRESSION_HINT_ARB, GL_DONT_CARE);
  if (compression == 3) glHint(GL_TEXTURE_COMPRESSION_HINT_ARB, GL_NICEST);
  if (compression == 4) glHint(GL_TEXTURE_COMPRESSION_HINT_ARB, GL_FASTEST);
  switch (format) {
    case 1:
    case 3: return GL_COMPRESSED_RGB_ARB;
    case 2:
    case 4: return GL_COMPRESSED_RGBA_ARB;
    case 5: return GL_COMPRESSED_ALPHA_ARB;
    case 6: return GL_COMPRESSED_LUMINANCE_ARB;
    case 7: return GL_COMPRESSED_LUMINANCE_ALPHA_ARB;
    case 8: return GL_COMPRESSED_INTENSITY_ARB;
    default: return 0;
  }
}

// Binding and upload.

uint32_t TTexture::Bind(TRendererGL& renderer) {
  if (FHandle.GetId() != 0 && FHandle.GetContext() != &renderer) Release();
  if (FHandle.GetId() == 0 || (FDirty & (DirtyImage | DirtyParameters))) {
    CreateAndBind(renderer);
    Upload(GetTarget());
  }
  return FHandle.GetId();
}

void TTexture::CreateAndBind(TRendererGL& renderer) {
  if (FHandle.GetId() == 0) FHandle.Create(renderer);
  GLenum target = GetTarget();
  glBindTexture(target, FHandle.GetId());
  // Bound past the binding cache, on whichever unit is active: the cache must ask again.
  renderer.ResetTextureBindings();
  SetParameters(target);
  FDirty = 0;
}

void TTexture::SetParameters(GLenum target) {
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  glTexParameteri(target, GL_TEXTURE_WRAP_S, GLWrapMode());
  glTexParameteri(target, GL_TEXTURE_WRAP_T, GLWrapMode());
  glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GLMinFilter());
  glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GLMagFilter());
  glTexParameteri(target, GL_GENERATE_MIPMAP_SGIS, FGenerateMipmaps);
}

void TTexture::Upload(GLenum target) {
  TBitmap32* image = FSource->GetBitmap(static_cast<int32_t>(target));
  if (!image || image->IsEmpty()) return;
  GLint internalFormat = GetGLInternalFormat();
  switch (FAlphaMode) {
    case 1:
    case 3: image->AlphaFromGrey(); break;
    case 2: image->SetColourKey(0); break;
    case 4:
      image->AlphaFromGrey();
      image->AlphaFromGreyCurve();
      break;
    case 5: image->SetConstantAlpha(255); break;
    case 6: image->SetColourKey(image->PixelWord(0, 0)); break;
    default: break;
  }
  image->UploadTexture(target, FMinFilter, internalFormat, FWidth, FHeight);
  FSource->AfterUpload();

  FCompressedSize = -1;
  GLint compressed = 0;
  glGetTexLevelParameteriv(target, 0, GL_TEXTURE_COMPRESSED_ARB, &compressed);
  if (compressed) {
    GLint size = -1;
    glGetTexLevelParameteriv(target, 0, GL_TEXTURE_COMPRESSED_IMAGE_SIZE_ARB, &size);
    FCompressedSize = glGetError() != GL_NO_ERROR ? -1 : size;
  }
  for (int i = 0; i < 11 && glGetError() != GL_NO_ERROR; ++i) {
  }
}

// Use.

void TTexture::Apply(TRendererGL& renderer) {
  if (FDisabled) {
    renderer.DisableState(rsTexture2D);
    renderer.DisableState(rsTextureCubeMap);
  } else {
    renderer.EnableState(rsTexture2D);
    uint32_t name = Bind(renderer);
    renderer.BindTexture(0, GL_TEXTURE_2D, name);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GLEnvMode());
    ApplyTexGen();
  }
  if (FAlphaTest) {
    renderer.EnableState(rsAlphaTest);
    glAlphaFunc(GLAlphaFunction(), FAlphaReference);
  }
}

void TTexture::Unapply(TRendererGL& renderer) {
  DisableTexGen();
  renderer.DisableState(rsTexture2D);
  renderer.DisableState(rsTextureCubeMap);
  if (FAlphaTest) renderer.DisableState(rsAlphaTest);
}

void TTexture::ApplyTexGen() {
  auto planes = [this](GLenum name) {
    const TVector4d& s = FSPlane.First;
    const TVector4d& t = FTPlane.First;
    const float sv[4] = {s.x, s.y, s.z, s.w}, tv[4] = {t.x, t.y, t.z, t.w};
    glTexGenfv(GL_S, name, sv);
    glTexGenfv(GL_T, name, tv);
  };
  auto mode = [](GLint m, bool withR) {
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, m);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, m);
    if (withR) glTexGeni(GL_R, GL_TEXTURE_GEN_MODE, m);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    if (withR) glEnable(GL_TEXTURE_GEN_R);
  };
  switch (FGenerationMode) {
    case 1:
      planes(GL_OBJECT_PLANE);
      mode(GL_OBJECT_LINEAR, false);
      break;
    case 2:
      planes(GL_EYE_PLANE);
      mode(GL_EYE_LINEAR, false);
      break;
    case 3: mode(GL_SPHERE_MAP, false); break;
    case 4: mode(GL_REFLECTION_MAP, true); break;
    case 5: mode(GL_NORMAL_MAP, true); break;
    default: break;
  }
}

void TTexture::DisableTexGen() {
  if (FGenerationMode == 0) return;
  glDisable(GL_TEXTURE_GEN_S);
  glDisable(GL_TEXTURE_GEN_T);
  glDisable(GL_TEXTURE_GEN_R);
}

void TTexture::ApplyOnUnit1(TRendererGL& renderer, const TMaterial& material) {
  if (FDisabled || !GLExt.glActiveTextureARB) return;
  GLenum target = GetTarget();
  GLExt.glActiveTextureARB(GL_TEXTURE1_ARB);
  glEnable(target);
  uint32_t name = Bind(renderer);
  renderer.BindTexture(1, target, name);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GLEnvMode());
  ApplyTexGen();
  if (!material.IsIdentityTransform()) {
    glMatrixMode(GL_TEXTURE);
    glLoadMatrixf(material.GetTextureMatrix().Elements());
    glMatrixMode(GL_MODELVIEW);
  }
  GLExt.glActiveTextureARB(GL_TEXTURE0_ARB);
}

void TTexture::UnapplyOnUnit1(const TMaterial& material) {
  if (!GLExt.glActiveTextureARB) return;
  GLExt.glActiveTextureARB(GL_TEXTURE1_ARB);
  DisableTexGen();
  if (!material.IsIdentityTransform()) {
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
  }
  glDisable(GetTarget());
  GLExt.glActiveTextureARB(GL_TEXTURE0_ARB);
}

void TTexture::Release() {
  FHandle.Release();
  FDirty |= DirtyImage | DirtyParameters;
  FCompressedSize = -1;
}

// Record.

void TTexture::Write(TOStreamBase& s) const {
  s << int32_t(1) << int32_t(FEnvMode) << int32_t(FWrapMode) << int32_t(FInternalFormat);
  FSPlane.Write(s);
  FTPlane.Write(s);
  s << int32_t(FDisabled ? 1 : 0) << FWidth << FHeight << int32_t(FMinFilter) << int32_t(FMagFilter);
  FSource->Write(s);
  s << int32_t(FAlphaMode) << int32_t(FGenerationMode) << int32_t(FCompression) << int32_t(FGenerateMipmaps);
  s << uint8_t(FAlphaTest ? 1 : 0) << FAlphaReference << int32_t(FAlphaFunction);
}

void TTexture::Read(TIStreamBase& s) {
  int32_t version = ReadVersion(s, 1);
  int32_t env = 0, wrap = 0, format = 0, disabled = 0, minFilter = 0, magFilter = 0;
  s >> env >> wrap >> format;
  FSPlane.Read(s);
  FTPlane.Read(s);
  s >> disabled >> FWidth >> FHeight >> minFilter >> magFilter;
  FSource->Read(s);
  int32_t alphaMode = 0, generation = 0, compression = 0, mipmaps = 0;
  s >> alphaMode >> generation >> compression >> mipmaps;
  FEnvMode = static_cast<int8_t>(env);
  FWrapMode = static_cast<int8_t>(wrap);
  FInternalFormat = static_cast<int8_t>(format);
  FDisabled = disabled != 0;
  FMinFilter = static_cast<int8_t>(minFilter);
  FMagFilter = static_cast<int8_t>(magFilter);
  FAlphaMode = static_cast<int8_t>(alphaMode);
  FGenerationMode = static_cast<int8_t>(generation);
  FCompression = static_cast<int8_t>(compression);
  FGenerateMipmaps = static_cast<int8_t>(mipmaps);
  if (version >= 1) {
    uint8_t alphaTest = 0;
    int32_t function = 0;
    s >> alphaTest >> FAlphaReference >> function;
    FAlphaTest = alphaTest != 0;
    FAlphaFunction = static_cast<int8_t>(function);
  }
  FDirty |= DirtyImage | DirtyParameters;
}
