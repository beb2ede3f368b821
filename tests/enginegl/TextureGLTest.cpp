// Engine textures drawn on a quad and read back from the screen: whole uploads, changed
// rectangles (also after scaled and mipmapped uploads), names released to the renderer that made
// them, the binding cache after uploads, and the texture record.
#include <gtest/gtest.h>

#include <memory>

#include "engine/Material.h"
#include "engine/OffscreenGLWindow.h"
#include "engine/RendererGL.h"
#include "engine/Texture.h"
#include "foundation/Streams.h"
#include "foundation/image/Bitmap32.h"
#include "platform/Dialogs.h"
#include "support/ReadFailure.h"

namespace {

constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16 | 0xFF000000u; }

// A w x h picture whose pixel (x, y) has red 40 x + 10 and green 40 y + 10.
void FillGrid(TBitmap32& b, int w, int h) {
  b.SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixelWord(x, y, Rgb(40 * x + 10, 40 * y + 10, 200));
}

void FillRect(TBitmap32& b, int x0, int y0, int x1, int y1, uint32_t colour) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) b.SetPixelWord(x, y, colour);
}

class TextureGL : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(Window.Ok());
    Renderer = std::make_unique<TRendererGL>(&Window);
  }
  // A frame showing the texture, replacing the colour, on a quad over the pixels x0..x1, y0..y1
  // of the window (y from the top); texture row 0 at the bottom.
  void Show(TTexture& texture, int x0 = 0, int y0 = 0, int x1 = 64, int y1 = 64) {
    Renderer->BeginFrame();
    Renderer->Clear(0, 0, 0);
    texture.SetEnvMode(3);
    texture.Apply(*Renderer);
    float l = x0 / 32.0f - 1, r = x1 / 32.0f - 1, t = 1 - y0 / 32.0f, b = 1 - y1 / 32.0f;
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(l, b);
    glTexCoord2f(1, 0);
    glVertex2f(r, b);
    glTexCoord2f(1, 1);
    glVertex2f(r, t);
    glTexCoord2f(0, 1);
    glVertex2f(l, t);
    glEnd();
    texture.Unapply(*Renderer);
    Renderer->EndFrame();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
  // The screen colour at the centre of texel (x, y) of a w x h texture shown over the window.
  uint32_t Texel(int x, int y, int w, int h) {
    int px = (2 * x + 1) * 64 / (2 * w), py = 63 - (2 * y + 1) * 64 / (2 * h);
    return Window.Pixel(px, py);
  }

  TScopedScriptedDialogs Dialogs;
  TOffscreenGLWindow Window{64, 64};
  std::unique_ptr<TRendererGL> Renderer;
};

}  // namespace

TEST_F(TextureGL, QuadShowsThePictureAndAChangedRectangleAlone) {
  TTexture texture;
  FillGrid(*texture.GetBitmap(), 4, 4);
  texture.SetDisabled(false);
  Show(texture);
  EXPECT_EQ(texture.GetWidth(), 4);
  EXPECT_EQ(texture.GetHeight(), 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(Texel(x, y, 4, 4), Rgb(40 * x + 10, 40 * y + 10, 200)) << x << "," << y;

  // Paint: the rectangle 1..3 x 1..3 turns white and is handed over; a change outside it that is
  // not handed over must not reach the screen, so only the rectangle went up.
  TBitmap32& image = *texture.GetBitmap();
  FillRect(image, 1, 1, 3, 3, 0xFFFFFFFFu);
  image.SetDirtyRect(TAreaRect(1, 1, 3, 3));
  image.SetPixelWord(0, 0, Rgb(0, 0, 0));
  texture.ImageChanged();
  uint32_t name = texture.GetHandle().GetId();
  Show(texture);
  EXPECT_EQ(texture.GetHandle().GetId(), name);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      bool inside = x >= 1 && x < 3 && y >= 1 && y < 3;
      EXPECT_EQ(Texel(x, y, 4, 4), inside ? 0xFFFFFFFFu : Rgb(40 * x + 10, 40 * y + 10, 200)) << x << "," << y;
    }
}

