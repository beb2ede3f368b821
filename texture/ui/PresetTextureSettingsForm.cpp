#include "texture/ui/PresetTextureSettingsForm.h"

#include <QCheckBox>
#include <QEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "foundation/UniqueNames.h"
#include "foundation/heightmap/TerrainHeightMap.h"
#include "foundation/image/Bitmap32.h"
#include "platform/Dialogs.h"
#include "platform/WidgetDialogs.h"
#include "project/HeightMapEditorSettings.h"
#include "texture/HeightMapLayer.h"
#include "texture/PresetPreview.h"
#include "texture/ui/BitmapImage.h"
#include "texture/ui/PresetTextureCategoryForm.h"
#include "texture/ui/PresetTextureLayerForm.h"
#include "texture/ui/FieldMakers.h"
#include "ui/NameRules.h"

const std::vector<TRememberedName>& RememberedPresetPlaces() {
  static const std::vector<TRememberedName> places = {{"AutoTerrainForm", "TexSettignName", "TexSettingCategory"},
                                                      {"PresetTextureSettingsForm", "TexSettingName", "Category"}};
  return places;
}

namespace {

// The names of every preset of every category.
std::set<std::string> PresetNames(const TTexturePresetsList& list) {
  std::set<std::string> names;
  for (int32_t c = 0; c < list.Count(); ++c)
    for (int32_t i = 0; i < list[c]->Count(); ++i) names.insert(list[c]->GetLayer(i)->Name.str());
  return names;
}
}  // namespace

