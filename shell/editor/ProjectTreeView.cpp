#include "shell/editor/ProjectTreeView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include <memory>

#include "engine/Insert.h"
#include "engine/KorTerrain.h"
#include "objects/KorvalenWorld.h"
#include "foundation/UndoList.h"
#include "objects/KorInsert.h"
#include "objects/KorMarker.h"
#include "platform/Dialogs.h"
#include "shell/editor/HeightMapEditorForm.h"
#include "shell/editor/ProjectTreeMenus.h"
#include "shell/editor/ProjectTreeNodes.h"
#include "project/HeightMapEditorSettings.h"
#include "texture/HeightMapLayer.h"
#include "texture/HeightMapLayerList.h"
#include "texture/TextureLayer.h"
#include "texture/TextureLayerList.h"
#include "tools/undo/LayerUndo.h"
#include "tools/undo/ObjectUndo.h"
#include "ui/NameRules.h"

// --- The widget ----------------------------------------------------------------------------------

THeightMapTreeView::THeightMapTreeView(QWidget* parent) : QTreeWidget(parent) {
  setHeaderHidden(true);
  setColumnCount(1);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // Renaming by F2 or a click on the selected item; a double click is a command of its own.
  setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  setExpandsOnDoubleClick(false);
  // The selection stays visible while another control has the focus.
  QPalette p = palette();
  p.setBrush(QPalette::Inactive, QPalette::Highlight, p.brush(QPalette::Active, QPalette::Highlight));
  p.setBrush(QPalette::Inactive, QPalette::HighlightedText, p.brush(QPalette::Active, QPalette::HighlightedText));
  setPalette(p);
  // Drags are the view's own (see mouseMoveEvent); it takes no drop of anybody else's.
  setDragEnabled(false);
  setAcceptDrops(false);
  viewport()->setAcceptDrops(false);
}

THeightMapTreeView::~THeightMapTreeView() = default;

bool THeightMapTreeView::event(QEvent* event) {
  // F2 renames the selected layer while the tree has the keyboard, before any window shortcut
  // on the same key sees it; on other nodes the shortcut keeps it.
  if (event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_F2 && key->modifiers() == Qt::NoModifier && currentItem() &&
        (currentItem()->flags() & Qt::ItemIsEditable)) {
      event->accept();
      return true;
    }
  }
  return QTreeWidget::event(event);
}

namespace {

// The widget of this program under a screen point, asked of our own windows rather than of the
// window system, which may put another program's window there. Other windows of ours (floating
// bars, dialogs) lie above the main window, so they are asked first.
QWidget* WidgetUnder(QWidget* from, const QPoint& global) {
  auto hit = [&](QWidget* top) -> QWidget* {
    if (!top->isVisible() || !top->geometry().contains(global)) return nullptr;
    QWidget* child = top->childAt(top->mapFromGlobal(global));
    return child ? child : top;
  };
  QWidget* own = from->window();
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top != own && top->isWindow())
      if (QWidget* w = hit(top)) return w;
  return hit(own);
}

}  // namespace

void THeightMapTreeView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    // A right click selects the node under the mouse and installs its menu; on empty space the
    // menu stays as it was.
    if (QTreeWidgetItem* item = itemAt(event->position().toPoint())) {
      setCurrentItem(item);
      if (FWrapper) FWrapper->UpdatePopupMenu(item);
    }
    event->accept();
    return;
  }
  QTreeWidget::mousePressEvent(event);
  FPressedIndex = event->button() == Qt::LeftButton ? QPersistentModelIndex(indexAt(event->position().toPoint()))
                                                    : QPersistentModelIndex();
  FPressed = FPressedIndex.isValid();
  FPressAt = event->position().toPoint();
  FDragging = false;
}

