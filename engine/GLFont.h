#pragma once
// The bitmap text font of an OpenGL renderer: one display list per character code 0..255, each
// drawing the glyph with glBitmap at the raster position; the text is drawn glyph by glyph, each
// at the pen position that the advances before it give.
// The glyphs are rendered once with Qt's font engine; the list names come from glGenLists, so
// they never meet the lists of meshes and terrains.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

class QFont;

class TGLBitmapFont {
public:
  TGLBitmapFont();
  ~TGLBitmapFont();
  TGLBitmapFont(const TGLBitmapFont&) = delete;
  TGLBitmapFont& operator=(const TGLBitmapFont&) = delete;

  // Builds the 256 lists in the current context from a bold sans-serif font whose lines are
  // at most `cellHeight` pixels high. False (and nothing built) without a current context or
  // without a GUI application to render glyphs with.
  bool Create(int32_t cellHeight);
  // Deletes the lists; the context they were made in must be current.
  void Destroy();
  // Forgets the lists without deleting them (their context is gone).
  void Forget() { FBase = 0; }

  bool IsMade() const { return FBase != 0; }
  uint32_t ListBase() const { return FBase; }
  // Draws the text from the current raster position, which it leaves undefined: each glyph's list
  // at the raster position moved on by the advances of the glyphs before it. The text is UTF-8,
  // drawn as Latin-1 codes (characters beyond Latin-1 become "?").
  void Draw(const std::string& text) const;
  // Width of the text (the sum of its glyphs' advances, the width Draw covers) and height of a
  // line in pixels; 0, 0 without a font.
  void Extent(const std::string& text, float& width, float& height) const;

private:
  using TWindowPos3f = void (*)(float, float, float);
  uint32_t FBase = 0;
  std::array<float, 256> FAdvance{};
  TWindowPos3f FWindowPos = nullptr;
  std::unique_ptr<QFont> FFont;
};