TEST_F(TextureGL, ChangedRectangleAfterScaledUploadShowsTheWholeNewPicture) {
  // 4 x 3 goes up scaled to 4 x 4: a rectangle in buffer coordinates would land in the wrong
  // place, so the change goes up whole.
  TTexture texture;
  TBitmap32& image = *texture.GetBitmap();
  image.SetSize(4, 3);
  FillRect(image, 0, 0, 4, 3, Rgb(255, 0, 0));
  texture.SetDisabled(false);
  Show(texture);
  EXPECT_EQ(texture.GetWidth(), 4);
  EXPECT_EQ(Window.Pixel(32, 32), Rgb(255, 0, 0));
  FillRect(image, 0, 0, 4, 3, Rgb(0, 255, 0));
  image.SetDirtyRect(TAreaRect(0, 0, 4, 3));
  texture.ImageChanged();
  Show(texture);
  for (int y = 0; y < 64; y += 9)
    for (int x = 0; x < 64; x += 9) EXPECT_EQ(Window.Pixel(x, y), Rgb(0, 255, 0)) << x << "," << y;
}

TEST_F(TextureGL, ChangedRectangleAfterMipmappedUploadShowsWhenDrawnSmall) {
  // A 64 x 64 red picture with mipmaps, drawn 8 x 8 so that a small level shows; the left half
  // turns green. With mipmaps kept up to date by OpenGL or without, the small picture follows.
  for (int8_t generate : {int8_t(1), int8_t(0)}) {
    TTexture texture;
    TBitmap32& image = *texture.GetBitmap();
    image.SetSize(64, 64);
    FillRect(image, 0, 0, 64, 64, Rgb(255, 0, 0));
    texture.SetMinFilter(2);
    texture.SetGenerateMipmaps(generate);
    texture.SetDisabled(false);
    Show(texture, 0, 0, 8, 8);
    EXPECT_EQ(Window.Pixel(2, 4), Rgb(255, 0, 0));
    FillRect(image, 0, 0, 32, 64, Rgb(0, 255, 0));
    image.SetDirtyRect(TAreaRect(0, 0, 32, 64));
    texture.ImageChanged();
    Show(texture, 0, 0, 8, 8);
    EXPECT_EQ(Window.Pixel(1, 4), Rgb(0, 255, 0)) << int(generate);
    EXPECT_EQ(Window.Pixel(6, 4), Rgb(255, 0, 0)) << int(generate);
  }
}

TEST_F(TextureGL, ReleasedNameIsDeletedAtTheNextFrameOfItsRenderer) {
  TOffscreenGLWindow otherWindow(16, 16);
  TRendererGL other(&otherWindow);
  TTexture texture;
  FillGrid(*texture.GetBitmap(), 2, 2);
  texture.SetDisabled(false);
  Show(texture);
  uint32_t name = texture.GetHandle().GetId();
  ASSERT_NE(name, 0u);
  EXPECT_EQ(texture.GetHandle().GetContext(), Renderer.get());

  // Released while the other view's context is current: nothing is deleted there, nor yet here.
  other.BeginFrame();
  texture.Release();
  EXPECT_EQ(texture.GetHandle().GetId(), 0u);
  EXPECT_EQ(texture.GetDirty(), TTexture::DirtyImage | TTexture::DirtyParameters);
  EXPECT_EQ(Renderer->PendingTextureDeletes(), 1);
  EXPECT_EQ(other.PendingTextureDeletes(), 0);
  other.BeginFrame();
  ASSERT_TRUE(Window.MakeCurrent());
  EXPECT_TRUE(glIsTexture(name));
  int64_t deletes = Renderer->GetCallCounts().DeleteTexture;
  Renderer->BeginFrame();
  EXPECT_FALSE(glIsTexture(name));
  EXPECT_EQ(Renderer->GetCallCounts().DeleteTexture - deletes, 1);
  EXPECT_EQ(Renderer->PendingTextureDeletes(), 0);

  // A texture that never had a name queues nothing and is still rebuilt.
  TTexture fresh;
  fresh.Release();
  EXPECT_EQ(Renderer->PendingTextureDeletes(), 0);
  EXPECT_EQ(fresh.GetDirty(), TTexture::DirtyImage | TTexture::DirtyParameters);

  // Bound by the other view, the texture moves there: its name here goes back to this renderer.
  Show(texture);
  uint32_t here = texture.GetHandle().GetId();
  other.BeginFrame();
  uint32_t there = texture.Bind(other);
  EXPECT_EQ(texture.GetHandle().GetContext(), &other);
  EXPECT_TRUE(glIsTexture(there));
  EXPECT_EQ(Renderer->PendingTextureDeletes(), 1);
  Renderer->BeginFrame();
  EXPECT_FALSE(glIsTexture(here));

  // A renderer that is gone leaves nothing to queue into.
  {
    auto shortLived = std::make_unique<TRendererGL>(&otherWindow);
    texture.Bind(*shortLived);
  }
  texture.Release();
  EXPECT_EQ(texture.GetHandle().GetId(), 0u);
}

