#pragma once
// User data: typed key/value items that the user attaches to inserts and that templates prepare
// for new inserts. Each item carries a type code and the list builds items by that code when it
// reads them; the only type is the string item (code 0).
#include <cstdint>
#include <memory>

#include "foundation/SimpleList.h"
#include "foundation/SimpleString.h"

class TOStreamBase;
class TIStreamBase;

enum TUserDataType : uint8_t {
  UserDataString = 0,
};

class TUserData {
public:
  explicit TUserData(uint8_t typeCode) : FTypeCode(typeCode) {}
  TUserData(const TUserData&) = delete;
  TUserData& operator=(const TUserData&) = delete;
  virtual ~TUserData() = default;

  virtual TSimpleString GetValueText() const = 0;
  virtual void SetValueText(const TSimpleString& text) = 0;
  // A new item of the same class with equal key, type code and value.
  virtual std::unique_ptr<TUserData> Clone() const = 0;
  // int32 0, key.
  virtual void Read(TIStreamBase& s);
  virtual void Write(TOStreamBase& s) const;

  uint8_t GetTypeCode() const { return FTypeCode; }

  TSimpleString Key;

private:
  uint8_t FTypeCode;
};

class TUserString : public TUserData {
public:
  TUserString() : TUserData(UserDataString) {}
  TUserString(const TSimpleString& key, const TSimpleString& value) : TUserData(UserDataString), Value(value) {
    Key = key;
  }

  TSimpleString GetValueText() const override { return Value; }
  void SetValueText(const TSimpleString& text) override { Value = text; }
  std::unique_ptr<TUserData> Clone() const override;
  // The item record, then int32 0 and the value.
  void Read(TIStreamBase& s) override;
  void Write(TOStreamBase& s) const override;

  TSimpleString Value;
};

// An ordered list of items that owns them. Keys need not be unique.
class TUserDataList : public TSimpleList {
public:
  TUserDataList() = default;
  // A list of clones of the other list's items.
  TUserDataList(const TUserDataList& other);
  TUserDataList& operator=(const TUserDataList& other) {
    Assign(other);
    return *this;
  }
  ~TUserDataList() override;

  TUserData* GetItem(int32_t index) const { return static_cast<TUserData*>((*this)[index]); }
  // Takes ownership.
  TUserData* Add(std::unique_ptr<TUserData> item) { return static_cast<TUserData*>(TSimpleList::Add(item.release())); }
  // Deletes every item, then appends a clone of each item of the other list in order.
  void Assign(const TUserDataList& other);
  // The first item whose key equals the text byte for byte, or none.
  TUserData* FindKey(const TSimpleString& text) const;
  void DeleteAt(int32_t index);
  void DeleteAll();
  // Same count and, index by index, the same type code, key and value text.
  bool Equals(const TUserDataList& other) const;
  // A new empty item of the type, or none for a code without an item class.
  static std::unique_ptr<TUserData> CreateItem(uint8_t typeCode);

  // int32 0, int32 count, then per item its int32 type code and its record.
  void Write(TOStreamBase& s) const;
  // Appends what it reads to the items it holds. A type code without an item class cannot be
  // skipped (the record carries no length), so it fails the read with EStreamFormatError; the
  // items read before stay.
  void Read(TIStreamBase& s);

  // Editing helpers of the key/value grid: a list being edited always has a row to type in, and
  // the list handed back leaves out the rows whose key and value are both empty.
  void EnsureEditRow();
  void RemoveEmptyItems();
};
