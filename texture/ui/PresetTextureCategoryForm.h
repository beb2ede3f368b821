#pragma once
// "Texture Preset Categories": adds, renames and deletes the categories of the texture presets. It
// works on its own copy of the list and hands it back only on OK; the last category stays.
#include <vector>

#include "ui/BasicForm.h"
#include "ui/NameRules.h"
#include "ui/NewNameForm.h"
#include "texture/TexturePresets.h"

class QPushButton;
class QTreeWidget;

class TPresetTextureCategoryForm : public TTextureBasicForm {
  Q_OBJECT
public:
  TPresetTextureCategoryForm(QWidget* owner, TTexturePresetsList* list);

  int ShowModal();
  void FillList(TTexturePresetCategory* select = nullptr);
  void UpdateButtons();
  void AddButtonClick();
  void ChangeButtonClick();
  void DeleteButtonClick();
  void OkButtonClick();
  const TTexturePresetsList& Copy() const { return FCopy; }
  // The categories renamed (or deleted: an empty new name), one step each, in the order made.
  const std::vector<TNameChange>& CategoryChanges() const { return FCategoryChanges; }

  QTreeWidget* CategoryListView = nullptr;
  QPushButton* AddButton = nullptr;
  QPushButton* ChangeButton = nullptr;
  QPushButton* DeleteButton = nullptr;
  QPushButton* OkButton = nullptr;
  QPushButton* CancelButton = nullptr;

private:
  TTexturePresetCategory* Selected() const;
  // Judges a typed name against the copy's other categories.
  TNewNameForm::TNameTaken NameTakenBesides(const TTexturePresetCategory* category) const;

  TTexturePresetsList* FList;
  TTexturePresetsList FCopy;
  bool FChanged = false;
  std::vector<TNameChange> FCategoryChanges;
};
