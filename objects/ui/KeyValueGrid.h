#pragma once
// The key/value grid through which every dialog edits a user-data list: a header row "Keys" /
// "Values" in bold, then one row per item. The grid works on its own copy of the list, which
// always has a row to type in; editing a cell stores the text into its item at once.
#include <QTableWidget>
#include <QWidget>

#include "objects/UserData.h"

class QPushButton;

class TKeyValueGrid : public QTableWidget {
  Q_OBJECT
public:
  explicit TKeyValueGrid(QWidget* parent = nullptr);

  // Takes a copy of the list (an empty copy gets one empty item).
  void SetUserData(const TUserDataList& list);
  // The edited items; with dropEmpty, those whose key and value are both empty are left out.
  void GetUserData(TUserDataList& list, bool dropEmpty) const;
  const TUserDataList& Items() const { return FItems; }

  // Appends an empty item and its row.
  void AddItem();
  // Deletes the item of the selected row when that row shows an item; a list left empty gets
  // one empty item again.
  void DeleteSelected();

private:
  void Rebuild();
  void CellEdited(QTableWidgetItem* item);

  TUserDataList FItems;
  bool FFilling = false;
};

// The grid with its "Add" and "Delete" buttons below it, as the dialogs place them. The button
// and grid object names are each dialog's own.
class TUserDataEditor : public QWidget {
  Q_OBJECT
public:
  explicit TUserDataEditor(QWidget* parent = nullptr, const QString& gridName = "DrawGrid1",
                           const QString& addName = "Button1", const QString& deleteName = "Button2");

  TKeyValueGrid* Grid() const { return FGrid; }
  QPushButton* AddButton() const { return FAdd; }
  QPushButton* DeleteButton() const { return FDelete; }

private:
  TKeyValueGrid* FGrid;
  QPushButton* FAdd;
  QPushButton* FDelete;
};
