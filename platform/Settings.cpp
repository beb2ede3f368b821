#include "platform/Settings.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QString>

#include <cstdlib>
#include <cstring>

// Values carry their type as a prefix so that a read of the wrong type can fail as the registry's
// would: "int:", "dbl:", "str:", "bin:" (hex).
namespace {
constexpr const char* kInt = "int:";
constexpr const char* kDbl = "dbl:";
constexpr const char* kStr = "str:";
constexpr const char* kBin = "bin:";

QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

bool Tagged(const QString& stored, const char* tag, QString& payload) {
  QString t = QString::fromLatin1(tag);
  if (!stored.startsWith(t)) return false;
  payload = stored.mid(t.size());
  return true;
}
}  // namespace

std::string RegistryKeyToGroup(const std::string& key) {
  std::string group;
  std::string part;
  auto flush = [&] {
    if (!part.empty()) {
      if (!group.empty()) group += '/';
      group += part;
      part.clear();
    }
  };
  for (char c : key) {
    if (c == '\\' || c == '/')
      flush();
    else
      part += c;
  }
  flush();
  return group;
}

std::string TRegistry::SettingsFilePath() {
  if (const char* env = std::getenv("LANDWEAVER_SETTINGS"); env && *env) return env;
  std::string base;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
    base = xdg;
  else if (const char* home = std::getenv("HOME"); home && *home)
    base = std::string(home) + "/.config";
  else
    base = ".";
  return base + "/Amberlode Works/Korvalen3d.ini";
}

TRegistry::TRegistry() {
  QString path = Q(SettingsFilePath());
  QDir().mkpath(QFileInfo(path).absolutePath());
  FSettings = std::make_unique<QSettings>(path, QSettings::IniFormat);
}

TRegistry::~TRegistry() { CloseKey(); }

bool TRegistry::OpenKey(const std::string& key, bool canCreate) {
  CloseKey();
  std::string group = RegistryKeyToGroup(key);
  if (!canCreate && !KeyExists(key)) return false;
  FKey = group;
  FOpen = true;
  return true;
}

void TRegistry::CloseKey() {
  if (FOpen) FSettings->sync();
  FOpen = false;
  FKey.clear();
}

bool TRegistry::KeyExists(const std::string& key) const {
  std::string group = RegistryKeyToGroup(key);
  if (group.empty()) return true;
  const QString prefix = Q(group) + "/";
  for (const QString& k : FSettings->allKeys())
    if (k.startsWith(prefix)) return true;
  return false;
}

bool TRegistry::DeleteKey(const std::string& key) {
  std::string group = RegistryKeyToGroup(key);
  if (group.empty() || !KeyExists(key)) return false;
  FSettings->remove(Q(group));
  return true;
}

std::string TRegistry::ValuePath(const std::string& name) const {
  // "/" inside a value name would open a group: keep it inside the name.
  std::string n = name;
  for (char& c : n)
    if (c == '/' || c == '\\') c = '|';
  return FKey.empty() ? n : FKey + "/" + n;
}

bool TRegistry::ValueExists(const std::string& name) const { return FOpen && FSettings->contains(Q(ValuePath(name))); }

bool TRegistry::DeleteValue(const std::string& name) {
  if (!ValueExists(name)) return false;
  FSettings->remove(Q(ValuePath(name)));
  return true;
}

std::vector<std::string> TRegistry::GetValueNames() const {
  std::vector<std::string> names;
  if (!FOpen) return names;
  FSettings->beginGroup(Q(FKey));
  for (const QString& k : FSettings->childKeys()) names.push_back(k.toStdString());
  FSettings->endGroup();
  return names;
}

std::vector<std::string> TRegistry::GetKeyNames() const {
  std::vector<std::string> names;
  if (!FOpen) return names;
  FSettings->beginGroup(Q(FKey));
  for (const QString& k : FSettings->childGroups()) names.push_back(k.toStdString());
  FSettings->endGroup();
  return names;
}

void TRegistry::WriteInteger(const std::string& name, int32_t value) {
  if (!FOpen) return;
  FSettings->setValue(Q(ValuePath(name)), QString::fromLatin1(kInt) + QString::number(value));
}

void TRegistry::WriteString(const std::string& name, const std::string& value) {
  if (!FOpen) return;
  FSettings->setValue(Q(ValuePath(name)), QString::fromLatin1(kStr) + Q(value));
}

void TRegistry::WriteBinary(const std::string& name, const void* data, int32_t size) {
  if (!FOpen || size < 0) return;
  QByteArray bytes(static_cast<const char*>(data), size);
  FSettings->setValue(Q(ValuePath(name)), QString::fromLatin1(kBin) + QString::fromLatin1(bytes.toHex()));
}

// Shortest text that reads back to the same double, always with "." as the decimal separator.
void TRegistry::WriteFloat(const std::string& name, double value) {
  if (!FOpen) return;
  FSettings->setValue(Q(ValuePath(name)), QString::fromLatin1(kDbl) + QString::number(value, 'g', 17));
}

bool TRegistry::ReadInteger(const std::string& name, int32_t& value) const {
  if (!ValueExists(name)) return false;
  QString payload;
  if (!Tagged(FSettings->value(Q(ValuePath(name))).toString(), kInt, payload)) return false;
  bool ok = false;
  int v = payload.toInt(&ok);
  if (!ok) return false;
  value = v;
  return true;
}

bool TRegistry::ReadBool(const std::string& name, bool& value) const {
  int32_t v = 0;
  if (!ReadInteger(name, v)) return false;
  value = v != 0;
  return true;
}

bool TRegistry::ReadString(const std::string& name, std::string& value) const {
  if (!ValueExists(name)) return false;
  QString payload;
  if (!Tagged(FSettings->value(Q(ValuePath(name))).toString(), kStr, payload)) return false;
  value = payload.toStdString();
  return true;
}

bool TRegistry::ReadBinary(const std::string& name, void* data, int32_t& size) const {
  if (!ValueExists(name)) return false;
  QString payload;
  if (!Tagged(FSettings->value(Q(ValuePath(name))).toString(), kBin, payload)) return false;
  QByteArray bytes = QByteArray::fromHex(payload.toLatin1());
  if (bytes.size() > size) return false;
  if (!bytes.isEmpty()) std::memcpy(data, bytes.constData(), static_cast<size_t>(bytes.size()));
  size = static_cast<int32_t>(bytes.size());
  return true;
}

bool TRegistry::ReadFloat(const std::string& name, double& value) const {
  if (!ValueExists(name)) return false;
  QString payload;
  if (!Tagged(FSettings->value(Q(ValuePath(name))).toString(), kDbl, payload)) return false;
  bool ok = false;
  double v = payload.toDouble(&ok);
  if (!ok) return false;
  value = v;
  return true;
}

void TRegistry::Flush() { FSettings->sync(); }
