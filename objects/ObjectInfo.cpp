#include "objects/ObjectInfo.h"

#include "foundation/Streams.h"

void TKorObjectInfo::Write(TOStreamBase& s) const { s << int32_t(1) << FileName << TemplateName << TextLabel; }

void TKorObjectInfo::Read(TIStreamBase& s) {
  int32_t version = ReadVersion(s, 1);
  s >> FileName >> TemplateName;
  if (version >= 1) s >> TextLabel;
}
