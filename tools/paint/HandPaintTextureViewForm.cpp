#include "tools/paint/HandPaintTextureViewForm.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/HelpSystem.h"
#include "tools/paint/PaintOkCancelPanel.h"

THandPaintTextureViewForm::THandPaintTextureViewForm(QWidget* owner)
    : TTextureBasicForm(QStringLiteral("HandPaintTextureViewForm"), owner) {
  setWindowTitle(QStringLiteral("Hand Painted Texture View"));
  SetHelpKeyword(this, "paintview.htm");
  auto* column = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  Preview = new QLabel(this);
  Preview->setObjectName("Preview");
  Preview->setMinimumSize(256, 256);
  Preview->setScaledContents(true);
  Preview->setCursor(Qt::CrossCursor);
  row->addWidget(Preview, 1);
  Clear = new QPushButton(QStringLiteral("Clear"), this);
  Clear->setObjectName("Clear");
  auto* side = new QVBoxLayout;
  side->addWidget(Clear);
  side->addStretch();
  row->addLayout(side);
  column->addLayout(row, 1);
  const TPaintOkCancelPanel bottom = MakePaintOkCancelPanel(this, "Panel6");
  Panel6 = bottom.Panel;
  OkButton = bottom.Ok;
  CancelButton = bottom.Cancel;
  column->addWidget(Panel6);
  connect(Clear, &QPushButton::clicked, this, [this] { ClearClick(); });
  connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void THandPaintTextureViewForm::SetTexture(const TBitmap32& paint) {
  // The paint keeps its own colour and, in the alpha, the share of the pixel it covers: shown
  // alone it lies over black by that share, as it would over a black layer, so a soft edge
  // fades out and unpainted pixels look as a cleared painting does.
  FShown.Assign(paint);
  for (int32_t y = 0; y < FShown.Height(); ++y) {
    uint8_t* p = FShown.GetRow(y);
    for (int32_t x = 0; x < FShown.Width(); ++x, p += 4) {
      for (int c = 0; c < 3; ++c) p[c] = uint8_t((p[c] * p[3] + 127) / 255);
      p[3] = 255;
    }
  }
  ShowPreview();
}

void THandPaintTextureViewForm::ClearClick() {
  Cleared = true;
  FShown.Fill(0xFF000000u);
  ShowPreview();
}

void THandPaintTextureViewForm::ShowPreview() {
  QImage image(FShown.Width(), FShown.Height(), QImage::Format_RGB32);
  for (int32_t y = 0; y < FShown.Height(); ++y)
    for (int32_t x = 0; x < FShown.Width(); ++x) {
      const uint8_t* p = FShown.GetPixel(x, y);
      image.setPixel(x, y, qRgb(p[0], p[1], p[2]));
    }
  Preview->setPixmap(QPixmap::fromImage(image));
  Preview->update();
}
