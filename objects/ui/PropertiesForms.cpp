#include "objects/ui/PropertiesForms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "components/NumberEdit.h"
#include "engine/World.h"
#include "objects/ui/KeyValueGrid.h"
#include "objects/KorInsert.h"
#include "objects/UserDataTemplate.h"
#include "objects/ui/DialogParts.h"
#include "platform/Dialogs.h"

namespace {
constexpr char kOutsideRepository[] =
    "The file is not contained in, or under the object repository directory; copy it into the repository and "
    "re-load it";

QLineEdit* MakeLine(QWidget* parent, const char* name, const QString& text = QString()) {
  auto* edit = new QLineEdit(text, parent);
  edit->setObjectName(QString::fromLatin1(name));
  return edit;
}

QComboBox* MakeList(QWidget* parent, const char* name) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(QString::fromLatin1(name));
  combo->setEditable(false);
  return combo;
}
}  // namespace

// --- Base ---

TKorPropertiesForm::TKorPropertiesForm(const QString& name, QWidget* parent) : TTextureBasicForm(name, parent) {
  setWindowTitle("Properties");
  auto* layout = new QVBoxLayout(this);
  FBody = new QVBoxLayout();
  layout->addLayout(FBody, 1);
  Panel2 = new QWidget(this);
  Panel2->setObjectName("Panel2");
  Panel2->setFixedHeight(36);
  ApplyButton = MakeDialogButton(Panel2, "Apply", "ApplyButton");
  OkButton = MakeDialogButton(Panel2, "Ok", "OkButton");
  CancelButton = MakeDialogButton(Panel2, "Cancel", "CancelButton");
  for (QPushButton* b : {ApplyButton, OkButton, CancelButton}) b->resize(75, 25);
  OkButton->setDefault(true);
  layout->addWidget(Panel2);
  Panel2->installEventFilter(this);
  connect(ApplyButton, &QPushButton::clicked, this, [this] { ApplyButtonClick(); });
  connect(OkButton, &QPushButton::clicked, this, [this] {
    if (NameIsFree()) accept();
  });
  connect(CancelButton, &QPushButton::clicked, this, [this] { reject(); });
}

void TKorPropertiesForm::ApplyButtonClick() {
  if (ApplyHandler && NameIsFree()) ApplyHandler(*this);
}

bool TKorPropertiesForm::NameIsFree() {
  if (FNameTick) return !FNameTick->isChecked() || NameGiven(FNameField);
  TWorld* world = FNamed ? FNamed->GetWorld() : nullptr;
  if (!world || !FNameField) return true;
  // Inserts and groups share one set of names; markers and meshes, which inserts place, another.
  const bool insert = dynamic_cast<const TInsert*>(FNamed) != nullptr;
  // Refused even where it was left empty.
  if (!NameGiven(FNameField)) return false;
  // A name left as it was is no choice made here (a file from elsewhere may share one).
  const TSimpleString name = TypedName(FNameField);
  if (name == FNamed->GetName() || !world->FindObject(insert ? 0 : 1, name, FNamed)) return true;
  SayNameTaken(insert ? "Another insert" : "Another object", name, FNameField);
  return false;
}

QTabWidget* TKorPropertiesForm::AddRememberedPages() {
  FPages = new QTabWidget(this);
  FPages->setObjectName("PageControl1");
  FBody->addWidget(FPages, 1);
  return FPages;
}

void TKorPropertiesForm::RestorePage() {
  int page = 0;
  if (RegistryFormSaver.OpenRegistry()) {
    int stored = 0;
    if (RegistryFormSaver.ReadInteger("PageIndex", stored)) page = stored;
    RegistryFormSaver.CloseRegistry();
  }
  if (page >= 0 && page < FPages->count()) FPages->setCurrentIndex(page);
}

void TKorPropertiesForm::done(int result) {
  if (FPages && RegistryFormSaver.OpenRegistry()) {
    RegistryFormSaver.SaveInteger("PageIndex", FPages->currentIndex());
    RegistryFormSaver.CloseRegistry();
  }
  TTextureBasicForm::done(result);
}

void TKorPropertiesForm::Panel2Resize() {
  const int m = Panel2->width() / 2;
  const int top = (Panel2->height() - OkButton->height()) / 2;
  OkButton->move(m - OkButton->width() / 2, top);
  ApplyButton->move(m - OkButton->width() / 2 - ApplyButton->width() - 4, top);
  CancelButton->move(m + OkButton->width() / 2 + 4, top);
}

bool TKorPropertiesForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Panel2 && event->type() == QEvent::Resize) Panel2Resize();
  return TTextureBasicForm::eventFilter(watched, event);
}

// --- Marker ---

