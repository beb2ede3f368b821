// The "Layers" page of the texture generator window: the current heightmap layer's texture layers
// as a tree whose state pictures switch the layers on and off, the selected layer's picture and
// ranges, and Delete and Preview.
#include <QHeaderView>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QHBoxLayout>

#include <memory>
#include <set>

#include "foundation/image/Bitmap32.h"
#include "platform/Dialogs.h"
#include "texture/HeightMapLayer.h"
#include "texture/RangeDials.h"
#include "texture/TextureLayer.h"
#include "texture/ui/BitmapImage.h"
#include "texture/ui/LayerPreviewForm.h"
#include "texture/ui/TerrainTextureGeneratorForm.h"
#include "texture/ui/TexLayerEditForm.h"
#include "project/HeightMapEditorSettings.h"
#include "texture/ui/LayerStateIcon.h"

namespace {

constexpr int LayerRole = Qt::UserRole;
constexpr int StateRole = Qt::UserRole + 1;

TTextureLayer* LayerOf(const QTreeWidgetItem* node) {
  return node ? static_cast<TTextureLayer*>(node->data(0, LayerRole).value<void*>()) : nullptr;
}

void SetState(QTreeWidgetItem* node, int state) {
  node->setData(0, StateRole, state);
  node->setIcon(0, TextureLayerStateIcon(state));
}

QString NodeText(const TTextureLayer& layer) {
  char text[64];
  std::snprintf(text, sizeof text, " (%g, %g)", double(layer.AltitudeMin), double(layer.AltitudeMax));
  return QString::fromUtf8(layer.Name.c_str()) + QString::fromLatin1(text);
}

QTreeWidgetItem* NewNode(const TTextureLayer& layer) {
  auto* node = new QTreeWidgetItem({NodeText(layer)});
  node->setData(0, LayerRole, QVariant::fromValue<void*>(const_cast<TTextureLayer*>(&layer)));
  return node;
}

void CollectNodes(QTreeWidgetItem* node, std::set<QTreeWidgetItem*>& nodes) {
  nodes.insert(node);
  for (int i = 0; i < node->childCount(); ++i) CollectNodes(node->child(i), nodes);
}

}  // namespace

int TTerrainTextureGeneratorForm::StateOf(const QTreeWidgetItem* node) { return node->data(0, StateRole).toInt(); }

QWidget* TTerrainTextureGeneratorForm::BuildLayersPage() {
  auto* page = new QWidget;
  auto* row = new QHBoxLayout(page);
  TexLayerView = new QTreeWidget(page);
  TexLayerView->setObjectName("TexLayerView");
  TexLayerView->setHeaderHidden(true);
  TexLayerView->setSelectionMode(QAbstractItemView::ExtendedSelection);
  TexLayerView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TexLayerView->setIndentation(19);
  TexLayerView->setIconSize(QSize(13, 13));
  TexLayerView->installEventFilter(this);
  TexLayerView->viewport()->installEventFilter(this);
  row->addWidget(TexLayerView, 2);
  auto* pictures = new QVBoxLayout;
  LayerParamsImage = new TBitmapImage(page);
  LayerParamsImage->setObjectName("LayerParamsImage");
  LayerParamsImage->setFixedSize(150, 50);
  TexturePreviewImage = new TBitmapImage(page);
  TexturePreviewImage->setObjectName("TexturePreviewImage");
  TexturePreviewImage->setFixedSize(64, 64);
  pictures->addWidget(LayerParamsImage);
  pictures->addWidget(TexturePreviewImage);
  pictures->addStretch(1);
  row->addLayout(pictures);
  auto* column = new QVBoxLayout;
  auto button = [&](const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromLatin1(caption), page);
    b->setObjectName(name);
    b->setAutoDefault(false);
    column->addWidget(b);
    return b;
  };
  AddLayerButton = button("AddLayerButton", "Add");
  AddChildButton = button("AddChildButton", "Add Child");
  ChangeLayerButton = button("ChangeLayerButton", "Change");
  DeleteLayerButton = button("DeleteLayerButton", "Delete");
  PreviewLayerButton = button("PreviewLayerButton", "Preview");
  column->addStretch(1);
  row->addLayout(column);
  // Adding and changing layers needs the texture layer dialog, which is a window of its own.
  AddLayerButton->setEnabled(false);
  ChangeLayerButton->setEnabled(false);
  // Add: a new layer (a copy of the selected one when exactly one is selected) through the texture
  // layer dialog, kept only after its OK. Change: the selected layer edited in place.
  const auto editLayer = [this](TTextureLayer& layer) {
    if (!FCurrent || FLayers.Count() == 0 || FBusy) return false;
    const std::string repository = FSettings ? FSettings->RepositoryName.c_str() : "";
    TTexLayerEditForm dialog(this, EmbedCheck->isChecked(), repository, FLayers.GetLayer(0), FCurrent);
    dialog.SetLayer(&layer);
    return dialog.ShowModal() == 1;
  };
  connect(AddLayerButton, &QPushButton::clicked, this, [this, editLayer] {
    if (!FCurrent) return;
    auto layer = std::make_unique<TTextureLayer>();
    const QList<QTreeWidgetItem*> selected = TexLayerView->selectedItems();
    if (selected.size() == 1)
      if (const TTextureLayer* from = LayerOf(selected.front())) layer->Assign(*from);
    if (!editLayer(*layer)) return;
    TTextureLayer* added = FCurrent->TextureLayers.AddSorted(layer.release());
    MarkCurrentOutOfDate();
    RebuildTextureLayerTree(added);
  });
  connect(ChangeLayerButton, &QPushButton::clicked, this, [this, editLayer] {
    QTreeWidgetItem* node = TexLayerView->currentItem();
    TTextureLayer* layer = node ? LayerOf(node) : nullptr;
    if (!layer || !editLayer(*layer)) return;
    MarkCurrentOutOfDate();
    RebuildTextureLayerTree(layer);
  });

  connect(TexLayerView, &QTreeWidget::itemSelectionChanged, this, [this] { TexLayerViewChange(); });
  connect(TexLayerView, &QTreeWidget::currentItemChanged, this, [this] { TexLayerViewChange(); });
  connect(TexLayerView, &QTreeWidget::itemExpanded, this, [](QTreeWidgetItem* node) {
    if (TTextureLayer* layer = LayerOf(node)) layer->Expanded = true;
  });
  connect(TexLayerView, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem* node) {
    if (TTextureLayer* layer = LayerOf(node)) layer->Expanded = false;
  });
  connect(DeleteLayerButton, &QPushButton::clicked, this, [this] { DeleteLayerButtonClick(); });
  connect(PreviewLayerButton, &QPushButton::clicked, this, [this] { TextureLayerPreviewButtonClick(); });
  return page;
}

