#pragma once
// Recorded polylines and polygons in heightmap cells, the lists of them, and the set a mask
// generator draws.
#include <cstdint>

#include "foundation/SimpleList.h"
#include "foundation/SimpleString.h"
#include "foundation/geometry/Vector.h"

class TOStreamBase;
class TIStreamBase;

// An ordered list of points that it owns.
class TPointGroup : public TSimpleList {
public:
  TPointGroup() = default;
  TPointGroup(const TPointGroup& other);
  TPointGroup& operator=(const TPointGroup&) = delete;
  ~TPointGroup() override;

  TVector2d* Points(int32_t index) const { return static_cast<TVector2d*>(FItems[index]); }
  void Assign(const TPointGroup& other);
  // Takes ownership.
  TVector2d* Add(TVector2d* point);
  // Takes the point out by identity without deleting it.
  void Remove(TVector2d* point) { TSimpleList::Remove(point); }
  TVector2d* Last() const { return FCount > 0 ? Points(FCount - 1) : nullptr; }
  void DeleteAll();
  // Appends a copy of the first point when the last one differs from it.
  void Close();

  void Write(TOStreamBase& s) const;
  // On a damaged record the group is left as it was.
  void Read(TIStreamBase& s);
};

// A group of the mask generator with its drawing attributes; it has no record.
class TMaskPointGroup : public TPointGroup {
public:
  explicit TMaskPointGroup(bool filled) : Filled(filled ? 1 : 0) {}

  int16_t LineThickness = 3;
  uint8_t Mode = 1;  // 0 absolute height, 1 copy height
  int16_t AbsoluteHeight = 100;
  int16_t HeightAdjustment = 0;
  uint8_t Filled;
};

// An ordered list of groups that it owns.
class TPointGroupList : public TSimpleList {
public:
  TPointGroupList() = default;
  TPointGroupList(const TPointGroupList&) = delete;
  TPointGroupList& operator=(const TPointGroupList&) = delete;
  ~TPointGroupList() override;

  TPointGroup* Groups(int32_t index) const { return static_cast<TPointGroup*>(FItems[index]); }
  void Assign(const TPointGroupList& other);
  TPointGroup* Add(TPointGroup* group);
  void Remove(TPointGroup* group) { TSimpleList::Remove(group); }
  void DeleteAll();
  TPointGroup* Last() const { return FCount > 0 ? Groups(FCount - 1) : nullptr; }

  void Write(TOStreamBase& s) const;
  // On a damaged record this list is left as it was.
  void Read(TIStreamBase& s);

protected:
  // Exchanges the groups with another list.
  void TakeGroups(TPointGroupList& other);
};

class TMaskPointGroupList : public TPointGroupList {
public:
  TMaskPointGroupList() = default;
  TMaskPointGroup* MaskGroups(int32_t index) const { return static_cast<TMaskPointGroup*>(FItems[index]); }
};

// A named set of groups recorded on a heightmap of the given size.
class THMPointGroupList : public TPointGroupList {
public:
  THMPointGroupList() = default;
  THMPointGroupList(int32_t width, int32_t height) : Width(width), Height(height) {}
  THMPointGroupList(const THMPointGroupList& other) : TPointGroupList() { Assign(other); }

  void Assign(const THMPointGroupList& other);
  void Write(TOStreamBase& s) const;
  // Rejects negative sizes; on a damaged record the list is left as it was.
  void Read(TIStreamBase& s);

  TSimpleString Name;
  int32_t Width = 0;
  int32_t Height = 0;
};