void THeightMapTreeView::mouseMoveEvent(QMouseEvent* event) {
  if (FPressed && !(event->buttons() & Qt::LeftButton)) FPressed = false;
  if (FPressed && !FDragging) {
    // Until the mouse has gone far enough to start a drag, the moves stay here: the base class
    // would carry the selection into the rows the mouse crosses, and the drag must take the node
    // that was pressed.
    if ((event->position().toPoint() - FPressAt).manhattanLength() < QApplication::startDragDistance()) {
      event->accept();
      return;
    }
    // A node gone since the press (its branch refreshed) is not dragged.
    if (!FPressedIndex.isValid()) {
      EndDrag();
      event->accept();
      return;
    }
    if (currentIndex() != FPressedIndex) setCurrentIndex(FPressedIndex);
    FDragging = true;
  }
  if (!FDragging) {
    QTreeWidget::mouseMoveEvent(event);
    return;
  }
  const QPoint global = viewport()->mapToGlobal(event->position().toPoint());
  QWidget* target = WidgetUnder(this, global);
  bool accepted = false;
  if (target == viewport())
    accepted = FWrapper && FWrapper->DragOver(this, event->position().toPoint());
  else if (target && OnDropOutside)
    accepted = OnDropOutside(target, target->mapFromGlobal(global), false);
  viewport()->setCursor(accepted ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
  event->accept();
}

void THeightMapTreeView::mouseReleaseEvent(QMouseEvent* event) {
  if (!FDragging) {
    FPressed = false;
    QTreeWidget::mouseReleaseEvent(event);
    return;
  }
  const QPoint local = event->position().toPoint();
  const QPoint global = viewport()->mapToGlobal(local);
  EndDrag();
  QWidget* target = WidgetUnder(this, global);
  if (target == viewport()) {
    if (FWrapper) FWrapper->DragDrop(this, local);
  } else if (target && OnDropOutside) {
    OnDropOutside(target, target->mapFromGlobal(global), true);
  }
  event->accept();
}

void THeightMapTreeView::EndDrag() {
  FPressed = false;
  FPressedIndex = QPersistentModelIndex();
  FDragging = false;
  viewport()->unsetCursor();
}

void THeightMapTreeView::mouseDoubleClickEvent(QMouseEvent* event) {
  // The base stops a rename waiting on the first click; it opens no editor (no double-click
  // trigger) and toggles no branch.
  QTreeWidget::mouseDoubleClickEvent(event);
  FPressed = false;
  if (event->button() == Qt::LeftButton && FWrapper) FWrapper->DblClick();
}

void THeightMapTreeView::contextMenuEvent(QContextMenuEvent* event) {
  // A menu without items ("Project") shows nothing.
  if (PopupMenu && !PopupMenu->isEmpty()) PopupMenu->popup(event->globalPos());
  event->accept();
}

void THeightMapTreeView::dragEnterEvent(QDragEnterEvent* event) { event->ignore(); }
void THeightMapTreeView::dragMoveEvent(QDragMoveEvent* event) { event->ignore(); }
void THeightMapTreeView::dropEvent(QDropEvent* event) { event->ignore(); }

// --- The binding ---------------------------------------------------------------------------------

TTreeViewWrapper::TUpdate::TUpdate(TTreeViewWrapper& wrapper) : FWrapper(wrapper), FWasEnabled(true) {
  if (FWrapper.FUpdating++ == 0 && FWrapper.FView) {
    FWasEnabled = FWrapper.FView->updatesEnabled();
    FWrapper.FView->setUpdatesEnabled(false);
  }
}

TTreeViewWrapper::TUpdate::~TUpdate() {
  if (--FWrapper.FUpdating == 0 && FWrapper.FView && FWasEnabled) FWrapper.FView->setUpdatesEnabled(true);
}

TTreeViewWrapper::TTreeViewWrapper(THeightMapTreeView* view) : FView(view) {
  view->SetWrapper(this);
  FConnections = {
      QObject::connect(view, &QTreeWidget::currentItemChanged, view,
                       [this](QTreeWidgetItem* item, QTreeWidgetItem*) {
                         if (FUpdating == 0) Change(item);
                       }),
      QObject::connect(view, &QTreeWidget::itemCollapsed, view, [this](QTreeWidgetItem* item) { Collapsed(item); }),
      QObject::connect(view, &QTreeWidget::itemExpanded, view, [this](QTreeWidgetItem* item) { Expanded(item); }),
      QObject::connect(view, &QTreeWidget::itemChanged, view,
                       [this](QTreeWidgetItem* item, int column) {
                         if (FUpdating == 0 && column == 0) Edited(item, item->text(0));
                       }),
  };
}

TTreeViewWrapper::~TTreeViewWrapper() {
  if (FView) {
    TUpdate update(*this);
    FRoot.reset();
    for (const QMetaObject::Connection& connection : FConnections) QObject::disconnect(connection);
    FView->SetWrapper(nullptr);
    FView->PopupMenu = nullptr;
  }
  FRoot.reset();
}

void TTreeViewWrapper::Change(QTreeWidgetItem* node) {
  UpdatePopupMenu(node);
  NotifyChange();
}

void TTreeViewWrapper::Collapsed(QTreeWidgetItem* node) {
  if (TTreeViewNodeInfo* info = InfoOf(node); info && FUpdating == 0) info->Collapse();
}

void TTreeViewWrapper::Expanded(QTreeWidgetItem* node) {
  if (TTreeViewNodeInfo* info = InfoOf(node); info && FUpdating == 0) info->Expand();
}

void TTreeViewWrapper::UpdatePopupMenu(QTreeWidgetItem* node) {
  if (!FView) return;
  TTreeViewNodeInfo* info = InfoOf(node);
  FView->PopupMenu = info ? info->GetPopupMenu() : nullptr;
}

void TTreeViewWrapper::NotifyChange() {
  if (OnChange && FEventsEnabled) OnChange(FView);
}

TTreeViewNodeInfo* TTreeViewWrapper::SelectedInfo() const { return FView ? InfoOf(FView->currentItem()) : nullptr; }

// --- The project tree ----------------------------------------------------------------------------

namespace {

QIcon MakeCurrentMark() {
  QPixmap picture(12, 12);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(0, 110, 0), 2));
  painter.drawLine(2, 6, 5, 9);
  painter.drawLine(5, 9, 10, 2);
  return QIcon(picture);
}

