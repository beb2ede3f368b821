#pragma once
// The saved points of a project: named point-group lists kept in ascending byte-wise order of
// their names, with unique names, and the list being recorded.
#include <cstdint>
#include <memory>

#include "foundation/SimpleList.h"
#include "foundation/geometry/PointGroup.h"

class TTileHeightMap;

class TNamedSavedPoints : public TSimpleList {
public:
  TNamedSavedPoints() = default;
  TNamedSavedPoints(const TNamedSavedPoints& other) : TSimpleList() { Assign(other); }
  TNamedSavedPoints& operator=(const TNamedSavedPoints&) = delete;
  ~TNamedSavedPoints() override;

  THMPointGroupList* Lists(int32_t index) const { return static_cast<THMPointGroupList*>(FItems[index]); }
  void Assign(const TNamedSavedPoints& other);
  // Takes ownership; a taken name gets "_" and a counter, then the list goes to its sorted place.
  THMPointGroupList* Add(THMPointGroupList* list);
  THMPointGroupList* Find(const TSimpleString& name) const;
  // The name, or the first of name_1, name_2, ... that no group holds: what Add would make of it.
  TSimpleString FreeName(const TSimpleString& base) const;
  int32_t IndexOf(const THMPointGroupList* list) const { return TSimpleList::IndexOf(list); }
  void DeleteAll();

  void BeginRecording(const TTileHeightMap& heightmap);
  // Names and stores the recorded list; its index in the set, or -1 when not recording.
  int32_t EndRecording(const TSimpleString& name);
  void CancelRecording();
  bool IsRecording() const { return FRecording; }
  // The number of the recording under way, never drawn before in the run; 0 while none is.
  uint64_t RecordingSerial() const { return FRecording ? FRecordingSerial : 0; }
  THMPointGroupList* RecordingList() const { return FRecordingList.get(); }
  void Rename(THMPointGroupList* list, const TSimpleString& name);

  void Write(TOStreamBase& s) const;
  // The version is read and not tested. Each name is taken as a typed one is (without outer spaces;
  // none becomes DefaultName), and one that repeats gets a suffix as Add gives it. On a damaged
  // record the set is left as it was.
  void Read(TIStreamBase& s);
  // How many names the last Read changed, for whoever opened the file to say so.
  int32_t RenamedOnRead() const { return FRenamedOnRead; }

  // The name a list recorded is offered, and one read without a name gets.
  static constexpr const char* DefaultName = "Point group";
  int32_t CurrentIndex = -1;

private:
  uint64_t FRecordingSerial = 0;
  int32_t FRenamedOnRead = 0;
  bool FRecording = false;
  std::unique_ptr<THMPointGroupList> FRecordingList;
};

// Reads the points of a recorded list, scaled onto a heightmap of another size and moved by an
// offset.
class TPointGroupIterator {
public:
  TPointGroupIterator(const THMPointGroupList* list, const TTileHeightMap* target, const TVector2d& offset);

  void SelectGroup(int32_t index);
  int32_t PointCount() const { return FGroup ? FGroup->Count() : 0; }
  // (0, 0) when no group is selected or the index is out of range.
  TVector2d GetPoint(int32_t index) const;

  bool Scaled() const { return FScaled; }
  float ScaleX() const { return FScaleX; }
  float ScaleY() const { return FScaleY; }

private:
  const THMPointGroupList* FList;
  const TPointGroup* FGroup = nullptr;
  int32_t FGroupIndex = -1;
  int32_t FPointIndex = 0;
  float FScaleX = 1;
  float FScaleY = 1;
  bool FScaled = false;
  TVector2d FOffset;
  bool FHasOffset = false;
};