TEST_F(TextureGL, UploadPastTheBindingCacheKeepsTheCacheHonest) {
  TTexture a, b;
  a.GetBitmap()->SetSize(4, 4);
  b.GetBitmap()->SetSize(4, 4);
  FillRect(*a.GetBitmap(), 0, 0, 4, 4, Rgb(255, 0, 0));
  FillRect(*b.GetBitmap(), 0, 0, 4, 4, Rgb(0, 0, 255));
  a.SetDisabled(false);
  b.SetDisabled(false);
  Show(a);
  // b is made and uploaded outside Apply (a material preparing its texture), which binds it.
  b.Bind(*Renderer);
  Show(a);
  EXPECT_EQ(Window.Pixel(32, 32), Rgb(255, 0, 0));
  // Binding the bound texture again sends nothing.
  int64_t binds = Renderer->GetCallCounts().BindTexture;
  a.Apply(*Renderer);
  a.Apply(*Renderer);
  EXPECT_EQ(Renderer->GetCallCounts().BindTexture, binds);
}

TEST_F(TextureGL, SettingsReachOpenGL) {
  TTexture texture;
  EXPECT_TRUE(texture.IsDisabled());
  // A disabled texture only switches texturing off (and applies its alpha test).
  Renderer->EnableState(rsTexture2D);
  texture.SetAlphaTest(true, 0.25f, 5);
  texture.Apply(*Renderer);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
  GLint function = 0;
  glGetIntegerv(GL_ALPHA_TEST_FUNC, &function);
  EXPECT_EQ(function, GL_GEQUAL);
  EXPECT_EQ(texture.GetHandle().GetId(), 0u);
  texture.Unapply(*Renderer);
  EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));

  // Default format and compression: RGBA, uncompressed.
  FillGrid(*texture.GetBitmap(), 2, 2);
  texture.SetDisabled(false);
  texture.Bind(*Renderer);
  GLint format = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
  EXPECT_EQ(format, GL_RGBA);
  EXPECT_EQ(texture.GetCompressedSize(), -1);
  EXPECT_EQ(texture.GetDirty(), 0);

  // A filter set twice marks the texture once; the second call changes nothing.
  texture.SetMinFilter(1);
  EXPECT_EQ(texture.GetDirty(), TTexture::DirtyParameters);
  texture.Bind(*Renderer);
  texture.SetMinFilter(1);
  EXPECT_EQ(texture.GetDirty(), 0);
  GLint minFilter = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
  EXPECT_EQ(minFilter, GL_LINEAR);

  // RGB5 with the fastest compression asks for compressed RGB with that hint.
  texture.SetInternalFormat(3);
  texture.SetCompression(4);
  EXPECT_EQ(texture.GetGLInternalFormat(), GL_COMPRESSED_RGB_ARB);
  GLint hint = 0;
  glGetIntegerv(GL_TEXTURE_COMPRESSION_HINT_ARB, &hint);
  EXPECT_EQ(hint, GL_FASTEST);

  // Reflection-map generation switched on, then off again for s, t and r.
  texture.SetGenerationMode(4);
  texture.ApplyTexGen();
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_R));
  texture.DisableTexGen();
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_T));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_R));
}