TPresetTextureSettingsForm::TPresetTextureSettingsForm(QWidget* owner, bool chooseOnly, THeightMapEditorSettings* project,
                                                       const std::string& repository, TTexturePresetsList* list,
                                                       TTerrainHeightMap* heightmap)
    : TTextureBasicForm(QStringLiteral("PresetTextureSettingsForm"), owner),
      FChooseOnly(chooseOnly),
      FProject(project),
      FRepository(repository),
      FList(list),
      FBackup(*list),
      FHeightMap(heightmap) {
  setWindowTitle(QStringLiteral("Preset Terrain Textures"));
  resize(560, 360);
  auto* outer = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("Category:"), this));
  PresetCategories = new QComboBox(this);
  PresetCategories->setObjectName("PresetCategories");
  top->addWidget(PresetCategories, 1);
  ChangeBrushGroupButton = new QToolButton(this);
  ChangeBrushGroupButton->setObjectName("ChangeBrushGroupButton");
  ChangeBrushGroupButton->setText(QStringLiteral("..."));
  ChangeBrushGroupButton->setToolTip(QStringLiteral("Edit preset categories"));
  top->addWidget(ChangeBrushGroupButton);
  outer->addLayout(top);

  auto* body = new QHBoxLayout;
  SettingsListView = new QTreeWidget(this);
  SettingsListView->setObjectName("SettingsListView");
  SettingsListView->setHeaderLabels({QStringLiteral("Preset Textures"), QStringLiteral("Description")});
  SettingsListView->setRootIsDecorated(false);
  body->addWidget(SettingsListView, 1);
  auto* side = new QVBoxLayout;
  Add = AddNamedButton(side, this, "Add", "Add");
  ChangeButton = AddNamedButton(side, this, "Change", "ChangeButton");
  DeleteButton = AddNamedButton(side, this, "Delete", "DeleteButton");
  Preview = new QCheckBox(QStringLiteral("Preview"), this);
  Preview->setObjectName("Preview");
  Preview->setChecked(true);
  side->addWidget(Preview);
  TextureLayerPreview = new TBitmapImage(this);
  TextureLayerPreview->setObjectName("TextureLayerPreview");
  TextureLayerPreview->setFixedSize(PreviewSize, PreviewSize);
  // The picture has the map's proportions: a long map is shown long, not squashed square.
  TextureLayerPreview->SetKeepProportions(true);
  side->addWidget(TextureLayerPreview);
  side->addStretch(1);
  body->addLayout(side);
  outer->addLayout(body, 1);

  Panel1 = new QWidget(this);
  Panel1->setObjectName("Panel1");
  Panel1->setFixedHeight(31);
  Create = new QPushButton(QStringLiteral("Create"), Panel1);
  Create->setObjectName("Create");
  OkButton = new QPushButton(QStringLiteral("Ok"), Panel1);
  OkButton->setObjectName("OkButton");
  CancelButton = new QPushButton(QStringLiteral("Cancel"), Panel1);
  CancelButton->setObjectName("CancelButton");
  for (QPushButton* b : {Create, OkButton, CancelButton}) b->setGeometry(0, 3, 75, 25);
  Panel1->installEventFilter(this);
  outer->addWidget(Panel1);

  connect(PresetCategories, &QComboBox::currentIndexChanged, this, [this] { FillPresets(); });
  connect(ChangeBrushGroupButton, &QToolButton::clicked, this, [this] { ChangeBrushGroupButtonClick(); });
  connect(SettingsListView, &QTreeWidget::itemSelectionChanged, this, [this] { SelectionChanged(); });
  connect(SettingsListView, &QTreeWidget::itemDoubleClicked, this, [this] { ChangeButtonClick(); });
  connect(Add, &QPushButton::clicked, this, [this] { AddClick(); });
  connect(ChangeButton, &QPushButton::clicked, this, [this] { ChangeButtonClick(); });
  connect(DeleteButton, &QPushButton::clicked, this, [this] { DeleteButtonClick(); });
  connect(Preview, &QCheckBox::toggled, this, [this](bool on) {
    TextureLayerPreview->setVisible(on);
    if (on) RenderPreview();
  });
  connect(Create, &QPushButton::clicked, this, [this] { CreateClick(); });
  connect(OkButton, &QPushButton::clicked, this, [this] { done(FChooseOnly ? QDialog::Rejected : QDialog::Accepted); });
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

  // The ground of every preview, made once: a preview is then as quick on the largest map as on
  // a small one.
  if (FHeightMap)
    FPreviewGround =
        std::make_unique<TPresetPreviewGround>(*FHeightMap, PreviewSize, FProject ? FProject->WaterHeight : 0.0f);
  FillCategories();
  // The choice of the last run that ended with Ok or Create.
  if (RegistryFormSaver.OpenRegistry()) {
    bool preview = true;
    if (RegistryFormSaver.ReadBool("Preview", preview)) Preview->setChecked(preview);
    // The names are taken as the presets' names are read, so one kept with spaces around it still
    // finds its entry.
    std::string name;
    if (RegistryFormSaver.ReadString("Category", name))
      if (TTexturePresetCategory* category = FList->FindByName(WithoutOuterSpaces(TSimpleString(name))))
        FillCategories(category);
    if (RegistryFormSaver.ReadString("TexSettingName", name))
      if (TTexturePresetCategory* category = CurrentCategory())
        if (THeightMapLayer* preset = category->FindByName(WithoutOuterSpaces(TSimpleString(name))))
          FillPresets(preset);
    RegistryFormSaver.CloseRegistry();
  }
  if (FChooseOnly)
    for (QWidget* w : {static_cast<QWidget*>(ChangeBrushGroupButton), static_cast<QWidget*>(OkButton),
                       static_cast<QWidget*>(Add), static_cast<QWidget*>(ChangeButton),
                       static_cast<QWidget*>(DeleteButton)})
      w->hide();
}

TPresetTextureSettingsForm::~TPresetTextureSettingsForm() { SettingsListView->disconnect(this); }

int TPresetTextureSettingsForm::ShowModal() { return int(ExecModal(*this)); }

void TPresetTextureSettingsForm::done(int result) {
  // Any close but "Ok" or "Create" (Cancel, Escape, the title bar) puts the presets back as they
  // were when the window opened; the changed flag goes back with them.
  if (result != QDialog::Accepted) {
    FChosen = nullptr;
    FCreate = false;
    *FList = FBackup;
  } else {
    // The presets' renames and deletions stand now: the windows remembering a preset follow them,
    // in the order they were made.
    for (const std::vector<TNameChange>& changes : FNameChanges) FollowRememberedNames(RememberedPresetPlaces(), changes);
  }
  FNameChanges.clear();
  if (result == QDialog::Accepted && RegistryFormSaver.OpenRegistry()) {
    RegistryFormSaver.SaveBool("Preview", Preview->isChecked());
    if (TTexturePresetCategory* category = CurrentCategory())
      RegistryFormSaver.SaveString("Category", category->Name.c_str());
    if (THeightMapLayer* preset = SelectedPreset()) RegistryFormSaver.SaveString("TexSettingName", preset->Name.c_str());
    RegistryFormSaver.CloseRegistry();
  }
  TTextureBasicForm::done(result);
}

