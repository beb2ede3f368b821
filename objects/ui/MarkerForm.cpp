#include "objects/ui/MarkerForm.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "components/NumberEdit.h"
#include "foundation/UniqueNames.h"
#include "objects/KorMarker.h"
#include "objects/UserDataTemplate.h"
#include "objects/ui/DialogParts.h"
#include "platform/Dialogs.h"

namespace {
constexpr char kOutsideRepository[] =
    "The file is not contained in, or under the object repository directory; copy it into the repository and "
    "re-load it";
}

TKorMarkerForm::TKorMarkerForm(QWidget* owner, const std::string& repositoryFolder,
                               const TUserDataTemplateList& templates, TWorld*)
    : TTextureBasicForm("KorMarkerForm", owner), FTemplates(templates), FRepository(repositoryFolder) {
  setWindowTitle("Korvalen3d Marker");
  auto* layout = new QVBoxLayout(this);
  auto* fields = new QFormLayout();
  NameEdit = new QLineEdit(this);
  NameEdit->setObjectName("NameEdit");
  Filename = new QLineEdit(this);
  Filename->setObjectName("Filename");
  QHBoxLayout* fileRow = MakeFileRow(this, Filename, ChangeFileName);
  TemplateCombo = new QComboBox(this);
  TemplateCombo->setObjectName("TemplateCombo");
  TextLabel = new QLineEdit(this);
  TextLabel->setObjectName("TextLabel");
  Shape = new QComboBox(this);
  Shape->setObjectName("Shape");
  Shape->addItems({"Cube", "Sphere", "Cone", "Cylinder"});
  QHBoxLayout* colourRow = MakeColourRow(this, FColour, PaintBox1, ChangeColour);
  Alpha = MakeFloatEdit(this, "Alpha", 0.1f, 1.0f, 0.1f, true);
  Size = MakeFloatEdit(this, "Size", 1.0f, 100.0f, 1.0f, true);
  fields->addRow("Name:", NameEdit);
  fields->addRow("File name:", fileRow);
  fields->addRow("User data template:", TemplateCombo);
  fields->addRow("Text Label:", TextLabel);
  fields->addRow("Shape:", Shape);
  fields->addRow("Colour:", colourRow);
  fields->addRow("Alpha:", Alpha);
  fields->addRow("Size:", Size);
  layout->addLayout(fields);
  FBottomPanel = MakeOkCancelPanel(this, "OK", OkButton, CancelButton);
  layout->addWidget(FBottomPanel);
  setFixedSize(404, 262);

  std::string name, file, templateName;
  float size = 5, alpha = 1;
  int shape = 0;
  bool templateRemembered = false;
  if (RegistryFormSaver.OpenRegistry()) {
    TFormSaver& r = RegistryFormSaver;
    r.ReadString("BaseName", name);
    r.ReadString("FileName", file);
    templateRemembered = r.ReadString("TemplateName", templateName);
    r.ReadFloat("Size", size);
    r.ReadFloat("Alpha", alpha);
    r.ReadInteger("Shape", shape);
    int colour = 0;
    if (r.ReadInteger("Colour", colour)) {
      FColour[0] = float(colour & 0xFF) / 255.0f;
      FColour[1] = float((colour >> 8) & 0xFF) / 255.0f;
      FColour[2] = float((colour >> 16) & 0xFF) / 255.0f;
    }
    RegistryFormSaver.CloseRegistry();
  }
  NameEdit->setText(QString::fromStdString(name));
  OpenWithNameSelected(NameEdit);
  Filename->setText(QString::fromStdString(file));
  FilenameChange();
  // Taken as the templates' names are read, so a name kept with spaces around it finds its template.
  FillRememberedTemplateCombo(TemplateCombo, FTemplates, WithoutOuterSpaces(TSimpleString(templateName)),
                              templateRemembered);
  Shape->setCurrentIndex(shape >= 0 && shape < 4 ? shape : 0);
  SetClamped(Alpha, alpha);
  SetClamped(Size, size);

  connect(Filename, &QLineEdit::textChanged, this, [this] { FilenameChange(); });
  connect(ChangeFileName, &QPushButton::clicked, this, [this] { ChangeFileNameClick(); });
  connect(ChangeColour, &QPushButton::clicked, this, [this] { ChangeColourClick(); });
  connect(OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { reject(); });
}

bool TKorMarkerForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FBottomPanel && event->type() == QEvent::Resize) PlaceOkCancel(FBottomPanel, OkButton, CancelButton);
  return TTextureBasicForm::eventFilter(watched, event);
}

void TKorMarkerForm::FilenameChange() {
  const std::string text = Filename->text().toStdString();
  const bool refused = !text.empty() && !IsInRepository(text, FRepository);
  if (refused && !FRefused) MessageDlg(kOutsideRepository, TMsgDlgType::Error, mbOK);
  FRefused = refused;
  OkButton->setEnabled(!FRefused);
}

void TKorMarkerForm::ChangeFileNameClick() {
  AskFileInto(Filename);
}

void TKorMarkerForm::ChangeColourClick() {
  if (AskColourInto(FColour)) PaintBox1->update();
}

void TKorMarkerForm::OkButtonClick() {
  if (FRefused) {
    MessageDlg(kOutsideRepository, TMsgDlgType::Error, mbOK);
    return;
  }
  if (!NameGiven(NameEdit)) return;
  // A taken name is no refusal here: the name is the base the window remembers for the next marker
  // ("BaseName"), and the world gives each marker added under it "_" and a counter, as it names every
  // object it takes in.
  CommitTyping(Alpha);
  CommitTyping(Size);
  if (RegistryFormSaver.OpenRegistry()) {
    TFormSaver& r = RegistryFormSaver;
    const TUserDataTemplate* chosen = ChosenTemplate(TemplateCombo, FTemplates);
    r.SaveString("BaseName", NameEdit->text().toStdString());
    r.SaveString("FileName", Filename->text().toStdString());
    r.SaveString("TemplateName", chosen ? chosen->Name.str() : std::string());
    r.SaveFloat("Size", Size->GetValue());
    r.SaveFloat("Alpha", Alpha->GetValue());
    r.SaveInteger("Shape", Shape->currentIndex() < 0 ? 0 : Shape->currentIndex());
    r.SaveInteger("Colour", int(PackColour(FColour[0], FColour[1], FColour[2])));
    RegistryFormSaver.CloseRegistry();
  }
  accept();
}

std::unique_ptr<TKorMarker> TKorMarkerForm::CreateMarker() {
  CommitTyping(Alpha);
  CommitTyping(Size);
  auto marker = std::make_unique<TKorMarker>();
  marker->SetName(TypedName(NameEdit));
  marker->SetShape(static_cast<uint8_t>(Shape->currentIndex() < 0 ? 0 : Shape->currentIndex()), Size->GetValue());
  marker->SetColour(TMarkerColour{FColour[0], FColour[1], FColour[2], Alpha->GetValue()});
  const std::string file = Filename->text().toStdString();
  marker->Info.FileName = TSimpleString(file.empty() ? file : RepositoryRelative(file, FRepository));
  const TUserDataTemplate* chosen = ChosenTemplate(TemplateCombo, FTemplates);
  marker->Info.TemplateName = chosen ? chosen->Name : TSimpleString();
  marker->Info.TextLabel = FromQt(TextLabel->text());
  return marker;
}