TEST_F(TextureGL, ColourKeyOfTheFirstPixel) {
  TTexture texture;
  TBitmap32& image = *texture.GetBitmap();
  image.SetSize(2, 2);
  image.SetPixelWord(0, 0, Rgb(255, 0, 255));
  image.SetPixelWord(1, 0, Rgb(255, 0, 254));
  image.SetPixelWord(0, 1, Rgb(255, 0, 255));
  image.SetPixelWord(1, 1, Rgb(0, 0, 0) & 0x00FFFFFFu);
  texture.SetAlphaMode(6);
  texture.SetDisabled(false);
  texture.Bind(*Renderer);
  EXPECT_EQ(image.PixelWord(0, 0) >> 24, 0u);
  EXPECT_EQ(image.PixelWord(0, 1) >> 24, 0u);
  EXPECT_EQ(image.PixelWord(1, 0) >> 24, 255u);
  EXPECT_EQ(image.PixelWord(1, 1) >> 24, 255u);
}

TEST(TextureRecord, RoundTripsOldVersionsAndDamage) {
  TTexture texture;
  FillGrid(*texture.GetBitmap(), 3, 2);
  texture.SetEnvMode(-2);  // written sign-extended, read back by truncation
  texture.SetWrapMode(1);
  texture.SetInternalFormat(7);
  texture.SetMinFilter(5);
  texture.SetMagFilter(1);
  texture.SetAlphaMode(4);
  texture.SetGenerationMode(2);
  texture.SetCompression(3);
  texture.SetGenerateMipmaps(0);
  texture.SetPlanes(TVector4d(1, 2, 3, 4), TVector4d(5, 6, 7, 8));
  texture.SetAlphaTest(true, 0.75f, 3);
  texture.SetDisabled(false);
  TSimpleByteArray bytes;
  TOMemStream out(bytes);
  texture.Write(out);

  TTexture copy;
  TIMemStream in(bytes.Data, bytes.Size);
  copy.Read(in);
  EXPECT_EQ(in.Remaining(), 0);
  EXPECT_EQ(copy.GetEnvMode(), -2);
  EXPECT_EQ(copy.GetSPlane().First, TVector4d(1, 2, 3, 4));
  EXPECT_EQ(copy.GetBitmap()->PixelWord(2, 1), texture.GetBitmap()->PixelWord(2, 1));
  TSimpleByteArray again;
  TOMemStream out2(again);
  copy.Write(out2);
  ASSERT_EQ(again.Size, bytes.Size);
  EXPECT_EQ(std::memcmp(again.Data, bytes.Data, static_cast<size_t>(bytes.Size)), 0);

  // Version 0: no alpha-test fields; they keep off, 0.5, greater.
  std::vector<uint8_t> old(bytes.Data, bytes.Data + bytes.Size - 9);
  old[0] = 0;
  TTexture fromOld;
  TIMemStream oldIn(old.data(), static_cast<int64_t>(old.size()));
  fromOld.Read(oldIn);
  EXPECT_EQ(oldIn.Remaining(), 0);
  EXPECT_FALSE(fromOld.GetAlphaTest());
  EXPECT_EQ(fromOld.GetAlphaReference(), 0.5f);
  EXPECT_EQ(fromOld.GetAlphaFunction(), 6);
  EXPECT_EQ(fromOld.GetMinFilter(), 5);

  std::vector<uint8_t> newer(bytes.Data, bytes.Data + bytes.Size);
  newer[0] = 2;
  TTexture fromNewer;
  TIMemStream newerIn(newer.data(), static_cast<int64_t>(newer.size()));
  EXPECT_THROW(fromNewer.Read(newerIn), EStreamVersionError);

  for (int64_t n = 0; n < bytes.Size; ++n) {
    TTexture cut;
    TIMemStream cutIn(bytes.Data, n);
    EXPECT_TRUE(ReadFails(cut, cutIn)) << n;
  }
}