void TTerrainTextureGeneratorForm::RebuildTextureLayerTree(const TTextureLayer* keep) {
  {
    const QSignalBlocker block(TexLayerView);
    TexLayerView->clear();
  }
  if (!FCurrent) {
    TexLayerViewChange();
    return;
  }
  QTreeWidgetItem* pick = nullptr;
  const QSignalBlocker block(TexLayerView);
  for (int32_t i = 0; i < FCurrent->TextureLayers.Count(); ++i) {
    TTextureLayer& layer = *FCurrent->TextureLayers.GetLayer(i);
    QTreeWidgetItem* node = NewNode(layer);
    TexLayerView->addTopLevelItem(node);
    if (!pick || &layer == keep) pick = node;
    SetState(node, layer.Enabled ? 2 : 1);
    if (layer.Children && layer.Children->Count() > 0) pick = AddChildLayerNodes(node, layer, layer.Enabled, keep, pick);
    node->setExpanded(layer.Expanded);
  }
  if (pick) {
    TexLayerView->setCurrentItem(pick);
    pick->setSelected(true);
  } else {
    TexturePreviewImage->hide();
  }
  TexLayerView->blockSignals(false);
  TexLayerViewChange();
  FillLayerOptions();
}

QTreeWidgetItem* TTerrainTextureGeneratorForm::AddChildLayerNodes(QTreeWidgetItem* parent, TTextureLayer& layer,
                                                                  bool parentOn, const TTextureLayer* keep,
                                                                  QTreeWidgetItem* pick) {
  for (int32_t i = 0; i < layer.Children->Count(); ++i) {
    TTextureLayer& child = *layer.Children->GetLayer(i);
    QTreeWidgetItem* node = NewNode(child);
    parent->addChild(node);
    if (!pick || &child == keep) pick = node;
    SetState(node, child.Enabled ? (parentOn ? 2 : 4) : (parentOn ? 1 : 3));
    if (child.Children && child.Children->Count() > 0)
      pick = AddChildLayerNodes(node, child, parentOn && child.Enabled, keep, pick);
  }
  return pick;
}

void TTerrainTextureGeneratorForm::ShowTexturePicture(const TBitmap32* picture, TBitmapImage& image) {
  if (!picture || picture->IsEmpty()) {
    image.hide();
    return;
  }
  picture->AssignToBitmap(image.Picture());
  image.Picture().SetPixelFormat(TPixelFormat::pf24Bit);
  image.show();
  image.update();
}

