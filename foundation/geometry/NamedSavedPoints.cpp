#include "foundation/geometry/NamedSavedPoints.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "foundation/Streams.h"
#include "foundation/UniqueNames.h"
#include "foundation/heightmap/TileHeightMap.h"

TNamedSavedPoints::~TNamedSavedPoints() { DeleteAll(); }

void TNamedSavedPoints::Assign(const TNamedSavedPoints& other) {
  if (&other == this) return;
  DeleteAll();
  FRecordingList.reset();
  for (int32_t i = 0; i < other.Count(); ++i) Add(new THMPointGroupList(*other.Lists(i)));
  CurrentIndex = other.CurrentIndex;
  FRecording = other.FRecording;
  if (other.FRecordingList) FRecordingList = std::make_unique<THMPointGroupList>(*other.FRecordingList);
}

TSimpleString TNamedSavedPoints::FreeName(const TSimpleString& base) const {
  TSimpleString name = base;
  for (uint32_t counter = 1; Find(name); ++counter) name = base + TSimpleString("_") + TSimpleString(counter);
  return name;
}

THMPointGroupList* TNamedSavedPoints::Add(THMPointGroupList* list) {
  list->Name = FreeName(list->Name);
  int32_t at = FCount;
  for (int32_t i = 0; i < FCount; ++i)
    if (list->Name < Lists(i)->Name) {
      at = i;
      break;
    }
  Insert(at, list);
  return list;
}

THMPointGroupList* TNamedSavedPoints::Find(const TSimpleString& name) const {
  for (int32_t i = 0; i < FCount; ++i)
    if (Lists(i)->Name == name) return Lists(i);
  return nullptr;
}

void TNamedSavedPoints::DeleteAll() {
  for (int32_t i = 0; i < FCount; ++i) delete Lists(i);
  TSimpleList::Clear();
}

void TNamedSavedPoints::BeginRecording(const TTileHeightMap& heightmap) {
  static uint64_t lastSerial = 0;
  FRecordingList = std::make_unique<THMPointGroupList>(heightmap.GetWidth(), heightmap.GetHeight());
  FRecording = true;
  FRecordingSerial = ++lastSerial;
}

int32_t TNamedSavedPoints::EndRecording(const TSimpleString& name) {
  if (!FRecording || !FRecordingList) return -1;
  FRecordingList->Name = name;
  THMPointGroupList* list = Add(FRecordingList.release());
  FRecording = false;
  return IndexOf(list);
}

void TNamedSavedPoints::CancelRecording() {
  if (!FRecording) return;
  FRecordingList.reset();
  FRecording = false;
}

void TNamedSavedPoints::Rename(THMPointGroupList* list, const TSimpleString& name) {
  if (IndexOf(list) < 0) return;
  Remove(list);
  list->Name = name;
  Add(list);
}

void TNamedSavedPoints::Write(TOStreamBase& s) const {
  s << int32_t(0) << FCount;
  for (int32_t i = 0; i < FCount; ++i) Lists(i)->Write(s);
}

void TNamedSavedPoints::Read(TIStreamBase& s) {
  CheckRemaining(s, 8);
  int32_t version = 0;
  s >> version;
  // A list record holds at least two versions, a count, a string count and the two sizes.
  const int32_t count = ReadCount(s, 24);
  // Read into a new set and take its lists only once the record is complete.
  std::vector<std::unique_ptr<THMPointGroupList>> read;
  for (int32_t i = 0; i < count; ++i) {
    auto list = std::make_unique<THMPointGroupList>();
    list->Read(s);
    read.push_back(std::move(list));
  }
  // A group is chosen by its name: each is named as a typed name would be, a group the file names
  // once keeps its name and a repeat gets a free counter; then the set's byte-wise order, which
  // unique names make the order Add gives.
  std::vector<TSimpleString*> names;
  for (const auto& list : read) names.push_back(&list->Name);
  std::unordered_set<std::string> held;
  const int32_t renamed = MakeNamesFitAsAdded(held, names, TSimpleString(DefaultName));
  std::stable_sort(read.begin(), read.end(), [](const auto& a, const auto& b) { return a->Name < b->Name; });
  TNamedSavedPoints incoming;
  for (auto& list : read) incoming.TSimpleList::Add(list.release());
  std::swap(FItems, incoming.FItems);
  std::swap(FCount, incoming.FCount);
  std::swap(FCapacity, incoming.FCapacity);
  CurrentIndex = -1;
  FRecording = false;
  FRecordingList.reset();
  FRenamedOnRead = renamed;
}

TPointGroupIterator::TPointGroupIterator(const THMPointGroupList* list, const TTileHeightMap* target,
                                         const TVector2d& offset)
    : FList(list), FOffset(offset), FHasOffset(offset.x != 0 || offset.y != 0) {
  if (target && list && (target->GetWidth() != list->Width || target->GetHeight() != list->Height)) {
    FScaled = true;
    // A list of no recorded size cannot be scaled along that axis.
    FScaleX = list->Width > 0 ? float(target->GetWidth()) / float(list->Width) : 1.0f;
    FScaleY = list->Height > 0 ? float(target->GetHeight()) / float(list->Height) : 1.0f;
  }
}

void TPointGroupIterator::SelectGroup(int32_t index) {
  FGroup = (FList && index >= 0 && index < FList->Count()) ? FList->Groups(index) : nullptr;
  FGroupIndex = FGroup ? index : -1;
  FPointIndex = 0;
}

TVector2d TPointGroupIterator::GetPoint(int32_t index) const {
  if (!FGroup || index < 0 || index >= FGroup->Count()) return TVector2d(0, 0);
  TVector2d p = *FGroup->Points(index);
  if (FScaled) p = TVector2d(p.x * FScaleX, p.y * FScaleY);
  if (FHasOffset) p = p + FOffset;
  return p;
}
