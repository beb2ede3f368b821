// Sending image buffers to OpenGL textures, whole and in changed rectangles, read back from the
// texture itself.
#include <gtest/gtest.h>

#include <cstring>

#include "GLTestSupport.h"
#include "foundation/image/Bitmap32.h"

namespace {

#ifndef GL_GENERATE_MIPMAP
#define GL_GENERATE_MIPMAP 0x8191
#endif

// A buffer whose every pixel tells its place: red = x, green = y.
void FillCoordinates(TBitmap32& b, int w, int h) {
  b.SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixelWord(x, y, Rgba(x * 16 % 256, y * 16 % 256, 7));
}

uint32_t Word(const std::vector<uint8_t>& image, int w, int x, int y) {
  uint32_t v;
  std::memcpy(&v, image.data() + (static_cast<size_t>(y) * w + x) * 4, 4);
  return v;
}

class TextureUpload : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(Gl.Ok());
    glGenTextures(1, &Name);
    glBindTexture(GL_TEXTURE_2D, Name);
  }
  void TearDown() override { glDeleteTextures(1, &Name); }

  TGLTestContext Gl;
  GLuint Name = 0;
};

}  // namespace

TEST(TextureUploadSize, PowersOfTwoWithinTheLimit) {
  struct Case {
    int w, h, max, ew, eh;
  } cases[] = {
      {256, 256, 16384, 256, 256}, {300, 200, 16384, 512, 256}, {1024, 1024, 256, 256, 256},
      {1, 1, 16384, 1, 1},         {0, 3, 16384, 1, 4},         {257, 64, 256, 256, 64},
  };
  for (const Case& c : cases) {
    int w = 0, h = 0;
    TBitmap32::TextureUploadSize(c.w, c.h, c.max, w, h);
    EXPECT_EQ(w, c.ew) << c.w << "x" << c.h;
    EXPECT_EQ(h, c.eh) << c.w << "x" << c.h;
  }
  EXPECT_EQ(TBitmap32::NextPowerOfTwo(-5), 1);
  EXPECT_EQ(TBitmap32::NextPowerOfTwo(1025), 2048);
}

TEST_F(TextureUpload, WholeBufferGoesUpAsItIsOrScaled) {
  TBitmap32 b;
  FillCoordinates(b, 16, 8);
  int w = 0, h = 0;
  b.UploadTexture(GL_TEXTURE_2D, 0, GL_RGBA, w, h);
  EXPECT_EQ(w, 16);
  EXPECT_EQ(h, 8);
  int tw, th;
  std::vector<uint8_t> image = TGLTestContext::TextureImage(0, tw, th);
  ASSERT_EQ(tw, 16);
  ASSERT_EQ(th, 8);
  // Row 0 of the buffer is the texture's first row (t = 0).
  EXPECT_EQ(0, std::memcmp(image.data(), b.Pixels(), image.size()));

  TBitmap32 odd;
  FillCoordinates(odd, 12, 5);
  odd.UploadTexture(GL_TEXTURE_2D, 1, GL_RGBA, w, h);
  EXPECT_EQ(w, 16);
  EXPECT_EQ(h, 8);
  TGLTestContext::TextureImage(0, tw, th);
  EXPECT_EQ(tw, 16);
  EXPECT_EQ(th, 8);
}

TEST_F(TextureUpload, MipmapFiltersBuildEveryLevel) {
  TBitmap32 b;
  b.SetSize(8, 8);
  b.Fill(Rgba(200, 100, 50));
  int w = 0, h = 0;
  b.UploadTexture(GL_TEXTURE_2D, 3, GL_RGBA, w, h);
  int tw, th;
  std::vector<uint8_t> last = TGLTestContext::TextureImage(3, tw, th);
  ASSERT_EQ(tw, 1);
  EXPECT_EQ(Word(last, 1, 0, 0), Rgba(200, 100, 50));
}

TEST_F(TextureUpload, EmptyBufferSendsNothing) {
  TBitmap32 b;
  int w = -7, h = -7;
  b.UploadTexture(GL_TEXTURE_2D, 0, GL_RGBA, w, h);
  EXPECT_EQ(w, -7);
  int tw, th;
  TGLTestContext::TextureImage(0, tw, th);
  EXPECT_EQ(tw, 0);
}

