#include "objects/ObjectInfo.h"

#include "foundation/Streams.h"
#include "foundation/UniqueNames.h"

void TKorObjectInfo::Write(TOStreamBase& s) const { s << int32_t(1) << FileName << TemplateName << TextLabel; }

void TKorObjectInfo::Read(TIStreamBase& s) {
  int32_t version = ReadVersion(s, 1);
  s >> FileName >> TemplateName;
  // Held as the template list holds its names, so that " Tree" or "Tree" with a zero-width space
  // inside names the template "Tree".
  TemplateName = WithoutOuterSpaces(TemplateName);
  if (version >= 1) s >> TextLabel;
}