// Whether the list, or a child list below it, holds the texture layer (compared, never read).
bool HoldsTextureLayer(const TTextureLayerList& list, const TTextureLayer* wanted) {
  for (int32_t i = 0; i < list.Count(); ++i) {
    const TTextureLayer* layer = list.GetLayer(i);
    if (layer == wanted || (layer->Children && HoldsTextureLayer(*layer->Children, wanted))) return true;
  }
  return false;
}

}  // namespace

THeightMapEditorTree::THeightMapEditorTree(THeightMapEditorForm& window, THeightMapTreeView* view)
    : TTreeViewWrapper(view), FWindow(window), FCurrentMark(MakeCurrentMark()) {
  FMenus = std::make_unique<THMPopupMenuForm>(*this, window);
  Build();
}

THeightMapEditorTree::~THeightMapEditorTree() {
  if (FView) FView->PopupMenu = nullptr;
  {
    TUpdate update(*this);
    FRoot.reset();
  }
  FMenus.reset();
}

void THeightMapEditorTree::Build() {
  if (!FView) return;
  {
    TUpdate update(*this);
    FEventsEnabled = false;
    FView->setEnabled(true);
    FRoot.reset();
    FView->clear();
    try {
      FRoot = std::make_unique<THMProjectRootInfo>(this, FWindow.GetProjectSettings().Layers,
                                                   FWindow.GetCurrentHeightMapLayer(),
                                                   static_cast<const TKorvalenWorld*>(FWindow.GetWorld()));
    } catch (...) {
      FRoot.reset();
      FView->clear();
      FView->addTopLevelItem(new QTreeWidgetItem(QStringList("Error parsing tree")));
      FView->setEnabled(false);
    }
    FEventsEnabled = true;
  }
  Change(FView->currentItem());
}

void THeightMapEditorTree::RefreshHeightMaps() {
  if (!FRoot) return;
  TUpdate update(*this);
  FRoot->HeightMaps()->Refresh(FWindow.GetProjectSettings().Layers, FWindow.GetCurrentHeightMapLayer());
}

void THeightMapEditorTree::RefreshMeshes() {
  if (FRoot) FRoot->Objects()->RefreshMeshes();
}

