#pragma once
// The image behind a texture of the 3D engine: a small polymorphic object that owns or lends the
// texture's image buffer, loads it from an image file chosen by extension and writes it into the
// texture's record.
#include <cstdint>
#include <memory>
#include <string>

class TBitmap32;
class TIStreamBase;
class TOStreamBase;
class TTexture;

class TTextureSource {
public:
  explicit TTextureSource(TTexture* owner) : FOwner(owner) {}
  TTextureSource(const TTextureSource&) = delete;
  TTextureSource& operator=(const TTextureSource&) = delete;
  virtual ~TTextureSource() = default;

  // The OpenGL texture target (GL_TEXTURE_2D).
  virtual uint32_t GetTarget() const { return 0x0DE1; }
  // The image of a face (only sources of several faces tell faces apart); null when none.
  virtual TBitmap32* GetBitmap(int32_t face) { return nullptr; }
  virtual void SetBitmap(int32_t face, TBitmap32* bitmap) {}
  // Called by the texture after each upload.
  virtual void AfterUpload() {}
  virtual int32_t GetHeight() const { return 0; }
  virtual int32_t GetWidth() const { return 0; }
  virtual bool LoadFromFile(const char* path, bool bottomUp) { return false; }
  // A new copy that the caller owns; null when the source cannot be copied.
  virtual TTextureSource* Clone() const { return nullptr; }
  // Record: int32 version 0.
  virtual void Write(TOStreamBase& s) const;
  virtual void Read(TIStreamBase& s);

  TTexture* GetOwner() const { return FOwner; }

protected:
  TTexture* FOwner;
};

class TBitmapTextureSource : public TTextureSource {
public:
  // Starts with a new, empty, owned buffer whose widths are padded to a multiple of 4.
  explicit TBitmapTextureSource(TTexture* owner);
  ~TBitmapTextureSource() override;

  TBitmap32* GetBitmap(int32_t face) override { return FBitmap; }
  // Drops the owned buffer and lends the given one: it is not deleted with the source.
  void SetBitmap(int32_t face, TBitmap32* bitmap) override;
  int32_t GetHeight() const override;
  int32_t GetWidth() const override;
  // Sets the buffer's bottom-up flag, then reads the file with the reader its extension names
  // (".jpg", ".tga", ".bmp", ".ppm", ".pgm", ".png", in lower or upper case). False for a null
  // path, any other extension and a file the reader refuses; the pixels stay as they were then.
  bool LoadFromFile(const char* path, bool bottomUp) override;
  TTextureSource* Clone() const override;
  // Copies the other source's pixels into this source's buffer and takes over its owner.
  void Assign(const TBitmapTextureSource& other);
  // Record: the base record, int32 version 0, the buffer's record.
  void Write(TOStreamBase& s) const override;
  void Read(TIStreamBase& s) override;

  bool OwnsBitmap() const { return FOwned != nullptr; }

private:
  std::unique_ptr<TBitmap32> FOwned;  // the buffer while this source owns it
  TBitmap32* FBitmap;                 // the buffer in use, owned or lent
};