TKorMarkerPropertiesForm::TKorMarkerPropertiesForm(QWidget* owner, const std::string& repositoryFolder,
                                                   const TUserDataTemplateList& templates, TKorMarker* marker)
    : TKorPropertiesForm("KorMarkerPropertiesForm", owner),
      FMarker(marker),
      FTemplates(templates),
      FColour(marker->GetColour()),
      FRepository(repositoryFolder) {
  setWindowTitle("Marker Properties");
  auto* fields = new QFormLayout();
  NameEdit = MakeLine(this, "NameEdit", ToQt(marker->GetName()));
  NamesObject(marker, NameEdit);
  Filename = MakeLine(this, "Filename");
  QHBoxLayout* fileRow = MakeFileRow(this, Filename, ChangeFileName);
  TemplateCombo = MakeList(this, "TemplateCombo");
  TextLabel = MakeLine(this, "TextLabel", ToQt(marker->Info.TextLabel));
  Shape = MakeList(this, "Shape");
  Shape->addItems({"Cube", "Sphere", "Cone", "Cylinder"});
  QHBoxLayout* colourRow = MakeColourRow(this, FColour.data(), PaintBox1, ChangeColour);
  Alpha = MakeFloatEdit(this, "Alpha", 0.1f, 1.0f, 0.1f, true);
  Size = MakeFloatEdit(this, "Size", 1.0f, 100.0f, 1.0f, true);
  Size->SetValue(1);
  fields->addRow("Name:", NameEdit);
  fields->addRow("File name:", fileRow);
  fields->addRow("User data template:", TemplateCombo);
  fields->addRow("Text Label:", TextLabel);
  fields->addRow("Shape:", Shape);
  fields->addRow("Colour:", colourRow);
  fields->addRow("Alpha:", Alpha);
  fields->addRow("Size:", Size);
  Body()->addLayout(fields);
  setFixedSize(sizeHint().expandedTo(QSize(360, 300)));

  const std::string stored = marker->Info.FileName.str();
  Filename->setText(QString::fromStdString(RepositoryPath(stored, FRepository)));
  FillObjectTemplateCombo(TemplateCombo, FTemplates, marker->Info.TemplateName);
  Shape->setCurrentIndex(marker->GetShape() < 4 ? marker->GetShape() : 0);
  SetClamped(Alpha, FColour[3]);
  SetClamped(Size, marker->GetSize());
  // A file already outside shows no message; it only keeps the dialog from being confirmed.
  const std::string shown = Filename->text().toStdString();
  FOutside = !shown.empty() && !IsInRepository(shown, FRepository);
  FWarned = FOutside;
  UpdateButtons();

  connect(Filename, &QLineEdit::textChanged, this, [this] { FilenameChange(); });
  connect(ChangeFileName, &QPushButton::clicked, this, [this] { ChangeFileNameClick(); });
  connect(ChangeColour, &QPushButton::clicked, this, [this] { ChangeColourClick(); });
}

void TKorMarkerPropertiesForm::UpdateButtons() {
  OkButton->setEnabled(!FOutside);
  ApplyButton->setEnabled(!FOutside);
}

void TKorMarkerPropertiesForm::FilenameChange() {
  const std::string text = Filename->text().toStdString();
  FOutside = !text.empty() && !IsInRepository(text, FRepository);
  if (FOutside && !FWarned) {
    FWarned = true;
    MessageDlg(kOutsideRepository, TMsgDlgType::Error, mbOK);
  } else if (!FOutside) {
    FWarned = false;
  }
  UpdateButtons();
}

void TKorMarkerPropertiesForm::ChangeFileNameClick() {
  AskFileInto(Filename);
}

void TKorMarkerPropertiesForm::ChangeColourClick() {
  if (AskColourInto(FColour.data())) PaintBox1->update();
}

void TKorMarkerPropertiesForm::GetProperties(TProperties& p) {
  CommitTyping(Alpha);
  CommitTyping(Size);
  p.Name = TypedName(NameEdit);
  p.FileName = FromQt(Filename->text());
  if (const TUserDataTemplate* t = ChosenTemplate(TemplateCombo, FTemplates)) p.TemplateName = t->Name;
  p.TextLabel = FromQt(TextLabel->text());
  FColour[3] = Alpha->GetValue();
  p.Colour = FColour;
  p.Size = Size->GetValue();
  p.Shape = static_cast<uint8_t>(Shape->currentIndex() < 0 ? 0 : Shape->currentIndex());
}

// --- Mesh ---

TKorMeshPropertiesForm::TKorMeshPropertiesForm(QWidget* owner, const TUserDataTemplateList& templates,
                                               TWorldObject* mesh)
    : TKorPropertiesForm("KorMeshPropertiesForm", owner), FMesh(mesh), FTemplates(templates) {
  setWindowTitle("Mesh Properties");
  auto* fields = new QFormLayout();
  NameEdit = MakeLine(this, "NameEdit", ToQt(mesh->GetName()));
  NamesObject(mesh, NameEdit);
  TemplateCombo = MakeList(this, "TemplateCombo");
  TextLabel = MakeLine(this, "TextLabel", ToQt(ObjectTextLabel(mesh)));
  fields->addRow("Name:", NameEdit);
  fields->addRow("User data template:", TemplateCombo);
  fields->addRow("Text Label:", TextLabel);
  Body()->addLayout(fields);
  FillObjectTemplateCombo(TemplateCombo, FTemplates, ObjectTemplateName(mesh));
}

void TKorMeshPropertiesForm::GetProperties(TSimpleString& name, TSimpleString& templateName,
                                           TSimpleString& textLabel) const {
  name = TypedName(NameEdit);
  if (const TUserDataTemplate* t = ChosenTemplate(TemplateCombo, FTemplates)) templateName = t->Name;
  textLabel = FromQt(TextLabel->text());
}

// --- Group ---

TKorGroupPropertiesForm::TKorGroupPropertiesForm(QWidget* owner, TKorInsert* group)
    : TKorPropertiesForm("KorGroupPropertiesForm", owner), FGroup(group) {
  setWindowTitle("Group Properties");
  auto* fields = new QFormLayout();
  NameEdit = MakeLine(this, "NameEdit", ToQt(group->GetName()));
  NamesObject(group, NameEdit);
  fields->addRow("Name:", NameEdit);
  Body()->addLayout(fields);
  UserData = new TUserDataEditor(this, "DrawGrid1", "AddUserData", "DeleteUserData");
  UserData->Grid()->SetUserData(group->UserData);  // an empty list shows one row to type in
  Body()->addWidget(UserData, 1);
  resize(400, 320);
}

void TKorGroupPropertiesForm::GetProperties(TSimpleString& name, TUserDataList& userData) const {
  name = TypedName(NameEdit);
  UserData->Grid()->GetUserData(userData, true);
}
