#include "texture/ui/RawImporterForm.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cctype>
#include <cmath>

#include "foundation/FileFormats.h"
#include "foundation/FileProbe.h"
#include "foundation/Paths.h"
#include "foundation/heightmap/MemoryBlock.h"
#include "foundation/heightmap/TileHeightMap.h"
#include "foundation/image/ImageFileIO.h"
#include "platform/WidgetDialogs.h"

namespace {

// The file name field's width for a short name.
constexpr int kLeastFileNameWidth = 220;
QString Q(const std::string& s) { return QString::fromUtf8(s.c_str()); }
std::string S(const QString& s) { return s.toUtf8().toStdString(); }

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}
}  // namespace

TRawImporterForm::TRawImporterForm(QWidget* owner, bool embed, const std::string& repositoryFolder,
                                   TTileHeightMap* target, uint8_t* combineMode, std::string& fileName)
    : TTextureBasicForm(QStringLiteral("RawImporterForm"), owner),
      FFileName(fileName),
      FCombineMode(combineMode),
      FTarget(target),
      FRepositoryFolder(repositoryFolder),
      FEmbed(embed) {
  setWindowTitle(QStringLiteral("Raw Import"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

  auto* outer = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  outer->addLayout(grid);
  grid->addWidget(new QLabel(QStringLiteral("Filename:"), this), 0, 0);
  RawFilename = new QLineEdit(this);
  RawFilename->setObjectName("RawFilename");
  RawFilename->setMinimumWidth(kLeastFileNameWidth);
  grid->addWidget(RawFilename, 0, 1);
  RawChageFilename = new QPushButton(QStringLiteral("..."), this);
  RawChageFilename->setObjectName("RawChageFilename");
  RawChageFilename->setFixedWidth(28);
  grid->addWidget(RawChageFilename, 0, 2);
  grid->addWidget(new QLabel(QStringLiteral("Width:"), this), 1, 0);
  RawWidth = new QComboBox(this);
  RawWidth->setObjectName("RawWidth");
  RawWidth->setEditable(true);
  RawWidth->addItems({"32", "64", "128", "256", "512", "1024", "2048"});
  grid->addWidget(RawWidth, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("Type:"), this), 2, 0);
  RawTypes = new QComboBox(this);
  RawTypes->setObjectName("RawTypes");
  RawTypes->addItems({"Bytes", "Unsigned Bytes", "Shorts", "Unsigned Shorts", "Longs", "Unsigned Longs", "Floats"});
  grid->addWidget(RawTypes, 2, 1);

  CombineMethod = new QGroupBox(QStringLiteral("Combine Method"), this);
  CombineMethod->setObjectName("CombineMethod");
  auto* combineRow = new QHBoxLayout(CombineMethod);
  MethodCombo = new QComboBox(CombineMethod);
  MethodCombo->setObjectName("MethodCombo");
  MethodCombo->addItems({"Replace", "Add", "Subtract", "Average"});
  combineRow->addWidget(MethodCombo);
  outer->addWidget(CombineMethod);

  Panel2 = new QWidget(this);
  Panel2->setObjectName("Panel2");
  Panel2->setFixedHeight(36);
  OkButton = new QPushButton(QStringLiteral("Ok"), Panel2);
  OkButton->setObjectName("OkButton");
  OkButton->setDefault(true);
  CancelButton = new QPushButton(QStringLiteral("Cancel"), Panel2);
  CancelButton->setObjectName("CancelButton");
  outer->addWidget(Panel2);
  Panel2->installEventFilter(this);

  // A long path widens the window up to the screen rather than hiding its end.
  connect(RawFilename, &QLineEdit::textChanged, this, [this] { FitFieldToScreen(RawFilename, kLeastFileNameWidth); });
  RawFilename->setText(Q(FFileName));
  RawWidth->setCurrentText(QStringLiteral("512"));
  RawTypes->setCurrentIndex(etInt16);
  if (FCombineMode) {
    MethodCombo->setCurrentIndex(*FCombineMode < 4 ? *FCombineMode : 0);
  } else {
    CombineMethod->setVisible(false);
    MethodCombo->setVisible(false);
  }

  connect(RawChageFilename, &QPushButton::clicked, this, &TRawImporterForm::RawChageFilenameClick);
  connect(OkButton, &QPushButton::clicked, this, &TRawImporterForm::OkButtonClick);
  connect(CancelButton, &QPushButton::clicked, this, [this] { done(int(TModalResult::Cancel)); });
}

int TRawImporterForm::ShowModal() { return int(ExecModal(*this)); }

bool TRawImporterForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Panel2 && event->type() == QEvent::Resize) Panel2Resize();
  return TTextureBasicForm::eventFilter(watched, event);
}

