#include "tools/undo/RecordedGroup.h"

#include "foundation/geometry/PointGroup.h"
#include "services/EditorServices.h"

TRecordedGroup::TRecordedGroup(std::unique_ptr<TPointGroup> group) : FOwned(std::move(group)), FGroup(FOwned.get()) {}

TRecordedGroup::~TRecordedGroup() = default;

void TRecordedGroup::Join(TEditorServices& window) {
  if (!FOwned) return;
  THMPointGroupList* list = window.GetRecordingPoints();
  if (!list) return;  // no recording: the group stays with the operation
  FSerial = window.GetRecordingSerial();
  list->Add(FOwned.release());
}

THMPointGroupList* TRecordedGroup::SameRecording(TEditorServices& window) const {
  if (FSerial == 0 || window.GetRecordingSerial() != FSerial) return nullptr;
  return window.GetRecordingPoints();
}

void TRecordedGroup::Leave(TEditorServices& window) {
  if (FOwned || !FGroup) return;
  // A group the user already took out of the recording is not the operation's to hold.
  THMPointGroupList* list = SameRecording(window);
  if (!list || list->IndexOf(FGroup) < 0) return;
  list->Remove(FGroup);
  FOwned.reset(FGroup);
}

void TRecordedGroup::Rejoin(TEditorServices& window) {
  if (!FOwned) return;
  if (THMPointGroupList* list = SameRecording(window)) list->Add(FOwned.release());
}
