#include "tools/paint/PaintToolSettingsForm.h"

#include <QComboBox>
#include <QEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/Dialogs.h"
#include "platform/WidgetDialogs.h"
#include "ui/HelpSystem.h"
#include "tools/paint/PaintGroupForms.h"
#include "tools/paint/PaintItemForms.h"
#include "tools/paint/PaintOkCancelPanel.h"

namespace {
QString Q(const TSimpleString& s) { return QString::fromUtf8(s.c_str()); }

QPixmap Pixmap(const TBitmap32& b) {
  QImage image(b.Width(), b.Height(), QImage::Format_RGB32);
  for (int32_t y = 0; y < b.Height(); ++y)
    for (int32_t x = 0; x < b.Width(); ++x) {
      const uint8_t* p = b.GetPixel(x, y);
      image.setPixel(x, y, qRgb(p[0], p[1], p[2]));
    }
  return QPixmap::fromImage(image);
}

QTreeWidget* MakeList(QWidget* parent, const char* name) {
  auto* list = new QTreeWidget(parent);
  list->setObjectName(name);
  list->setColumnCount(3);
  list->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("X"), QStringLiteral("Y")});
  list->setColumnWidth(0, 145);
  list->setColumnWidth(1, 48);
  list->setColumnWidth(2, 48);
  list->setRootIsDecorated(false);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  return list;
}

QPushButton* MakeButton(QWidget* parent, const char* caption, const char* name, const char* hint) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setObjectName(name);
  if (*hint) b->setToolTip(QString::fromUtf8(hint));
  return b;
}

QLabel* MakePreview(QWidget* parent, const char* name) {
  auto* preview = new QLabel(parent);
  preview->setObjectName(name);
  preview->setFixedSize(96, 96);
  preview->setScaledContents(true);
  return preview;
}

QLabel* Bold(QWidget* parent, const char* text) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  QFont f = label->font();
  f.setBold(true);
  label->setFont(f);
  return label;
}

// The rows of a list: one per item, name and picture size; the wanted one selected (the first
// when absent).
template <class List>
void FillList(QTreeWidget* view, const List* items, const TSimpleString& wanted) {
  view->clear();
  if (!items) return;
  QTreeWidgetItem* chosen = nullptr;
  for (int32_t i = 0; i < items->Count(); ++i) {
    const auto* item = (*items)[i];
    const int32_t w = item->Image ? item->Image->Width() : 0, h = item->Image ? item->Image->Height() : 0;
    auto* row = new QTreeWidgetItem(view, QStringList{Q(item->Name), QString::number(w), QString::number(h)});
    row->setData(0, Qt::UserRole, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(item)));
    if (!chosen && item->Name == wanted) chosen = row;
  }
  if (!chosen) chosen = view->topLevelItem(0);
  if (chosen) view->setCurrentItem(chosen);
}

template <class T>
T* SelectedOf(const QTreeWidget* view) {
  const QList<QTreeWidgetItem*> items = view->selectedItems();
  if (items.size() != 1) return nullptr;
  return reinterpret_cast<T*>(items.front()->data(0, Qt::UserRole).value<quintptr>());
}

template <class Groups>
void FillCombo(QComboBox* box, const Groups& groups, const TSimpleString& wanted) {
  box->clear();
  int chosen = -1;
  for (int32_t i = 0; i < groups.Count(); ++i) {
    box->addItem(Q(groups[i]->Name), QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(groups[i])));
    if (chosen < 0 && groups[i]->Name == wanted) chosen = i;
  }
  if (chosen < 0 && groups.Count() > 0) chosen = 0;
  box->setCurrentIndex(chosen);
}

void ShowImage(QLabel* preview, const TBitmap32* image) {
  if (image && !image->IsEmpty()) {
    preview->setPixmap(Pixmap(*image));
    preview->show();
  } else {
    preview->clear();
    preview->hide();
  }
}
}  // namespace

