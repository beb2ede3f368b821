#pragma once
// The settings store: a registry-like tree of keys with typed values (integers, doubles, strings,
// binary blocks), kept in one INI file. Keys keep their stored form with backslashes between the parts.
// A read of a missing value or of another type fails and leaves the caller's variable unchanged.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QSettings;

class TRegistry {
public:
  TRegistry();
  ~TRegistry();
  TRegistry(const TRegistry&) = delete;
  TRegistry& operator=(const TRegistry&) = delete;

  // The file behind every store: $LANDWEAVER_SETTINGS, else
  // $XDG_CONFIG_HOME/Amberlode Works/Korvalen3d.ini.
  static std::string SettingsFilePath();

  bool OpenKey(const std::string& key, bool canCreate);
  void CloseKey();
  bool HasOpenKey() const { return FOpen; }
  const std::string& CurrentKey() const { return FKey; }
  bool KeyExists(const std::string& key) const;
  bool DeleteKey(const std::string& key);
  bool ValueExists(const std::string& name) const;
  bool DeleteValue(const std::string& name);
  std::vector<std::string> GetValueNames() const;
  std::vector<std::string> GetKeyNames() const;

  void WriteInteger(const std::string& name, int32_t value);
  void WriteBool(const std::string& name, bool value) { WriteInteger(name, value ? 1 : 0); }
  void WriteString(const std::string& name, const std::string& value);
  void WriteBinary(const std::string& name, const void* data, int32_t size);
  void WriteFloat(const std::string& name, double value);

  bool ReadInteger(const std::string& name, int32_t& value) const;
  bool ReadBool(const std::string& name, bool& value) const;
  bool ReadString(const std::string& name, std::string& value) const;
  // size: the buffer's capacity on entry, the bytes read on success.
  bool ReadBinary(const std::string& name, void* data, int32_t& size) const;
  bool ReadFloat(const std::string& name, double& value) const;

  // Writes pending changes to the file.
  void Flush();

private:
  std::string ValuePath(const std::string& name) const;
  std::unique_ptr<QSettings> FSettings;
  std::string FKey;
  bool FOpen = false;
};

// Turns "A\B\C" into the group path "A/B/C", dropping empty components.
std::string RegistryKeyToGroup(const std::string& key);
