#include "engine/GLFont.h"

#include <GL/gl.h>

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QOpenGLContext>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <vector>

namespace {

QByteArray ToLatin1(const std::string& text) {
  QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  QByteArray bytes(s.size(), '?');
  for (qsizetype i = 0; i < s.size(); ++i)
    if (s[i].unicode() < 256) bytes[i] = static_cast<char>(s[i].unicode());
  return bytes;
}

// One glyph as a glBitmap list: rows bottom-up, most significant bit first, rows padded to whole
// bytes (the unpack alignment is 1 while the lists are built). The glyph is drawn at the top left
// of `canvas`, which is large enough for every glyph and whose painter every glyph shares. The
// list leaves the raster position where it was: Draw places every glyph itself, since an empty
// bitmap's move (a space's) is lost by some drivers (Mesa's llvmpipe among them). A glyph without
// ink gets an empty list.
void CompileGlyph(uint32_t list, QImage& canvas, QPainter& painter, const QFontMetrics& metrics, int code) {
  QChar ch(static_cast<char16_t>(code));
  QRect box = code < 32 ? QRect() : metrics.boundingRect(ch);
  glNewList(list, GL_COMPILE);
  if (!box.isEmpty()) {
    const int pad = 2;
    int w = box.width() + 2 * pad, h = box.height() + 2 * pad;
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(0, 0, w, h, Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawText(QPointF(pad - box.x(), pad - box.y()), QString(ch));
    int rowBytes = (w + 7) / 8;
    std::vector<uint8_t> bits(static_cast<size_t>(rowBytes) * h, 0);
    bool ink = false;
    for (int iy = 0; iy < h; ++iy) {
      const QRgb* row = reinterpret_cast<const QRgb*>(canvas.constScanLine(iy));
      uint8_t* out = bits.data() + static_cast<size_t>(h - 1 - iy) * rowBytes;
      for (int ix = 0; ix < w; ++ix)
        if (qAlpha(row[ix]) >= 128) {
          out[ix / 8] |= static_cast<uint8_t>(0x80 >> (ix % 8));
          ink = true;
        }
    }
    // The origin is the glyph's baseline start: image column pad - box.x(), and the boundary
    // between image rows pad - box.y() - 1 and pad - box.y().
    float xorig = static_cast<float>(pad - box.x());
    float yorig = static_cast<float>(h - (pad - box.y()));
    if (ink) glBitmap(w, h, xorig, yorig, 0, 0, bits.data());
  }
  glEndList();
}

}  // namespace

TGLBitmapFont::TGLBitmapFont() = default;

TGLBitmapFont::~TGLBitmapFont() = default;

bool TGLBitmapFont::Create(int32_t cellHeight) {
  if (FBase || !QOpenGLContext::currentContext() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    return false;
  auto font = std::make_unique<QFont>(QStringLiteral("Arial"));
  font->setStyleHint(QFont::SansSerif);
  font->setBold(true);
  int pixels = cellHeight;
  font->setPixelSize(pixels);
  while (pixels > 6 && QFontMetrics(*font).height() > cellHeight) font->setPixelSize(--pixels);
  QFontMetrics metrics(*font);

  uint32_t base = glGenLists(256);
  if (base == 0) return false;
  GLint alignment = 4;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // One canvas and one painter for all the glyphs: the largest glyph's box with its margins.
  QSize largest;
  for (int code = 32; code < 256; ++code) largest = largest.expandedTo(metrics.boundingRect(QChar(char16_t(code))).size());
  QImage canvas(std::max(largest.width(), 1) + 4, std::max(largest.height(), 1) + 4, QImage::Format_ARGB32_Premultiplied);
  {
    QPainter painter(&canvas);
    painter.setFont(*font);
    painter.setPen(Qt::white);
    for (int code = 0; code < 256; ++code) CompileGlyph(base + static_cast<uint32_t>(code), canvas, painter, metrics, code);
  }
  for (int code = 0; code < 256; ++code)
    FAdvance[code] = code < 32 ? 0.0f : static_cast<float>(metrics.horizontalAdvance(QChar(char16_t(code))));
  FWindowPos = reinterpret_cast<TWindowPos3f>(QOpenGLContext::currentContext()->getProcAddress("glWindowPos3f"));
  glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
  FBase = base;
  FFont = std::move(font);
  return true;
}

void TGLBitmapFont::Destroy() {
  if (FBase && QOpenGLContext::currentContext()) glDeleteLists(FBase, 256);
  FBase = 0;
}

void TGLBitmapFont::Draw(const std::string& text) const {
  if (!FBase || text.empty()) return;
  // Where the text starts: an invalid raster position draws nothing, as a bitmap there would not.
  GLboolean valid = GL_FALSE;
  glGetBooleanv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
  if (!valid) return;
  GLfloat start[4], rasterColour[4], colour[4];
  glGetFloatv(GL_CURRENT_RASTER_POSITION, start);
  // Moving the raster position takes the current colour: the text keeps the colour its start
  // position was given.
  glGetFloatv(GL_CURRENT_RASTER_COLOR, rasterColour);
  glGetFloatv(GL_CURRENT_COLOR, colour);
  glColor4fv(rasterColour);
  // Every glyph at its own pen position, the advances summed here, so that spaces move the pen
  // in every driver and the text covers exactly the width Extent measures.
  QByteArray bytes = ToLatin1(text);
  float pen = 0;
  for (char c : bytes) {
    const auto code = static_cast<uint8_t>(c);
    if (FWindowPos && pen != 0) FWindowPos(start[0] + pen, start[1], start[2]);
    glCallList(FBase + code);
    pen += FAdvance[code];
    // Without glWindowPos (before OpenGL 1.4) the pen moves by a bitmap drawn straight, not from
    // a list.
    if (!FWindowPos) glBitmap(0, 0, 0, 0, FAdvance[code], 0, nullptr);
  }
  glColor4fv(colour);
}

void TGLBitmapFont::Extent(const std::string& text, float& width, float& height) const {
  width = height = 0;
  if (!FFont) return;
  for (char c : ToLatin1(text)) width += FAdvance[static_cast<uint8_t>(c)];
  height = static_cast<float>(QFontMetrics(*FFont).height());
}
