#pragma once
// The point group a stroke recorded, and the recording it joined. While the stroke is applied the
// group belongs to the recording; while it is undone the stroke's operation holds it. The
// recording is recognised by its serial number: once it has been stopped, the list (and the group
// in it) may be gone and a new recording may have taken the same address.
#include <cstdint>
#include <memory>

class TEditorServices;
class THMPointGroupList;
class TPointGroup;

class TRecordedGroup {
 public:
  explicit TRecordedGroup(std::unique_ptr<TPointGroup> group);
  ~TRecordedGroup();
  TRecordedGroup(const TRecordedGroup&) = delete;
  TRecordedGroup& operator=(const TRecordedGroup&) = delete;

  // Hands the group to the recording under way, if there is one.
  void Join(TEditorServices& window);
  // Takes the group out of its recording (not deleted), while that recording is still under way.
  void Leave(TEditorServices& window);
  // Appends the group to its recording again, under the same condition.
  void Rejoin(TEditorServices& window);

  bool Owns() const { return FOwned != nullptr; }

 private:
  THMPointGroupList* SameRecording(TEditorServices& window) const;

  std::unique_ptr<TPointGroup> FOwned;
  // The group whether held or not; only touched while its recording is under way.
  TPointGroup* FGroup;
  // 0: the group never joined a recording it could recognise again.
  uint64_t FSerial = 0;
};
