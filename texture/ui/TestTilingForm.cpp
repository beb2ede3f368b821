#include "texture/ui/TestTilingForm.h"

#include <QEvent>
#include <QPixmap>
#include <QVBoxLayout>

#include "texture/ui/DibImage.h"
#include "texture/SeamlessBitmap.h"

TTestTilingForm::TTestTilingForm(QWidget* owner, const TDibBitmap& bitmap)
    : TTextureBasicForm(QStringLiteral("TestTilingForm"), owner) {
  setWindowTitle(QStringLiteral("Tiling Test"));
  resize(480, 520);
  TileBitmap3x3(bitmap, FTiles);

  auto* layout = new QVBoxLayout(this);
  Tiles = new QLabel(this);
  Tiles->setObjectName("Tiles");
  Tiles->setScaledContents(true);
  Tiles->setMinimumSize(1, 1);
  Tiles->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  Tiles->setPixmap(QPixmap::fromImage(DibBitmapToImage(FTiles)));
  Panel2 = new QWidget(this);
  Panel2->setObjectName("Panel2");
  Panel2->setFixedHeight(36);
  OkButton = new QPushButton(QStringLiteral("Ok"), Panel2);
  OkButton->setObjectName("OkButton");
  CancelButton = new QPushButton(QStringLiteral("Cancel"), Panel2);
  CancelButton->setObjectName("CancelButton");
  OkButton->setFixedSize(75, 25);
  CancelButton->setFixedSize(75, 25);
  layout->addWidget(Tiles, 1);
  layout->addWidget(Panel2);
  Panel2->installEventFilter(this);
  connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

bool TTestTilingForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Panel2 && event->type() == QEvent::Resize) Panel2Resize();
  return TTextureBasicForm::eventFilter(watched, event);
}

void TTestTilingForm::Panel2Resize() {
  CentreButtonPairAt(Panel2, OkButton, CancelButton, CentredTop(Panel2, OkButton));
}