void THeightMapEditorTree::RefreshMarkers() {
  if (!FRoot) return;
  TUpdate update(*this);
  FRoot->Objects()->RefreshMarkers(FWindow.GetWorld());
}

void THeightMapEditorTree::RefreshInserts() {
  if (!FRoot) return;
  TUpdate update(*this);
  FRoot->Inserts()->Refresh(FWindow.GetWorld());
}

void THeightMapEditorTree::SelectInsertNode(TInsert* insert) {
  if (!FRoot) return;
  FRoot->Inserts()->SelectInsert(insert);
}

// The selection queries answer only with objects the document still holds: a branch not yet
// refreshed after a change may name an object that is gone.
THeightMapLayer* THeightMapEditorTree::GetSelectedLayer() const {
  TTreeViewNodeInfo* info = SelectedInfo();
  if (!info) return nullptr;
  THeightMapLayer* layer = nullptr;
  if (info->GetNodeKind() == nkHeightMap) layer = static_cast<THeightMapNodeInfo*>(info)->GetLayer();
  if (info->GetNodeKind() == nkTextureLayer) layer = static_cast<TTextureLayerNodeInfo*>(info)->GetHeightMapLayer();
  return FWindow.IndexOfHeightMapLayer(layer) >= 0 ? layer : nullptr;
}

bool THeightMapEditorTree::HoldsInsert(const TInsert* insert) const {
  TKorTerrain* terrain = FWindow.GetTerrain();
  return insert && terrain && terrain->IndexOfInsert(insert) >= 0;
}

TInsert* THeightMapEditorTree::GetSelectedInsert() const {
  TTreeViewNodeInfo* info = SelectedInfo();
  if (!info || info->GetNodeKind() != nkInsert) return nullptr;
  TInsert* insert = static_cast<TInsertNodeInfo*>(info)->GetInsert();
  return HoldsInsert(insert) ? insert : nullptr;
}

TKorMarker* THeightMapEditorTree::GetSelectedMarker() const {
  TTreeViewNodeInfo* info = SelectedInfo();
  if (!info || info->GetNodeKind() != nkMarker) return nullptr;
  TKorMarker* marker = static_cast<TMarkerNodeInfo*>(info)->GetMarker();
  if (TKorvalenWorld* world = FWindow.GetWorld())
    for (int32_t i = 0; i < world->GetMarkerCount(); ++i)
      if (world->GetMarker(i) == marker) return marker;
  return nullptr;
}

void THeightMapEditorTree::Edited(QTreeWidgetItem* node, const QString& text) {
  TTreeViewNodeInfo* info = InfoOf(node);
  if (!info || info->GetNodeKind() != nkHeightMap) return;
  THeightMapLayer* layer = static_cast<THeightMapNodeInfo*>(info)->GetLayer();
  if (FWindow.IndexOfHeightMapLayer(layer) < 0) return;
  const THeightMapLayerList& layers = FWindow.GetProjectSettings().Layers;
  // The layer dialog's rule: trimmed, and refused (the old name shown again) when empty or held
  // by another layer, so that every layer can be told apart by its name.
  const TSimpleString name = TrimmedName(text);
  const bool refused = !NameGiven(text) || layers.FindByName(name, layer);
  if (refused && !name.IsEmpty()) SayNameTaken("Another layer", name);
  const bool changed = !refused && !(layer->Name == name);
  if (changed) {
    // An undo step, so that undo walks back through renames and removals in their order. The
    // window is not told: the tree is not rebuilt under the node edited.
    FWindow.PushUndo(RenameHeightMapLayers(&FWindow, {{layer, name}}).release());
  }
  {
    TUpdate update(*this);
    node->setText(0, QString::fromUtf8(layer->Name.c_str()));
  }
  // A change of the document that a close must offer to save.
  if (changed) FWindow.SetModified();
}

void THeightMapEditorTree::DblClick() { MakeLayerCurrent(); }

bool THeightMapEditorTree::DragOver(QObject* source, QPoint) {
  if (!FView || source != FView.data()) return false;
  TTreeViewNodeInfo* info = SelectedInfo();
  return info && (info->GetNodeKind() == nkMesh || info->GetNodeKind() == nkInsert);
}