TPaintToolSettingsForm::TPaintToolSettingsForm(QWidget* owner, TPaintToolSettings& target)
    : TTextureBasicForm(QStringLiteral("PaintToolSettingsForm"), owner), Target(target) {
  Settings.Assign(target);
  setWindowTitle(QStringLiteral("Paint Tool Setttings"));
  SetHelpKeyword(this, "paintSettings.htm");
  auto* column = new QVBoxLayout(this);

  // Brushes.
  column->addWidget(Bold(this, "Brushes"));
  auto* groupRow = new QHBoxLayout;
  groupRow->addWidget(new QLabel(QStringLiteral("Group:"), this));
  BrushGroups = new QComboBox(this);
  BrushGroups->setObjectName("BrushGroups");
  groupRow->addWidget(BrushGroups, 1);
  ChangeBrushGroupButton = MakeButton(this, "...", "ChangeBrushGroupButton", "Edit brush gorups");
  groupRow->addWidget(ChangeBrushGroupButton);
  column->addLayout(groupRow);
  auto* brushRow = new QHBoxLayout;
  BrushesListView = MakeList(this, "BrushesListView");
  brushRow->addWidget(BrushesListView, 1);
  auto* brushButtons = new QVBoxLayout;
  AddBrushButton = MakeButton(this, "Add", "AddBrushButton", "Add brush to current group");
  ChangeBrushButton = MakeButton(this, "Change", "ChangeBrushButton", "Change selected brush");
  DeleteBrushButton = MakeButton(this, "Delete", "DeleteBrushButton", "Delete brush from current group");
  for (QPushButton* b : {AddBrushButton, ChangeBrushButton, DeleteBrushButton}) brushButtons->addWidget(b);
  BrushPreview = MakePreview(this, "BrushPreview");
  brushButtons->addWidget(BrushPreview);
  brushButtons->addStretch();
  brushRow->addLayout(brushButtons);
  column->addLayout(brushRow);

  // The lower part: the solid colour or the textures.
  Notebook1 = new QStackedWidget(this);
  Notebook1->setObjectName("Notebook1");
  auto* colourPage = new QWidget(Notebook1);
  colourPage->setObjectName("SolidColour");
  auto* colourRow = new QHBoxLayout(colourPage);
  PaintBox1 = new QLabel(colourPage);
  PaintBox1->setObjectName("PaintBox1");
  PaintBox1->setFixedSize(48, 32);
  PaintBox1->setAutoFillBackground(true);
  colourRow->addWidget(PaintBox1);
  colourRow->addWidget(new QLabel(QStringLiteral("Solid Colour"), colourPage));
  Button1 = MakeButton(colourPage, "...", "Button1", "");
  colourRow->addWidget(Button1);
  colourRow->addStretch();
  Notebook1->addWidget(colourPage);
  auto* texturePage = new QWidget(Notebook1);
  texturePage->setObjectName("Textures");
  auto* textureColumn = new QVBoxLayout(texturePage);
  textureColumn->addWidget(Bold(texturePage, "Textures"));
  auto* textureGroupRow = new QHBoxLayout;
  textureGroupRow->addWidget(new QLabel(QStringLiteral("Group:"), texturePage));
  TextureGroups = new QComboBox(texturePage);
  TextureGroups->setObjectName("TextureGroups");
  textureGroupRow->addWidget(TextureGroups, 1);
  ChangeTextureGroupButton = MakeButton(texturePage, "...", "ChangeTextureGroupButton", "Edit texture groups");
  textureGroupRow->addWidget(ChangeTextureGroupButton);
  textureColumn->addLayout(textureGroupRow);
  auto* textureRow = new QHBoxLayout;
  TexturesListView = MakeList(texturePage, "TexturesListView");
  textureRow->addWidget(TexturesListView, 1);
  auto* textureButtons = new QVBoxLayout;
  AddTextureButton = MakeButton(texturePage, "Add", "AddTextureButton", "Add texture to current group");
  ChangeTextureButton = MakeButton(texturePage, "Change", "ChangeTextureButton", "Change selected texture");
  DeleteTextureButton = MakeButton(texturePage, "Delete", "DeleteTextureButton", "Delete texture from current group");
  for (QPushButton* b : {AddTextureButton, ChangeTextureButton, DeleteTextureButton}) textureButtons->addWidget(b);
  TexturePreview = MakePreview(texturePage, "TexturePreview");
  textureButtons->addWidget(TexturePreview);
  textureButtons->addStretch();
  textureRow->addLayout(textureButtons);
  textureColumn->addLayout(textureRow);
  Notebook1->addWidget(texturePage);
  Notebook1->setCurrentIndex(1);
  column->addWidget(Notebook1);

  const TPaintOkCancelPanel bottom = MakePaintOkCancelPanel(this, "Panel1");
  Panel1 = bottom.Panel;
  OkButton = bottom.Ok;
  CancelButton = bottom.Cancel;
  column->addWidget(Panel1);

  FillBrushGroups(TSimpleString());
  FillTextureGroups(TSimpleString());
  PaintColour();

  connect(BrushGroups, &QComboBox::currentIndexChanged, this, [this] {
    if (!FFilling) FillBrushes(TSimpleString());
  });
  connect(TextureGroups, &QComboBox::currentIndexChanged, this, [this] {
    if (!FFilling) FillTextures(TSimpleString());
  });
  connect(BrushesListView, &QTreeWidget::itemSelectionChanged, this, [this] { BrushSelectionChanged(); });
  connect(TexturesListView, &QTreeWidget::itemSelectionChanged, this, [this] { TextureSelectionChanged(); });
  connect(BrushesListView, &QTreeWidget::itemDoubleClicked, this, [this] { ChangeBrushButtonClick(); });
  connect(TexturesListView, &QTreeWidget::itemDoubleClicked, this, [this] { ChangeTextureButtonClick(); });
  connect(AddBrushButton, &QPushButton::clicked, this, [this] { AddBrushButtonClick(); });
  connect(ChangeBrushButton, &QPushButton::clicked, this, [this] { ChangeBrushButtonClick(); });
  connect(DeleteBrushButton, &QPushButton::clicked, this, [this] { DeleteBrushButtonClick(); });
  connect(AddTextureButton, &QPushButton::clicked, this, [this] { AddTextureButtonClick(); });
  connect(ChangeTextureButton, &QPushButton::clicked, this, [this] { ChangeTextureButtonClick(); });
  connect(DeleteTextureButton, &QPushButton::clicked, this, [this] { DeleteTextureButtonClick(); });
  connect(ChangeBrushGroupButton, &QPushButton::clicked, this, [this] { ChangeBrushGroupButtonClick(); });
  connect(ChangeTextureGroupButton, &QPushButton::clicked, this, [this] { ChangeTextureGroupButtonClick(); });
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  // A double click on a group list edits the groups.
  BrushGroups->installEventFilter(this);
  TextureGroups->installEventFilter(this);
  connect(OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

bool TPaintToolSettingsForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonDblClick) {
    if (watched == BrushGroups) {
      ChangeBrushGroupButtonClick();
      return true;
    }
    if (watched == TextureGroups) {
      ChangeTextureGroupButtonClick();
      return true;
    }
  }
  return TTextureBasicForm::eventFilter(watched, event);
}

