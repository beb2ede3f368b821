#include "foundation/geometry/PointGroup.h"

#include <memory>
#include <utility>

#include "foundation/Streams.h"

TPointGroup::TPointGroup(const TPointGroup& other) : TSimpleList() { Assign(other); }

TPointGroup::~TPointGroup() { DeleteAll(); }

void TPointGroup::Assign(const TPointGroup& other) {
  if (&other == this) return;
  DeleteAll();
  for (int32_t i = 0; i < other.Count(); ++i) Add(new TVector2d(*other.Points(i)));
}

TVector2d* TPointGroup::Add(TVector2d* point) {
  TSimpleList::Add(point);
  return point;
}

void TPointGroup::DeleteAll() {
  for (int32_t i = 0; i < FCount; ++i) delete Points(i);
  TSimpleList::Clear();
}

void TPointGroup::Close() {
  if (FCount == 0) return;
  const TVector2d& first = *Points(0);
  const TVector2d& last = *Points(FCount - 1);
  if (last.x != first.x || last.y != first.y) Add(new TVector2d(first));
}

void TPointGroup::Write(TOStreamBase& s) const {
  s << int32_t(0) << FCount;
  for (int32_t i = 0; i < FCount; ++i) s << Points(i)->x << Points(i)->y;
}

void TPointGroup::Read(TIStreamBase& s) {
  ReadVersion(s, 0);
  CheckRemaining(s, 4);
  const int32_t count = ReadCount(s, 8);
  // Read into a new group and take its points only once the record is complete, so a damaged
  // record leaves this group as it was.
  TPointGroup incoming;
  for (int32_t i = 0; i < count; ++i) {
    auto p = std::make_unique<TVector2d>();
    s >> p->x >> p->y;
    incoming.Add(p.release());
  }
  std::swap(FItems, incoming.FItems);
  std::swap(FCount, incoming.FCount);
  std::swap(FCapacity, incoming.FCapacity);
}

TPointGroupList::~TPointGroupList() { DeleteAll(); }

void TPointGroupList::Assign(const TPointGroupList& other) {
  if (&other == this) return;
  DeleteAll();
  for (int32_t i = 0; i < other.Count(); ++i) Add(new TPointGroup(*other.Groups(i)));
}

TPointGroup* TPointGroupList::Add(TPointGroup* group) {
  TSimpleList::Add(group);
  return group;
}

void TPointGroupList::DeleteAll() {
  for (int32_t i = 0; i < FCount; ++i) delete Groups(i);
  TSimpleList::Clear();
}

void TPointGroupList::Write(TOStreamBase& s) const {
  s << int32_t(0) << FCount;
  for (int32_t i = 0; i < FCount; ++i) Groups(i)->Write(s);
}

void TPointGroupList::Read(TIStreamBase& s) {
  ReadVersion(s, 0);
  CheckRemaining(s, 4);
  // Each group record holds at least its version and its count.
  const int32_t count = ReadCount(s, 8);
  TPointGroupList incoming;
  for (int32_t i = 0; i < count; ++i) {
    auto group = std::make_unique<TPointGroup>();
    CheckRemaining(s, 8);
    group->Read(s);
    incoming.Add(group.release());
  }
  TakeGroups(incoming);
}

void TPointGroupList::TakeGroups(TPointGroupList& other) {
  std::swap(FItems, other.FItems);
  std::swap(FCount, other.FCount);
  std::swap(FCapacity, other.FCapacity);
}

void THMPointGroupList::Assign(const THMPointGroupList& other) {
  if (&other == this) return;
  TPointGroupList::Assign(other);
  Name = other.Name;
  Width = other.Width;
  Height = other.Height;
}

void THMPointGroupList::Write(TOStreamBase& s) const {
  TPointGroupList::Write(s);
  s << int32_t(0) << Name << Width << Height;
}

void THMPointGroupList::Read(TIStreamBase& s) {
  TPointGroupList groups;
  groups.Read(s);
  CheckRemaining(s, 4);
  ReadVersion(s, 0);
  CheckRemaining(s, 4);
  TSimpleString name;
  s >> name;
  CheckRemaining(s, 8);
  int32_t width = 0, height = 0;
  s >> width >> height;
  if (width < 0 || height < 0) throw EStreamFormatError("negative heightmap size of a point group list");
  TakeGroups(groups);
  Name = name;
  Width = width;
  Height = height;
}
