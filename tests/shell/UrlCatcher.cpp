#include "UrlCatcher.h"

#include <QDesktopServices>

namespace {
const char* const kSchemes[] = {"http", "https", "file"};
}

TUrlCatcher::TUrlCatcher() {
  for (const char* scheme : kSchemes) QDesktopServices::setUrlHandler(scheme, this, "Open");
}

TUrlCatcher::~TUrlCatcher() {
  for (const char* scheme : kSchemes) QDesktopServices::unsetUrlHandler(scheme);
}