bool TPaintToolSettingsForm::ShowsTextures() const { return Notebook1->currentIndex() == 1; }

// ---- lists ----------------------------------------------------------------------------------

TPaintBrushBitmapList* TPaintToolSettingsForm::SelectedBrushGroup() const {
  if (BrushGroups->currentIndex() < 0) return nullptr;
  return reinterpret_cast<TPaintBrushBitmapList*>(BrushGroups->currentData().value<quintptr>());
}

TPaintTextureList* TPaintToolSettingsForm::SelectedTextureGroup() const {
  if (TextureGroups->currentIndex() < 0) return nullptr;
  return reinterpret_cast<TPaintTextureList*>(TextureGroups->currentData().value<quintptr>());
}

TPaintBrushBitmap* TPaintToolSettingsForm::SelectedBrush() const { return SelectedOf<TPaintBrushBitmap>(BrushesListView); }
TPaintTexture* TPaintToolSettingsForm::SelectedTexture() const { return SelectedOf<TPaintTexture>(TexturesListView); }

void TPaintToolSettingsForm::FillBrushGroups(const TSimpleString& wanted) {
  FFilling = true;
  FillCombo(BrushGroups, Settings.BrushGroups, wanted);
  FFilling = false;
  FillBrushes(TSimpleString());
}

