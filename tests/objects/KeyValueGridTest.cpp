// The key/value grid edits its copy of a user-data list: header row, a row to type in, cell
// edits into the items, Add and Delete, and the list handed back without empty rows.
#include <gtest/gtest.h>

#include <QPushButton>

#include "objects/ui/KeyValueGrid.h"

namespace {
QString Cell(TKeyValueGrid* grid, int row, int column) { return grid->item(row, column)->text(); }
}  // namespace

TEST(KeyValueGrid, EditsAUserDataList) {
  TUserDataEditor editor(nullptr, "DrawGrid1", "AddUserData", "DeleteUserData");
  editor.show();
  TKeyValueGrid* grid = editor.Grid();
  EXPECT_EQ(grid->objectName(), "DrawGrid1");
  EXPECT_EQ(editor.AddButton()->text(), "Add");
  EXPECT_EQ(editor.DeleteButton()->text(), "Delete");
  EXPECT_EQ(editor.AddButton()->objectName(), "AddUserData");

  // An empty list shows the header and one row to type in.
  TUserDataList none;
  grid->SetUserData(none);
  ASSERT_EQ(grid->rowCount(), 2);
  EXPECT_EQ(Cell(grid, 0, 0), "Keys");
  EXPECT_EQ(Cell(grid, 0, 1), "Values");
  EXPECT_TRUE(grid->item(0, 0)->font().bold());
  EXPECT_FALSE(grid->item(0, 0)->flags() & Qt::ItemIsEditable);

  // The dialog's list is copied: edits never reach it before it is handed back.
  TUserDataList original;
  original.Add(std::make_unique<TUserString>("owner", "north"));
  grid->SetUserData(original);
  ASSERT_EQ(grid->rowCount(), 2);
  EXPECT_EQ(Cell(grid, 1, 0), "owner");
  EXPECT_EQ(Cell(grid, 1, 1), "north");
  grid->item(1, 1)->setText("south");
  EXPECT_EQ(original.GetItem(0)->GetValueText(), "north");
  EXPECT_EQ(grid->Items().GetItem(0)->GetValueText(), "south");

  // Add appends a row; typing fills the new item; the header row ignores edits.
  editor.AddButton()->click();
  ASSERT_EQ(grid->rowCount(), 3);
  grid->item(2, 0)->setText("count");
  grid->item(2, 1)->setText("7");
  grid->item(0, 0)->setText("ignored");
  editor.AddButton()->click();  // left empty
  editor.AddButton()->click();
  grid->item(4, 1)->setText("only a value");
  ASSERT_EQ(grid->Items().Count(), 4);

  TUserDataList handed;
  grid->GetUserData(handed, true);
  ASSERT_EQ(handed.Count(), 3);
  EXPECT_EQ(handed.GetItem(1)->Key, "count");
  EXPECT_EQ(handed.GetItem(1)->GetValueText(), "7");
  EXPECT_TRUE(handed.GetItem(2)->Key.IsEmpty());
  TUserDataList unchanged;
  grid->GetUserData(unchanged, false);
  EXPECT_EQ(unchanged.Count(), 4);

  // Delete removes the selected item row; the header row is never deleted.
  grid->setCurrentCell(0, 0);
  editor.DeleteButton()->click();
  EXPECT_EQ(grid->Items().Count(), 4);
  grid->setCurrentCell(1, 1);
  editor.DeleteButton()->click();
  ASSERT_EQ(grid->Items().Count(), 3);
  EXPECT_EQ(Cell(grid, 1, 0), "count");
  for (int i = 0; i < 3; ++i) {
    grid->setCurrentCell(1, 0);
    editor.DeleteButton()->click();
  }
  // A list left empty gets its empty row back.
  ASSERT_EQ(grid->Items().Count(), 1);
  EXPECT_EQ(grid->rowCount(), 2);
  TUserDataList last;
  grid->GetUserData(last, true);
  EXPECT_EQ(last.Count(), 0);
}
