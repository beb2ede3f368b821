#include "objects/UserData.h"

#include "foundation/Streams.h"

namespace {
// The fewest bytes an item takes in a list record: type code, two versions, two empty strings.
constexpr int64_t MinimumItemBytes = 4 + 4 + 4 + 4 + 4;
}  // namespace

void TUserData::Read(TIStreamBase& s) {
  ReadVersion(s, 0);
  s >> Key;
}

void TUserData::Write(TOStreamBase& s) const { s << int32_t(0) << Key; }

std::unique_ptr<TUserData> TUserString::Clone() const { return std::make_unique<TUserString>(Key, Value); }

void TUserString::Read(TIStreamBase& s) {
  TUserData::Read(s);
  ReadVersion(s, 0);
  s >> Value;
}

void TUserString::Write(TOStreamBase& s) const {
  TUserData::Write(s);
  s << int32_t(0) << Value;
}

TUserDataList::TUserDataList(const TUserDataList& other) : TSimpleList() { Assign(other); }

TUserDataList::~TUserDataList() { DeleteAll(); }

void TUserDataList::Assign(const TUserDataList& other) {
  if (&other == this) return;
  DeleteAll();
  for (int32_t i = 0; i < other.Count(); ++i) Add(other.GetItem(i)->Clone());
}

TUserData* TUserDataList::FindKey(const TSimpleString& text) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (GetItem(i)->Key == text) return GetItem(i);
  return nullptr;
}

void TUserDataList::DeleteAt(int32_t index) {
  if (index < 0 || index >= Count()) return;
  delete GetItem(index);
  RemoveAt(index);
}

void TUserDataList::DeleteAll() {
  for (int32_t i = 0; i < Count(); ++i) delete GetItem(i);
  Clear();
}

bool TUserDataList::Equals(const TUserDataList& other) const {
  if (Count() != other.Count()) return false;
  for (int32_t i = 0; i < Count(); ++i) {
    const TUserData* a = GetItem(i);
    const TUserData* b = other.GetItem(i);
    if (a->GetTypeCode() != b->GetTypeCode() || a->Key != b->Key || a->GetValueText() != b->GetValueText())
      return false;
  }
  return true;
}

std::unique_ptr<TUserData> TUserDataList::CreateItem(uint8_t typeCode) {
  if (typeCode == UserDataString) return std::make_unique<TUserString>();
  return nullptr;
}

void TUserDataList::Write(TOStreamBase& s) const {
  s << int32_t(0) << Count();
  for (int32_t i = 0; i < Count(); ++i) {
    s << int32_t(GetItem(i)->GetTypeCode());
    GetItem(i)->Write(s);
  }
}

void TUserDataList::Read(TIStreamBase& s) {
  ReadVersion(s, 0);
  int32_t count = ReadCount(s, MinimumItemBytes);
  for (int32_t i = 0; i < count; ++i) {
    int32_t code = 0;
    s >> code;
    if (s.ShortRead()) throw EStreamFormatError("user data cut short");
    std::unique_ptr<TUserData> item = CreateItem(static_cast<uint8_t>(code & 0xFF));
    if (!item) throw EStreamFormatError("unknown user data type " + std::to_string(code & 0xFF));
    item->Read(s);
    if (s.ShortRead()) throw EStreamFormatError("user data cut short");
    Add(std::move(item));
  }
}

void TUserDataList::EnsureEditRow() {
  if (Count() == 0) Add(std::make_unique<TUserString>());
}

void TUserDataList::RemoveEmptyItems() {
  for (int32_t i = Count() - 1; i >= 0; --i)
    if (GetItem(i)->Key.IsEmpty() && GetItem(i)->GetValueText().IsEmpty()) DeleteAt(i);
}