TTexturePresetCategory* TPresetTextureSettingsForm::CurrentCategory() const {
  if (PresetCategories->currentIndex() < 0) return nullptr;
  auto* c = reinterpret_cast<TTexturePresetCategory*>(PresetCategories->currentData().value<quintptr>());
  return FList->IndexOf(c) >= 0 ? c : nullptr;
}

THeightMapLayer* TPresetTextureSettingsForm::SelectedPreset() const {
  const QList<QTreeWidgetItem*> items = SettingsListView->selectedItems();
  TTexturePresetCategory* category = CurrentCategory();
  if (items.size() != 1 || !category) return nullptr;
  auto* preset = reinterpret_cast<THeightMapLayer*>(items[0]->data(0, Qt::UserRole).value<quintptr>());
  return category->IndexOf(preset) >= 0 ? preset : nullptr;
}

void TPresetTextureSettingsForm::FillCategories(TTexturePresetCategory* select) {
  {
    const QSignalBlocker blocker(PresetCategories);
    PresetCategories->clear();
    int index = 0;
    for (int32_t i = 0; i < FList->Count(); ++i) {
      TTexturePresetCategory* c = (*FList)[i];
      PresetCategories->addItem(QString::fromStdString(c->Name.c_str()),
                                QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(c)));
      if (c == select) index = i;
    }
    if (FList->Count() > 0) PresetCategories->setCurrentIndex(index);
  }
  FillPresets();
}

void TPresetTextureSettingsForm::FillPresets(THeightMapLayer* select) {
  {
    const QSignalBlocker blocker(SettingsListView);
    SettingsListView->clear();
    FChosen = nullptr;
    QTreeWidgetItem* selected = nullptr;
    if (TTexturePresetCategory* category = CurrentCategory()) {
      for (int32_t i = 0; i < category->Count(); ++i) {
        THeightMapLayer* preset = category->GetLayer(i);
        auto* item = new QTreeWidgetItem(SettingsListView, {QString::fromStdString(preset->Name.c_str()),
                                                            QString::fromStdString(preset->Description.c_str())});
        item->setData(0, Qt::UserRole, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(preset)));
        if (!selected || preset == select) selected = item;
      }
    }
    if (selected) {
      SettingsListView->setCurrentItem(selected);
      selected->setSelected(true);
    }
  }
  SelectionChanged();
}

void TPresetTextureSettingsForm::SelectionChanged() {
  THeightMapLayer* preset = SelectedPreset();
  const bool any = !SettingsListView->selectedItems().isEmpty();
  for (QPushButton* b : {ChangeButton, Create}) b->setEnabled(preset != nullptr);
  // Ok keeps the edits, also those of a new category that has no presets yet.
  OkButton->setEnabled(true);
  DeleteButton->setEnabled(any);
  FChosen = preset;
  if (preset && Preview->isChecked()) {
    RenderPreview();
  } else {
    TextureLayerPreview->Picture() = TDibBitmap();
    TextureLayerPreview->setVisible(Preview->isChecked());
    TextureLayerPreview->update();
  }
  if (FChooseOnly) OkButton->hide();
}

const TPresetPreviewGround* TPresetTextureSettingsForm::EditorGround() {
  if (!FEditorGround && FHeightMap)
    FEditorGround = std::make_unique<TPresetPreviewGround>(*FHeightMap, TPresetTextureLayerForm::OutputSize,
                                                           FProject ? FProject->WaterHeight : 0.0f);
  return FEditorGround.get();
}

void TPresetTextureSettingsForm::RenderPreview() {
  THeightMapLayer* preset = SelectedPreset();
  if (!preset || !Preview->isChecked() || !FPreviewGround) return;
  TextureLayerPreview->show();
  FPreviewGround->Render(*preset, TextureLayerPreview->Picture());
  TextureLayerPreview->update();
}