TEST_F(TextureUpload, ChangedRectangleAloneGoesUp) {
  TBitmap32 b;
  b.SetSize(8, 8);
  b.Fill(Rgba(10, 10, 10));
  int w = 0, h = 0;
  b.UploadTexture(GL_TEXTURE_2D, 0, GL_RGBA, w, h);
  // Pixels changed behind the texture's back stay old unless their rectangle is sent.
  b.Fill(Rgba(90, 90, 90));
  for (int y = 2; y < 4; ++y)
    for (int x = 1; x < 5; ++x) b.SetPixelWord(x, y, Rgba(255, 0, 0));
  b.SetDirtyRect(TAreaRect(1, 2, 5, 4));
  int sw = -7, sh = -7;
  b.UploadTexture(GL_TEXTURE_2D, 0, GL_RGBA, sw, sh);
  EXPECT_EQ(sw, -7);  // a partial upload reports no size
  EXPECT_FALSE(b.PendingUpload());
  int tw, th;
  std::vector<uint8_t> image = TGLTestContext::TextureImage(0, tw, th);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      bool inside = x >= 1 && x < 5 && y >= 2 && y < 4;
      EXPECT_EQ(Word(image, 8, x, y), inside ? Rgba(255, 0, 0) : Rgba(10, 10, 10)) << x << "," << y;
    }
}

TEST_F(TextureUpload, TwoChangesBeforeOneUploadBothArrive) {
  TBitmap32 b;
  b.SetSize(8, 8);
  b.Fill(Rgba(0, 0, 0));
  int w = 0, h = 0;
  b.UploadTexture(GL_TEXTURE_2D, 0, GL_RGBA, w, h);
  b.SetPixelWord(0, 0, Rgba(1, 2, 3));
  b.SetDirtyRect(TAreaRect(0, 0, 1, 1));
  b.SetPixelWord(7, 7, Rgba(4, 5, 6));
  b.SetDirtyRect(TAreaRect(7, 7, 8, 8));
  b.SetDirtyRect(TAreaRect(-10, 0, -1, 4));  // wholly outside: keeps what waits
  b.UploadTexture(GL_TEXTURE_2D, 0, GL_RGBA, w, h);
  int tw, th;
  std::vector<uint8_t> image = TGLTestContext::TextureImage(0, tw, th);
  EXPECT_EQ(Word(image, 8, 0, 0), Rgba(1, 2, 3));
  EXPECT_EQ(Word(image, 8, 7, 7), Rgba(4, 5, 6));
}

// A rectangle of the buffer does not map onto a scaled texture, nor onto one with nothing in it
// yet, and lower mipmap levels would keep the old picture: each of these sends the whole buffer.
TEST_F(TextureUpload, ChangedRectangleFallsBackToWholeUploadWhereItCannotFit) {
  struct Case {
    const char* name;
    int size;
    int minFilter;
    bool generateMipmaps;
    bool uploadFirst;
  } cases[] = {
      {"scaled", 6, 0, false, true},
      {"mipmapped", 8, 2, false, true},
      {"mipmapped, levels follow", 8, 2, true, true},
      {"never uploaded", 8, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, c.generateMipmaps ? GL_TRUE : GL_FALSE);
    TBitmap32 b;
    b.SetSize(c.size, c.size);
    b.Fill(Rgba(0, 0, 0));
    int w = 0, h = 0;
    if (c.uploadFirst) b.UploadTexture(GL_TEXTURE_2D, c.minFilter, GL_RGBA, w, h);
    b.Fill(Rgba(240, 240, 240));
    b.SetDirtyRect(TAreaRect(0, 0, c.size, c.size));
    w = h = 0;
    b.UploadTexture(GL_TEXTURE_2D, c.minFilter, GL_RGBA, w, h);
    int tw, th;
    std::vector<uint8_t> image = TGLTestContext::TextureImage(0, tw, th);
    EXPECT_EQ(tw, 8);
    ASSERT_EQ(image.size(), 8u * 8 * 4);
    EXPECT_EQ(Word(image, 8, 7, 7), Rgba(240, 240, 240));
    if (c.minFilter >= 2) {
      std::vector<uint8_t> small = TGLTestContext::TextureImage(2, tw, th);
      ASSERT_EQ(tw, 2);
      EXPECT_EQ(Word(small, 2, 1, 1), Rgba(240, 240, 240));
    }
    glDeleteTextures(1, &name);
  }
}