void TPaintToolSettingsForm::FillBrushes(const TSimpleString& wanted) {
  FillList(BrushesListView, SelectedBrushGroup(), wanted);
  // A new item has no group to go to without one.
  AddBrushButton->setEnabled(SelectedBrushGroup() != nullptr);
  BrushSelectionChanged();
}

void TPaintToolSettingsForm::FillTextureGroups(const TSimpleString& wanted) {
  FFilling = true;
  FillCombo(TextureGroups, Settings.TextureGroups, wanted);
  FFilling = false;
  FillTextures(TSimpleString());
}

void TPaintToolSettingsForm::FillTextures(const TSimpleString& wanted) {
  FillList(TexturesListView, SelectedTextureGroup(), wanted);
  AddTextureButton->setEnabled(SelectedTextureGroup() != nullptr);
  TextureSelectionChanged();
}

void TPaintToolSettingsForm::BrushSelectionChanged() {
  const TPaintBrushBitmap* brush = SelectedBrush();
  ShowImage(BrushPreview, brush ? brush->Image.get() : nullptr);
  ChangeBrushButton->setEnabled(brush != nullptr);
  DeleteBrushButton->setEnabled(!BrushesListView->selectedItems().isEmpty());
}

void TPaintToolSettingsForm::TextureSelectionChanged() {
  const TPaintTexture* texture = SelectedTexture();
  ShowImage(TexturePreview, texture ? texture->Image.get() : nullptr);
  ChangeTextureButton->setEnabled(texture != nullptr);
  DeleteTextureButton->setEnabled(!TexturesListView->selectedItems().isEmpty());
}

// ---- choosing -------------------------------------------------------------------------------

void TPaintToolSettingsForm::SelectForTexture(const TSimpleString& brushGroup, const TSimpleString& brush,
                                              const TSimpleString& texture, const TSimpleString& textureGroup) {
  Notebook1->setCurrentIndex(1);
  Notebook1->show();
  FFilling = true;
  FillCombo(BrushGroups, Settings.BrushGroups, brushGroup);
  FillCombo(TextureGroups, Settings.TextureGroups, textureGroup);
  FFilling = false;
  FillBrushes(brush);
  FillTextures(texture);
  ChoosingPaint = true;
}

void TPaintToolSettingsForm::SelectForColour(const TSimpleString& brushGroup, const TSimpleString& brush,
                                             const float colour[3]) {
  Notebook1->setCurrentIndex(0);
  Notebook1->show();
  FFilling = true;
  FillCombo(BrushGroups, Settings.BrushGroups, brushGroup);
  FFilling = false;
  FillBrushes(brush);
  for (int i = 0; i < 3; ++i) Colour[i] = colour[i];
  PaintColour();
  ChoosingPaint = true;
}

void TPaintToolSettingsForm::SelectBrushOnly(const TSimpleString& brushGroup, const TSimpleString& brush) {
  Notebook1->setCurrentIndex(0);
  Notebook1->hide();
  FFilling = true;
  FillCombo(BrushGroups, Settings.BrushGroups, brushGroup);
  FFilling = false;
  FillBrushes(brush);
  ChoosingPaint = false;
}

void TPaintToolSettingsForm::GetBrushSelection(TSimpleString& brushGroup, TSimpleString& brush) const {
  if (BrushGroups->currentIndex() >= 0) brushGroup = TSimpleString(BrushGroups->currentText().toStdString());
  if (const TPaintBrushBitmap* b = SelectedBrush()) brush = b->Name;
}