void TPresetTextureSettingsForm::AddClick() {
  TTexturePresetCategory* category = CurrentCategory();
  if (FChooseOnly || !category) return;
  auto preset = std::make_unique<THeightMapLayer>();
  if (THeightMapLayer* from = SelectedPreset()) preset->Assign(*from);
  // Offered under a name of its own, as the editor refuses one another preset holds.
  category->MakeUniqueName(preset.get());
  const TPresetPreviewGround* ground = EditorGround();
  if (ground) ground->Lend(*preset);
  TPresetTextureLayerForm editor(this, FProject, preset.get(), ground ? &ground->Ground() : nullptr);
  editor.SetCategory(category);
  const int result = editor.ShowModal();
  preset->ClearMask();
  if (result != int(TModalResult::OK)) return;
  THeightMapLayer* added = category->Add(preset.release());
  FList->Modified = true;
  FillPresets(added);
}

void TPresetTextureSettingsForm::ChangeButtonClick() {
  THeightMapLayer* preset = SelectedPreset();
  if (FChooseOnly || !preset) return;
  const TPresetPreviewGround* ground = EditorGround();
  if (ground) ground->Lend(*preset);
  TPresetTextureLayerForm editor(this, FProject, preset, ground ? &ground->Ground() : nullptr);
  editor.SetCategory(CurrentCategory());
  const TSimpleString before = preset->Name;
  const int result = editor.ShowModal();
  preset->ClearMask();
  if (!(preset->Name == before)) FNameChanges.push_back({{before, preset->Name, CurrentCategory()->Name}});
  // The editor changes the preset in place: its changes stay even after its Cancel; only this
  // window's Cancel undoes them.
  FList->Modified = true;
  if (result == int(TModalResult::OK)) FillPresets(preset);
}

void TPresetTextureSettingsForm::DeleteButtonClick() {
  THeightMapLayer* preset = SelectedPreset();
  TTexturePresetCategory* category = CurrentCategory();
  if (FChooseOnly || !preset || !category) return;
  if (MessageDlg("Are you sure you wish to delete these texture presets?", TMsgDlgType::Confirmation, mbYes | mbNo) !=
      TModalResult::Yes)
    return;
  FNameChanges.push_back({{preset->Name, TSimpleString(), category->Name}});
  category->Remove(preset, true);
  FList->Modified = true;
  FillPresets();
}

void TPresetTextureSettingsForm::ChangeBrushGroupButtonClick() {
  if (FChooseOnly) return;
  const std::set<std::string> before = PresetNames(*FList);
  TPresetTextureCategoryForm dialog(this, FList);
  if (dialog.ShowModal() != int(TModalResult::OK)) return;
  for (const TNameChange& change : dialog.CategoryChanges()) FNameChanges.push_back({change});
  // A deleted category takes its presets with it; a name no category holds any more is gone.
  const std::set<std::string> after = PresetNames(*FList);
  std::vector<TNameChange> gone;
  for (const std::string& name : before)
    if (!after.contains(name)) gone.push_back({TSimpleString(name), TSimpleString()});
  if (!gone.empty()) FNameChanges.push_back(std::move(gone));
  FillCategories();
}

void TPresetTextureSettingsForm::CreateClick() {
  THeightMapLayer* chosen = SelectedPreset();
  if (!chosen) return;
  FCreate = true;
  accept();
  FChosen = chosen;
}

void TPresetTextureSettingsForm::Panel1Resize() {
  if (FChooseOnly) {
    CentreButtonPair(Panel1, Create, CancelButton);
  } else {
    OkButton->move(Panel1->width() / 2 - OkButton->width() / 2, OkButton->y());
    Create->move(OkButton->x() - 8 - Create->width(), Create->y());
    CancelButton->move(OkButton->x() + OkButton->width() + 8, CancelButton->y());
  }
}

bool TPresetTextureSettingsForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Panel1 && event->type() == QEvent::Resize) Panel1Resize();
  return TTextureBasicForm::eventFilter(watched, event);
}