void THeightMapEditorTree::DragDrop(QObject* source, QPoint at) {
  if (!FView || source != FView.data()) return;
  TTreeViewNodeInfo* dragged = SelectedInfo();
  if (!dragged || dragged->GetNodeKind() != nkInsert) return;
  TTreeViewNodeInfo* target = InfoOf(FView->itemAt(at));
  if (!target) return;
  // Both inserts must still be in the world: a node not yet refreshed may name one that is gone.
  TInsert* insert = GetSelectedInsert();
  if (!insert) return;
  TInsert* parent = nullptr;
  if (target->GetNodeKind() == nkInsert) {
    if (IsNodeInfoAncestor(target, dragged)) return;
    parent = static_cast<TInsertNodeInfo*>(target)->GetInsert();
    if (!HoldsInsert(parent)) return;
  } else if (target->GetNodeKind() != nkInsertsRoot) {
    return;
  }
  if (insert->GetParent() == parent) return;  // where it already is: no step
  auto step = std::make_unique<TKorInsertChangeParentUndoOp>(&FWindow, insert, parent, true);
  step->Redo();
  FWindow.PushUndo(step.release());
  // The step marks the objects unsaved itself; said here too, as every insert command does.
  FWindow.SetObjectsSaved(false);
}

std::string THeightMapEditorTree::Dump() const {
  std::string out;
  if (!FView) return out;
  std::function<void(QTreeWidgetItem*, int)> write = [&](QTreeWidgetItem* item, int depth) {
    out += std::string(size_t(depth) * 2, ' ') + item->text(0).toStdString();
    if (TTreeViewNodeInfo* info = InfoOf(item)) out += " [" + std::to_string(info->GetNodeKind()) + "]";
    if (item->childCount() > 0) out += item->isExpanded() ? " +" : " -";
    if (item->data(0, Qt::UserRole).toInt() == 1) out += " *";
    out += "\n";
    for (int i = 0; i < item->childCount(); ++i) write(item->child(i), depth + 1);
  };
  for (int i = 0; i < FView->topLevelItemCount(); ++i) write(FView->topLevelItem(i), 0);
  return out;
}

// --- Commands ------------------------------------------------------------------------------------

void THeightMapEditorTree::MakeLayerCurrent() {
  THeightMapLayer* layer = GetSelectedLayer();
  if (!layer) return;
  // One step also when the layer is current already, as the user asked for it.
  auto step = std::make_unique<TChangeToHeightMapLayerUndo>(&FWindow, layer);
  step->Redo();
  FWindow.PushUndo(step.release());
  FWindow.SetModified();
}

void THeightMapEditorTree::CreateMaskFromLayer() {
  if (THeightMapLayer* layer = GetSelectedLayer()) FWindow.AddMaskLayerFromGenerator(layer);
}

void THeightMapEditorTree::AddMaskLayer() { FWindow.AddEmptyMaskLayer(); }

void THeightMapEditorTree::CopyLayer() {
  if (THeightMapLayer* layer = GetSelectedLayer()) FWindow.AddMaskLayerCopy(layer);
}

void THeightMapEditorTree::ErodeLayer() {
  if (THeightMapLayer* layer = GetSelectedLayer()) FWindow.ErodeLayer(layer);
}

void THeightMapEditorTree::MergeLayer() {
  if (THeightMapLayer* layer = GetSelectedLayer()) FWindow.MergeIntoHeightMap(layer);
}

void THeightMapEditorTree::ResizeLayer() {
  if (THeightMapLayer* layer = GetSelectedLayer()) FWindow.ResizeLayer(layer);
}

void THeightMapEditorTree::DeleteLayer() {
  THeightMapLayer* layer = GetSelectedLayer();
  // The main layer holds the project's heightmap and is never deleted: no question is asked that
  // could only be refused.
  if (!layer || FWindow.IndexOfHeightMapLayer(layer) <= 0) return;
  if (MessageDlg("Are you sure you wish to delete this heightmap layer?", TMsgDlgType::Warning, mbYes | mbNo) !=
      TModalResult::Yes)
    return;
  if (FWindow.IndexOfHeightMapLayer(layer) <= 0) return;
  auto step = std::make_unique<TRemoveHeightMapUndo>(&FWindow, layer, layer == FWindow.GetCurrentHeightMapLayer());
  step->Redo();
  FWindow.PushUndo(step.release());
  FWindow.SetModified();
}