void TPaintToolSettingsForm::GetTextureSelection(TSimpleString& brushGroup, TSimpleString& brush,
                                                 TSimpleString& texture, TSimpleString& textureGroup) const {
  GetBrushSelection(brushGroup, brush);
  if (TextureGroups->currentIndex() >= 0) textureGroup = TSimpleString(TextureGroups->currentText().toStdString());
  if (const TPaintTexture* t = SelectedTexture()) texture = t->Name;
}

void TPaintToolSettingsForm::GetColourSelection(TSimpleString& brushGroup, TSimpleString& brush,
                                                float colour[3]) const {
  GetBrushSelection(brushGroup, brush);
  for (int i = 0; i < 3; ++i) colour[i] = Colour[i];
}

// ---- brush and texture commands -------------------------------------------------------------

void TPaintToolSettingsForm::AddBrushButtonClick() {
  TPaintBrushBitmapList* group = SelectedBrushGroup();
  if (!group) return;
  auto brush = std::make_unique<TPaintBrushBitmap>();
  if (const TPaintBrushBitmap* selected = SelectedBrush()) brush->Assign(*selected);
  // Offered under a name of its own, as the dialog refuses one another brush of the group holds.
  group->MakeUniqueName(brush.get());
  TPaintBrushForm dialog(nullptr, *brush, group);
  if (ExecModal(dialog) != TModalResult::OK) return;
  TPaintBrushBitmap* added = group->Add(brush.release());
  FillBrushes(added->Name);
  MarkEdited();
}

void TPaintToolSettingsForm::ChangeBrushButtonClick() {
  TPaintBrushBitmapList* group = SelectedBrushGroup();
  TPaintBrushBitmap* brush = SelectedBrush();
  if (!group || !brush) return;
  TPaintBrushForm dialog(nullptr, *brush, group);
  if (ExecModal(dialog) != TModalResult::OK) return;
  group->Remove(brush);
  group->InsertSorted(brush);
  FillBrushes(brush->Name);
  MarkEdited();
}

void TPaintToolSettingsForm::DeleteBrushButtonClick() {
  TPaintBrushBitmapList* group = SelectedBrushGroup();
  TPaintBrushBitmap* brush = SelectedBrush();
  if (!group || !brush) return;
  if (MessageDlg("Are you sure you wish to delete this brush?", TMsgDlgType::Confirmation, mbYes | mbNo) !=
      TModalResult::Yes)
    return;
  group->Delete(brush);
  FillBrushes(TSimpleString());
  MarkEdited();
}

void TPaintToolSettingsForm::AddTextureButtonClick() {
  TPaintTextureList* group = SelectedTextureGroup();
  if (!group) return;
  auto texture = std::make_unique<TPaintTexture>();
  if (const TPaintTexture* selected = SelectedTexture()) texture->Assign(*selected);
  // Offered under a name of its own, as the dialog refuses one another texture of the group holds.
  group->MakeUniqueName(texture.get());
  TPaintTextureForm dialog(nullptr, *texture, group);
  if (ExecModal(dialog) != TModalResult::OK) return;
  TPaintTexture* added = group->Add(texture.release());
  FillTextures(added->Name);
  MarkEdited();
}

void TPaintToolSettingsForm::ChangeTextureButtonClick() {
  TPaintTextureList* group = SelectedTextureGroup();
  TPaintTexture* texture = SelectedTexture();
  if (!group || !texture) return;
  TPaintTextureForm dialog(nullptr, *texture, group);
  if (ExecModal(dialog) != TModalResult::OK) return;
  group->Remove(texture);
  group->InsertSorted(texture);
  FillTextures(texture->Name);
  MarkEdited();
}

