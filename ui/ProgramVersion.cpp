#include "ui/ProgramVersion.h"

#include <QCoreApplication>

#include "ui/Product.h"

namespace {
std::string ProgramPath() { return QCoreApplication::applicationFilePath().toLocal8Bit().toStdString(); }
}  // namespace

TFileVersion ProgramVersion(const std::string& path) {
  TFileVersionInfo info(path.c_str());
  // Without a version of its own every offered version would count as newer.
  if (!info.Valid) return TFileVersion(ProductVersionText);
  return info.Version;
}

std::string ProgramVersionText(const std::string& path) {
  TFileVersionInfo info(path.c_str());
  return info.Valid ? info.Version.AsString().str() : std::string(ProductVersionText);
}

TFileVersion ProgramVersion() { return ProgramVersion(ProgramPath()); }
std::string ProgramVersionText() { return ProgramVersionText(ProgramPath()); }