void THeightMapEditorTree::EditLayerOptions() {
  if (THeightMapLayer* layer = GetSelectedLayer()) FWindow.EditHeightMapLayer(layer);
}

void THeightMapEditorTree::ViewLayerPaint() {
  if (THeightMapLayer* layer = GetSelectedLayer()) FWindow.ShowPaintTexture(layer);
}

// The texture layer dialog is not part of the program yet; its menu item stays disabled.
void THeightMapEditorTree::EditTextureLayer() {
  TTreeViewNodeInfo* info = SelectedInfo();
  if (!info || info->GetNodeKind() != nkTextureLayer) return;
  auto* node = static_cast<TTextureLayerNodeInfo*>(info);
  // The texture layer must still belong to a layer of the document.
  THeightMapLayer* layer = GetSelectedLayer();
  if (!layer || !HoldsTextureLayer(layer->TextureLayers, node->GetTextureLayer())) return;
  FWindow.EditTextureLayer(node->GetTextureLayer(), layer);
}

void THeightMapEditorTree::AddInsertClick() { FWindow.AddInsert(nullptr); }

void THeightMapEditorTree::AddChildInsert() {
  if (TInsert* insert = GetSelectedInsert()) FWindow.AddInsert(insert);
}

void THeightMapEditorTree::AddGroup() { FWindow.AddGroup(nullptr); }

void THeightMapEditorTree::AddChildGroup() { FWindow.AddGroup(GetSelectedInsert()); }

void THeightMapEditorTree::ScatterMeshes() { FWindow.ScatterMeshes(nullptr); }

void THeightMapEditorTree::ScatterChildMeshes() { FWindow.ScatterMeshes(GetSelectedInsert()); }

void THeightMapEditorTree::CopyInsert() {
  auto* insert = dynamic_cast<TKorInsert*>(GetSelectedInsert());
  if (!insert) return;
  auto step = std::make_unique<TKorInsertCopyUndoOp>(&FWindow, insert, true);
  step->Redo();
  FWindow.PushUndo(step.release());
  FWindow.SetObjectsSaved(false);
}

void THeightMapEditorTree::RemoveInsert() {
  if (TInsert* insert = GetSelectedInsert()) FWindow.RemoveInsert(insert);
}

void THeightMapEditorTree::ToggleInsertSelected() {
  if (auto* insert = dynamic_cast<TKorInsert*>(GetSelectedInsert())) FWindow.ToggleInsertSelected(insert);
}

void THeightMapEditorTree::ToggleChildrenSelected() {
  if (auto* insert = dynamic_cast<TKorInsert*>(GetSelectedInsert())) FWindow.ToggleChildrenSelected(insert);
}

void THeightMapEditorTree::LookAtInsert() {
  if (TInsert* insert = GetSelectedInsert()) FWindow.LookAtInsert(insert);
}

void THeightMapEditorTree::ToggleInsertVisible() {
  if (auto* insert = dynamic_cast<TKorInsert*>(GetSelectedInsert())) FWindow.ToggleInsertVisible(insert);
}

void THeightMapEditorTree::ShowAllInserts() { FWindow.ShowAllInserts(); }

void THeightMapEditorTree::HideAllInserts() { FWindow.HideAllInserts(); }

void THeightMapEditorTree::EditInsertProperties() {
  if (TInsert* insert = GetSelectedInsert()) FWindow.EditInsertProperties(insert);
}

void THeightMapEditorTree::AddMarker() { FWindow.AddMarker(); }

void THeightMapEditorTree::RemoveMarker() {
  if (TKorMarker* marker = GetSelectedMarker()) FWindow.RemoveMesh(marker);
}

void THeightMapEditorTree::EditMarkerProperties() {
  if (TKorMarker* marker = GetSelectedMarker()) FWindow.EditMarkerProperties(marker);
}