void TPaintToolSettingsForm::DeleteTextureButtonClick() {
  TPaintTextureList* group = SelectedTextureGroup();
  TPaintTexture* texture = SelectedTexture();
  if (!group || !texture) return;
  if (MessageDlg("Are you sure you wish to delete this texture?", TMsgDlgType::Confirmation, mbYes | mbNo) !=
      TModalResult::Yes)
    return;
  group->Delete(texture);
  FillTextures(TSimpleString());
  MarkEdited();
}

// ---- groups ---------------------------------------------------------------------------------

void TPaintToolSettingsForm::ChangeBrushGroupButtonClick() {
  TBrushGroupsForm dialog(this, Settings.BrushGroups);
  if (ExecModal(dialog) != TModalResult::OK) return;
  FillBrushGroups(TSimpleString());
  MarkEdited();
}

void TPaintToolSettingsForm::ChangeTextureGroupButtonClick() {
  // The derived group is never offered for editing there.
  const bool attached = Settings.LayerTexturesAttached();
  if (attached) Settings.TextureGroups.Remove(&Settings.LayerTextures);
  TModalResult result;
  {
    TTextureGroupsForm dialog(this, Settings.TextureGroups);
    result = ExecModal(dialog);
  }
  if (attached) Settings.TextureGroups.InsertSorted(&Settings.LayerTextures);
  if (result != TModalResult::OK) return;
  FillTextureGroups(TSimpleString());
  MarkEdited();
}

// ---- colour and closing ---------------------------------------------------------------------

void TPaintToolSettingsForm::PaintColour() {
  auto channel = [](float v) { return int(std::clamp(v, 0.0f, 1.0f) * 255); };
  QPalette palette = PaintBox1->palette();
  palette.setColor(QPalette::Window, QColor(channel(Colour[0]), channel(Colour[1]), channel(Colour[2])));
  PaintBox1->setPalette(palette);
  PaintBox1->update();
}

void TPaintToolSettingsForm::Button1Click() {
  auto channel = [](float v) { return unsigned(std::clamp(v, 0.0f, 1.0f) * 255); };
  const unsigned initial = channel(Colour[0]) + channel(Colour[1]) * 256 + channel(Colour[2]) * 65536;
  const std::optional<unsigned> chosen = Dialogs().AskColour(initial);
  if (!chosen) return;
  Colour[0] = (*chosen & 0xFF) / 255.0f;
  Colour[1] = (*chosen >> 8 & 0xFF) / 255.0f;
  Colour[2] = (*chosen >> 16 & 0xFF) / 255.0f;
  PaintColour();
}

void TPaintToolSettingsForm::MarkEdited() {
  Settings.Modified = true;
  FEdited = true;
}

std::string TPaintToolSettingsForm::RefusalReason() const {
  if (!ChoosingPaint) return {};
  if (!SelectedBrush())
    return "There is no brush to paint with. Select a brush in the list under \"Brushes\", or make one with its "
           "\"Add\" button.";
  if (ShowsTextures() && !SelectedTexture())
    return "There is no texture to paint with. Select a texture in the list under \"Textures\", or make one with "
           "its \"Add\" button (\"Create...\" makes a picture from noise); or tick \"Solid Colour\" on the paint "
           "bar to paint a colour.";
  return {};
}

void TPaintToolSettingsForm::OkButtonClick() {
  // The choice is checked before anything reaches the target. A refusal says why and keeps the
  // dialog as it is; when brushes or textures were changed here, they can be kept without a
  // choice, so that nothing typed is lost.
  if (const std::string why = RefusalReason(); !why.empty()) {
    if (!FEdited) {
      MessageDlg(why, TMsgDlgType::Information, mbOK);
      return;
    }
    const std::string question =
        why + "\n\nKeep the changes made here to the brushes and textures, and close without choosing? "
              "\"No\" goes back to the dialog.";
    if (MessageDlg(question, TMsgDlgType::Confirmation, mbYes | mbNo) != TModalResult::Yes) return;
    Target.Assign(Settings);
    FKeptWithoutChoice = true;
    reject();
    return;
  }
  Target.Assign(Settings);
  accept();
}