void TTerrainTextureGeneratorForm::TexLayerViewChange() {
  QTreeWidgetItem* node = TexLayerView->currentItem();
  const QList<QTreeWidgetItem*> selected = TexLayerView->selectedItems();
  if (node && !selected.isEmpty()) {
    if (node->isSelected()) {
      const TTextureLayer* layer = LayerOf(node);
      ShowTexturePicture(layer ? layer->Texture.get() : nullptr, *TexturePreviewImage);
      DrawLayerParams(layer);
      PreviewLayerButton->setEnabled(!FBusy);
    } else {
      TexturePreviewImage->update();
    }
    ChangeLayerButton->setEnabled(node->isSelected() && LayerOf(node) && !FBusy);
  } else {
    PreviewLayerButton->setEnabled(false);
    ChangeLayerButton->setEnabled(false);
    TexturePreviewImage->Picture().SetSize(0, 0);
    TexturePreviewImage->update();
    // No layer, no ranges: the dials of the layer shown before go too.
    DrawLayerParams(nullptr);
  }
  DeleteLayerButton->setEnabled(!selected.isEmpty() && !FBusy);
  AddLayerButton->setEnabled(FCurrent && !FBusy);
}

void TTerrainTextureGeneratorForm::DrawLayerParams(const TTextureLayer* layer) {
  TBitmap32 image;
  image.SetSize(LayerParamsImage->width(), LayerParamsImage->height());
  DrawLayerRanges(image, layer);
  image.AssignToBitmap(LayerParamsImage->Picture());
  LayerParamsImage->update();
}

void TTerrainTextureGeneratorForm::ToggleTextureLayer(QTreeWidgetItem* node) {
  TTextureLayer* layer = LayerOf(node);
  if (!layer || FBusy) return;
  const int state = StateOf(node);
  int now;
  if (state == 1 || state == 3) {
    now = state + 1;
    layer->Enabled = true;
  } else {
    layer->Enabled = false;
    now = state == 2 ? 1 : 3;
  }
  SetState(node, now);
  PropagateCheckState(node, now == 2);
  // The layer's texture no longer shows its switches.
  MarkCurrentOutOfDate();
}

void TTerrainTextureGeneratorForm::PropagateCheckState(QTreeWidgetItem* node, bool on) {
  for (int i = 0; i < node->childCount(); ++i) {
    QTreeWidgetItem* child = node->child(i);
    int state = StateOf(child);
    if (on) {
      if (state == 3) state = 1;
      if (state == 4) state = 2;
    } else {
      if (state == 1) state = 3;
      if (state == 2) state = 4;
    }
    SetState(child, state);
    PropagateCheckState(child, state == 2);
  }
}

void TTerrainTextureGeneratorForm::DeleteLayerButtonClick() {
  const QList<QTreeWidgetItem*> selected = TexLayerView->selectedItems();
  if (selected.isEmpty() || !FCurrent || FBusy) return;
  if (MessageDlg("Are you sure you want to delete these texture layers?", TMsgDlgType::Warning, mbYes | mbNo) !=
      TModalResult::Yes)
    return;
  TexLayerView->setUpdatesEnabled(false);
  {
    const QSignalBlocker block(TexLayerView);
    for (QTreeWidgetItem* node : selected) {
      // Deleting a parent has already taken its descendants' nodes and layers.
      std::set<QTreeWidgetItem*> alive;
      for (int i = 0; i < TexLayerView->topLevelItemCount(); ++i) CollectNodes(TexLayerView->topLevelItem(i), alive);
      if (!alive.count(node)) continue;
      TTextureLayer* layer = LayerOf(node);
      delete node;
      if (layer->Parent && layer->Parent->Children)
        layer->Parent->Children->Delete(layer);
      else
        FCurrent->TextureLayers.Delete(layer);
    }
  }
  TexLayerView->setUpdatesEnabled(true);
  MarkCurrentOutOfDate();
  if (TexLayerView->topLevelItemCount() > 0) {
    TexLayerView->setCurrentItem(TexLayerView->topLevelItem(0));
  } else {
    TexLayerView->setCurrentItem(nullptr);
  }
  TexLayerViewChange();
}

void TTerrainTextureGeneratorForm::TextureLayerPreviewButtonClick() {
  if (!FCurrent || !FCurrent->Mask || FBusy) return;
  std::vector<TTextureLayer*> layers;
  // In the tree's order.
  std::vector<QTreeWidgetItem*> order;
  std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* node) {
    order.push_back(node);
    for (int i = 0; i < node->childCount(); ++i) walk(node->child(i));
  };
  for (int i = 0; i < TexLayerView->topLevelItemCount(); ++i) walk(TexLayerView->topLevelItem(i));
  for (QTreeWidgetItem* node : order)
    if (node->isSelected() && LayerOf(node)->Texture) layers.push_back(LayerOf(node));
  if (layers.empty()) return;
  TLayerPreviewForm preview(this, FSettings, FLayers.GetLayer(0), FCurrent, nullptr, layers);
  preview.ShowModal();
}
