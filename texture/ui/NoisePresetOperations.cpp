#include "texture/ui/NoisePresetOperations.h"

#include <algorithm>

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "platform/WidgetDialogs.h"
#include "texture/TexCreateSettingsList.h"
#include "texture/ui/SavePresetNameForm.h"

TNoisePresetOperations::TNoisePresetOperations(TTexCreateSettingsList& presets, TWindow window)
    : FPresets(presets), FWindow(std::move(window)) {
  QObject::connect(FWindow.List, &QTreeWidget::currentItemChanged, FWindow.LoadButton,
                   [button = FWindow.LoadButton](QTreeWidgetItem* current) { button->setEnabled(current != nullptr); });
  QObject::connect(FWindow.List, &QTreeWidget::itemSelectionChanged, FWindow.LoadButton,
                   [this] { FWindow.LoadButton->setEnabled(Selected() != nullptr); });
}

TTexCreateSettings* TNoisePresetOperations::Selected() const {
  QTreeWidgetItem* item = FWindow.List->currentItem();
  if (!item || !item->isSelected()) return nullptr;
  auto* preset = reinterpret_cast<TTexCreateSettings*>(item->data(0, Qt::UserRole).value<quintptr>());
  return FPresets.IndexOf(preset) >= 0 ? preset : nullptr;
}

void TNoisePresetOperations::Fill() {
  FWindow.List->clear();
  QTreeWidgetItem* selected = nullptr;
  for (int32_t i = 0; i < FPresets.Count(); ++i) {
    TTexCreateSettings* preset = FPresets[i];
    auto* item = new QTreeWidgetItem(FWindow.List, {QString::fromUtf8(preset->Name.c_str())});
    item->setData(0, Qt::UserRole, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(preset)));
    if (!selected || preset->Name == FPresets.Current.Name) selected = item;
  }
  if (selected) {
    FWindow.List->setCurrentItem(selected);
    selected->setSelected(true);
  }
  FWindow.LoadButton->setEnabled(selected != nullptr);
}

void TNoisePresetOperations::Load() {
  if (TTexCreateSettings* preset = Selected()) {
    FPresets.Current = *preset;
    FWindow.ShowSettings();
  }
  FWindow.Preview();
}

void TNoisePresetOperations::Save() {
  FWindow.ControlsToSettings();
  const TSimpleString name = FPresets.Current.Name;
  if (!name.IsEmpty() && !FPresets.FindByName(name)) {
    FWindow.NameEdit->setText(QString::fromUtf8(name.c_str()));  // as kept, without spaces typed around it
    FPresets.StoreCurrentAs(name);
    Fill();
    return;
  }
  TSavePresetNameForm prompt(FWindow.Owner, QString::fromUtf8(name.c_str()));
  if (ExecModal(prompt) != TModalResult::OK) return;
  const QString chosen = prompt.GetName();
  if (chosen.isEmpty()) return;
  FWindow.NameEdit->setText(chosen);
  // A taken name overwrites that preset in place; the list stays as it is.
  if (FPresets.StoreCurrentAs(TSimpleString(chosen.toUtf8().toStdString()))) Fill();
}

void TNoisePresetOperations::Delete() {
  TTexCreateSettings* preset = Selected();
  if (!preset) return;
  const int32_t index = FPresets.IndexOf(preset);
  FPresets.DeletePreset(preset);
  if (FPresets.Count() > 0) {
    FPresets.Current = *FPresets[std::min(index, FPresets.Count() - 1)];
    FWindow.ShowSettings();
  }
  Fill();
}
