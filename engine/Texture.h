#pragma once
// The engine's texture: an image source, the filtering, wrapping, format, compression,
// environment, coordinate-generation and alpha-test settings, and the lazy creation, upload and
// binding of its OpenGL texture in the renderer that draws it. A texture holds no OpenGL name
// until it is first bound; a change of parameters or of the image makes the next bind upload
// again; a release hands the name back to its renderer and rebuilds the texture wherever it is
// bound next, so a material can move between 3D views.
#include <GL/gl.h>

#include <cstdint>
#include <memory>
#include <string>

#include "engine/ContextHandle.h"
#include "engine/Coordinate.h"

class TBitmap32;
class TMaterial;
class TRendererGL;
class TTextureSource;
class TOStreamBase;
class TIStreamBase;

class TTexture {
public:
  // Dirty bits.
  static constexpr int32_t DirtyImage = 1;       // the image must be uploaded
  static constexpr int32_t DirtyParameters = 2;  // the texture must be set up again

  TTexture();
  ~TTexture();
  TTexture(const TTexture&) = delete;
  TTexture& operator=(const TTexture&) = delete;

  // Setters of the settings that need the texture set up again mark it when the value changes.
  void SetEnvMode(int8_t mode) { SetAndMark(FEnvMode, mode); }
  void SetInternalFormat(int8_t format) { SetAndMark(FInternalFormat, format); }
  void SetMinFilter(int8_t filter) { SetAndMark(FMinFilter, filter); }
  void SetMagFilter(int8_t filter) { SetAndMark(FMagFilter, filter); }
  void SetWrapMode(int8_t mode) { SetAndMark(FWrapMode, mode); }
  void SetCompression(int8_t compression) { SetAndMark(FCompression, compression); }
  void SetGenerateMipmaps(int8_t on) { SetAndMark(FGenerateMipmaps, on); }
  // Always marks the image for upload (the alpha channel is made at upload).
  void SetAlphaMode(int8_t mode) {
    FAlphaMode = mode;
    FDirty |= DirtyImage;
  }
  void SetGenerationMode(int8_t mode) { FGenerationMode = mode; }
  void SetPlanes(const TVector4d& s, const TVector4d& t) {
    FSPlane.First = s;
    FTPlane.First = t;
  }
  void SetAlphaTest(bool on, float reference, int8_t function) {
    FAlphaTest = on;
    FAlphaReference = reference;
    FAlphaFunction = function;
  }
  // Owners enable the texture once its source holds an image.
  void SetDisabled(bool disabled) { FDisabled = disabled; }
  // The image changed (whole, or the rectangle given to its SetDirtyRect): upload at next bind.
  void ImageChanged() { FDirty |= DirtyImage; }
  // Reads the picture into the source through the stored path (backslashes, any case) and marks
  // it for upload; false when the file cannot be read.
  bool LoadFromFile(const std::string& path);

  int8_t GetEnvMode() const { return FEnvMode; }
  int8_t GetWrapMode() const { return FWrapMode; }
  int8_t GetInternalFormat() const { return FInternalFormat; }
  int8_t GetMinFilter() const { return FMinFilter; }
  int8_t GetMagFilter() const { return FMagFilter; }
  int8_t GetAlphaMode() const { return FAlphaMode; }
  int8_t GetGenerationMode() const { return FGenerationMode; }
  int8_t GetCompression() const { return FCompression; }
  int8_t GetGenerateMipmaps() const { return FGenerateMipmaps; }
  bool IsDisabled() const { return FDisabled; }
  bool GetAlphaTest() const { return FAlphaTest; }
  float GetAlphaReference() const { return FAlphaReference; }
  int8_t GetAlphaFunction() const { return FAlphaFunction; }
  const TCoordinate& GetSPlane() const { return FSPlane; }
  const TCoordinate& GetTPlane() const { return FTPlane; }
  int32_t GetWidth() const { return FWidth; }
  int32_t GetHeight() const { return FHeight; }
  int32_t GetCompressedSize() const { return FCompressedSize; }
  int32_t GetDirty() const { return FDirty; }
  const TTextureHandle& GetHandle() const { return FHandle; }
  TTextureSource& GetSource() const { return *FSource; }
  // The source's image (face 0); may be null for sources without one.
  TBitmap32* GetBitmap() const;
  // Replaces the image source.
  void SetSource(std::unique_ptr<TTextureSource> source);
  GLenum GetTarget() const;

  // The OpenGL enums of the settings.
  GLint GLEnvMode() const;
  GLint GLWrapMode() const;
  GLint GLMinFilter() const;
  GLint GLMagFilter() const;
  GLenum GLAlphaFunction() const;
  // The internal format the image goes up with (compressed or not); sets the compression hint.
  GLint GetGLInternalFormat() const;

  // Creates, sets up and uploads when needed; returns the name. Leaves the texture bound on the
  // active unit when it had to create or upload. A name made in another renderer's context is
  // released first and the texture rebuilt in this one.
  uint32_t Bind(TRendererGL& renderer);
  // Use on texture unit 0.
  void Apply(TRendererGL& renderer);
  void Unapply(TRendererGL& renderer);
  // Use as the detail texture on unit 1, with the material's texture matrix. Nothing happens
  // while the driver lacks the multitexture entry points.
  void ApplyOnUnit1(TRendererGL& renderer, const TMaterial& material);
  void UnapplyOnUnit1(const TMaterial& material);
  void ApplyTexGen();
  void DisableTexGen();
  // Gives the name back (deleted at its renderer's next frame) and marks a full rebuild.
  void Release();

  // Version 1 record; version 0 records (without the alpha-test fields) read too.
  void Write(TOStreamBase& s) const;
  void Read(TIStreamBase& s);

private:
  void SetAndMark(int8_t& field, int8_t value) {
    if (field == value) return;
    field = value;
    FDirty |= DirtyParameters;
  }
  void CreateAndBind(TRendererGL& renderer);
  void SetParameters(GLenum target);
  void Upload(GLenum target);

  int8_t FEnvMode = 0;
  int8_t FWrapMode = 0;
  int8_t FInternalFormat = 0;
  TCoordinate FSPlane{TVector4d(1, 0, 0, 0)};
  TCoordinate FTPlane{TVector4d(0, 1, 0, 0)};
  bool FDisabled = true;
  int32_t FWidth = 0;
  int32_t FHeight = 0;
  int32_t FCompressedSize = -1;
  int8_t FMinFilter = 0;
  int8_t FMagFilter = 0;
  std::unique_ptr<TTextureSource> FSource;
  int32_t FDirty = DirtyImage | DirtyParameters;
  int8_t FAlphaMode = 0;
  int8_t FGenerationMode = 0;
  int8_t FCompression = 0;
  int8_t FGenerateMipmaps = 1;
  TTextureHandle FHandle;
  bool FAlphaTest = false;
  float FAlphaReference = 0.5f;
  int8_t FAlphaFunction = 6;
};
