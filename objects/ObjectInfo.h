#pragma once
// What the editor keeps about each of its world objects: the object's file relative to the
// object repository folder, the name of its user-data template and a text label.
#include "foundation/SimpleString.h"

class TOStreamBase;
class TIStreamBase;

class TKorObjectInfo {
public:
  virtual ~TKorObjectInfo() = default;
  // int32 1, file name, template name, text label.
  virtual void Write(TOStreamBase& s) const;
  // A version-0 record has no label and leaves it as it was; above 1 fails.
  virtual void Read(TIStreamBase& s);

  TSimpleString FileName;
  TSimpleString TemplateName;
  TSimpleString TextLabel;
};
