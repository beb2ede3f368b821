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

// The save point through every way the history moves: a script of steps (a add, u undo, r redo,
// m the document saved here, f a change no step records, c clear, 0-9 a new limit), and after each
// step whether the history stands where the document was saved ('+') or not ('-').
TEST(UndoList, TheSavePointIsReachedExactlyWhereTheSavedDocumentIs) {
  struct TCase {
    const char* What;
    int Limit;
    const char* Steps;
    const char* AtSave;
  };
  const TCase cases[] = {
      {"a fresh history stands at its start", 5, "", ""},
      {"undo past the save and redo back to it", 5, "amuru", "--+-"},
      {"undo back to a save made before the steps", 5, "maauu", "---+"},
      {"a step added where the saved redo steps stood", 5, "aamuar", "-----"},
      {"saved after undoing, then redone past and back", 5, "aaumruu", "----+-"},
      {"a change no step records", 5, "mafuru", "----"},
      {"the step before the save dropped beyond the limit", 2, "maaauuu", "------"},
      {"a save after the limit's oldest still reached", 2, "amaauu", "----+"},
      {"the farthest redo steps dropped by a lower limit", 5, "aaamuuu1rr", "---------"},
      {"a lower limit keeping the saved place", 5, "aaamu2r", "-----+"},
      {"a history cleared where saved", 5, "amc", "-+"},
      {"a history cleared away from the save", 5, "amac", "---"},
      {"no history at all", 0, "maa", "--"},
  };
  for (const TCase& c : cases) {
    TLog log;
    TUndoList list(c.Limit);
    EXPECT_TRUE(list.AtSavePoint()) << c.What;
    std::string seen;
    for (const char* step = c.Steps; *step; ++step) {
      switch (*step) {
        case 'a': list.Add(new TRecordingOp(log, "step")); break;
        case 'u': list.Undo(); break;
        case 'r': list.Redo(); break;
        case 'm': list.MarkSavePoint(); break;
        case 'f': list.ForgetSavePoint(); break;
        case 'c': list.Clear(); break;
        default: list.SetLimit(*step - '0'); break;
      }
      if (*step != 'm' && *step != 'f') seen += list.AtSavePoint() ? '+' : '-';
    }
    EXPECT_EQ(seen, c.AtSave) << c.What << " (" << c.Steps << ")";
  }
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
