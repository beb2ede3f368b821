// Sending an image buffer to the OpenGL texture bound at the moment: whole (resized to powers of
// two, with or without mipmaps) or only its changed rectangle.
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstdlib>
#include <new>

#include "foundation/image/Bitmap32.h"

#ifndef GL_GENERATE_MIPMAP
#define GL_GENERATE_MIPMAP 0x8191
#endif

int32_t TBitmap32::NextPowerOfTwo(int32_t n) {
  int32_t p = 1;
  while (p < n && p < (1 << 30)) p <<= 1;
  return p;
}

void TBitmap32::TextureUploadSize(int32_t width, int32_t height, int32_t maxSize, int32_t& outWidth,
                                  int32_t& outHeight) {
  outWidth = NextPowerOfTwo(width);
  outHeight = NextPowerOfTwo(height);
  if (maxSize > 0) {
    outWidth = std::min(outWidth, maxSize);
    outHeight = std::min(outHeight, maxSize);
  }
}

namespace {

// Whether the texture bound on the target can take a rectangle of a width x height buffer in
// place: level 0 must hold exactly that size (not a scaled copy, not nothing yet), and with a
// mipmap filter the lower levels must follow level 0 by themselves, or they would keep the old
// picture wherever the texture is drawn small.
bool SubImageFits(GLenum target, int32_t minFilter, int32_t width, int32_t height) {
  GLint levelWidth = 0, levelHeight = 0;
  glGetTexLevelParameteriv(target, 0, GL_TEXTURE_WIDTH, &levelWidth);
  glGetTexLevelParameteriv(target, 0, GL_TEXTURE_HEIGHT, &levelHeight);
  if (levelWidth != width || levelHeight != height) return false;
  if (minFilter < 2) return true;
  GLint generate = 0;
  glGetTexParameteriv(target, GL_GENERATE_MIPMAP, &generate);
  for (int i = 0; i < 11 && glGetError() != GL_NO_ERROR; ++i) {
  }
  return generate != 0;
}

}  // namespace

void TBitmap32::UploadTexture(uint32_t target, int32_t minFilter, int32_t internalFormat, int32_t& width,
                              int32_t& height) {
  if (IsEmpty()) return;
  // Rows are packed 4 bytes a pixel, whatever an earlier user left in the unpack state.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);

  if (FPendingUpload && FPendingRect.Set && FPendingImage) {
    bool fits = SubImageFits(target, minFilter, FWidth, FHeight) && FPendingRect.Left >= 0 && FPendingRect.Top >= 0 &&
                FPendingRect.Right <= FWidth && FPendingRect.Bottom <= FHeight;
    if (fits) {
      glTexSubImage2D(target, 0, FPendingRect.Left, FPendingRect.Top, FPendingRect.Width(), FPendingRect.Height(),
                      GL_RGBA, GL_UNSIGNED_BYTE, FPendingImage);
      ClearPendingUpload();
      return;
    }
  }
  // A whole upload carries every pending change too.
  ClearPendingUpload();

  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  int32_t w = 0, h = 0;
  TextureUploadSize(FWidth, FHeight, maxSize, w, h);
  width = w;
  height = h;

  const uint8_t* pixels = FPixels;
  uint8_t* scaled = nullptr;
  if (w != FWidth || h != FHeight) {
    scaled = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(w) * h * 4));
    if (!scaled) throw std::bad_alloc();
    if (gluScaleImage(GL_RGBA, FWidth, FHeight, GL_UNSIGNED_BYTE, FPixels, w, h, GL_UNSIGNED_BYTE, scaled) != 0) {
      std::free(scaled);
      return;
    }
    pixels = scaled;
  }
  if (minFilter < 2)
    glTexImage2D(target, 0, internalFormat, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  else {
    // Every level is built here; letting the driver regenerate the chain after each level's upload
    // as well only costs time (a draw per level in software drivers). Later partial updates still
    // regenerate, as the texture asked.
    GLint generate = 0;
    glGetTexParameteriv(target, GL_GENERATE_MIPMAP, &generate);
    if (generate) glTexParameteri(target, GL_GENERATE_MIPMAP, GL_FALSE);
    gluBuild2DMipmaps(target, internalFormat, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    if (generate) glTexParameteri(target, GL_GENERATE_MIPMAP, generate);
  }
  std::free(scaled);
}