void TRawImporterForm::Panel2Resize() {
  CentreButtonPairAt(Panel2, OkButton, CancelButton, CentredTop(Panel2, OkButton));
}

void TRawImporterForm::RawChageFilenameClick() {
  TFileRequest request;
  request.Caption = "Import RAW ";
  request.DefaultExtension = "raw";
  request.Filter = kRawFileFilter;
  request.FileName = S(RawFilename->text());
  if (auto chosen = Dialogs().AskOpenFile(request)) RawFilename->setText(Q(*chosen));
}

std::string TRawImporterForm::SizeMismatch(int width, TElementType type) const {
  TFilePtr file = OpenImageFile(FFileName);
  const int64_t bytes = file ? FileSizeOf(file.get()) : -1;
  const int64_t sample = ElementSizeOf(type), needed = int64_t(width) * width * sample;
  if (bytes < 0 || sample <= 0 || bytes == needed) return {};
  const std::string kind = S(RawTypes->currentText());
  std::string text = FFileName + " holds " + std::to_string(bytes) + " bytes";
  if (bytes % sample == 0) {
    const int64_t count = bytes / sample;
    text += ", " + std::to_string(count) + " " + kind;
    int64_t side = int64_t(std::sqrt(double(count)));
    while (side * side > count) --side;
    while ((side + 1) * (side + 1) <= count) ++side;
    if (count > 0 && side * side == count)
      text += " (a square of " + std::to_string(side) + " x " + std::to_string(side) + ")";
  } else {
    text += ", not a whole number of " + kind;
  }
  return text + "; a raw heightmap of " + std::to_string(width) + " x " + std::to_string(width) + " " + kind +
         " holds " + std::to_string(needed) + " bytes";
}

void TRawImporterForm::OkButtonClick() {
  // The typed name is kept even when the load is refused below.
  FFileName = S(RawFilename->text());
  if (!FEmbed && !(StartsWithNoCase(FFileName, FRepositoryFolder) && FFileName.size() > FRepositoryFolder.size())) {
    MessageDlg("The heightmap file is not contained in, or under the repository directory; copy it into the "
               "repository and re-load it",
               TMsgDlgType::Error, mbOK);
    return;
  }
  bool whole = false;
  const int width = RawWidth->currentText().trimmed().toInt(&whole);
  if (!whole) {
    ShowError("'" + S(RawWidth->currentText()) + "' is not a valid integer value");
    return;
  }
  // A width outside the accepted range, or a file that does not hold width x width samples of the
  // type, loads nothing: the target stays as it was.
  if (width < 1 || width > kMaxWidth) {
    ShowError("The width must be between 1 and " + std::to_string(kMaxWidth));
    return;
  }
  // The file holds the square and nothing more: of a longer one (another shape, another type) only
  // a corner would come in, without a word.
  const TElementType type = static_cast<TElementType>(RawTypes->currentIndex());
  if (const std::string why = WhyNotAFileToRead(NativePath(FFileName)); !why.empty()) {
    ShowError("Cannot read " + FFileName + ": " + why + ".");
    return;
  }
  if (const std::string wrong = SizeMismatch(width, type); !wrong.empty()) {
    ShowError(wrong);
    return;
  }
  if (!FTarget || !FTarget->LoadRaw(FFileName, width, type)) {
    ShowError("Cannot read " + FFileName + " as a raw heightmap of " + std::to_string(width) + " x " +
              std::to_string(width) + " " + S(RawTypes->currentText()));
    return;
  }
  if (FCombineMode) *FCombineMode = static_cast<uint8_t>(MethodCombo->currentIndex());
  done(int(TModalResult::OK));
}
