#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/UndoList.h"

namespace {
struct TLog {
  std::vector<std::string> Calls;
  int Deleted = 0;
};

class TRecordingOp : public TUndoOp {
public:
  TRecordingOp(TLog& log, std::string name) : FLog(log), FName(std::move(name)) {}
  ~TRecordingOp() override { ++FLog.Deleted; }
  void Undo() override { FLog.Calls.push_back("undo " + FName); }
  void Redo() override { FLog.Calls.push_back("redo " + FName); }

private:
  TLog& FLog;
  std::string FName;
};
}  // namespace

TEST(UndoList, KeepsTheNewestWithinTheLimit) {
  TLog log;
  TUndoList list(5);
  for (int i = 0; i < 6; ++i) list.Add(new TRecordingOp(log, std::to_string(i)));
  EXPECT_EQ(list.UndoCount(), 5);
  EXPECT_EQ(log.Deleted, 1);
  list.Undo();
  EXPECT_EQ(log.Calls.back(), "undo 5");
}

TEST(UndoList, LimitZeroKeepsNothing) {
  TLog log;
  TUndoList list(0);
  list.Add(new TRecordingOp(log, "a"));
  EXPECT_EQ(list.UndoCount(), 0);
  EXPECT_EQ(log.Deleted, 1);
  list.Undo();
  EXPECT_TRUE(log.Calls.empty());
}

TEST(UndoList, AddAfterUndoDropsTheRedoStack) {
  TLog log;
  TUndoList list(5);
  list.Add(new TRecordingOp(log, "a"));
  list.Add(new TRecordingOp(log, "b"));
  list.Undo();
  list.Undo();
  EXPECT_EQ(list.RedoCount(), 2);
  list.Add(new TRecordingOp(log, "c"));
  EXPECT_EQ(list.RedoCount(), 0);
  EXPECT_EQ(log.Deleted, 2);
}

TEST(UndoList, UndoThenRedoMovesBetweenStacks) {
  TLog log;
  TUndoList list(5);
  list.Add(new TRecordingOp(log, "a"));
  list.Undo();
  list.Redo();
  EXPECT_EQ(log.Calls, (std::vector<std::string>{"undo a", "redo a"}));
  EXPECT_EQ(list.UndoCount(), 1);
  EXPECT_EQ(list.RedoCount(), 0);
  list.Redo();  // empty redo stack: nothing
  EXPECT_EQ(log.Calls.size(), 2u);
}

TEST(UndoList, LoweringTheLimitDropsTheOldest) {
  TLog log;
  TUndoList list(5);
  for (int i = 0; i < 4; ++i) list.Add(new TRecordingOp(log, std::to_string(i)));
  list.SetLimit(2);
  EXPECT_EQ(list.UndoCount(), 2);
  EXPECT_EQ(log.Deleted, 2);
  list.Undo();
  list.Undo();
  EXPECT_EQ(log.Calls, (std::vector<std::string>{"undo 3", "undo 2"}));
  // A damaged negative limit counts as zero instead of removing more than exists.
  list.SetLimit(-3);
  EXPECT_EQ(list.RedoCount(), 0);
  EXPECT_EQ(log.Deleted, 4);
}

TEST(CompUndoOp, UndoesBackwardsAndRedoesForwards) {
  TLog log;
  {
    TCompUndoOp comp;
    for (const char* n : {"A", "B", "C"}) comp.Add(new TRecordingOp(log, n));
    comp.Undo();
    comp.Redo();
  }
  EXPECT_EQ(log.Calls, (std::vector<std::string>{"undo C", "undo B", "undo A", "redo A", "redo B", "redo C"}));
  EXPECT_EQ(log.Deleted, 3);
}
