#include "components/Brackenkit.h"

#include <algorithm>
#include <map>


namespace {

// The version block that the module file carries, read back by TFileVersionInfo.
[[gnu::used]] const char kVersionResource[] = "LWVERSIONINFO:FileVersion=1.2.0.0";
[[gnu::used]] const char kProductVersionResource[] = "LWVERSIONINFO:ProductVersion=1.0.0.0";
[[gnu::used]] const char kDescription[] = "brackenkit";

const char* const kUnits[] = {"Brackenkit",   "Angleedit",    "Formsaver1",      "Numberedit", "Valuepanel",
                              "Dropdownfrm",  "Formdropdown", "Themes",          "Themecontrols",
                              "Convertedit",  "Browsefolderdlg", "Dragfromshell", "Brushbuttons", "Xpmainmenu"};

// Start counts down and stop counts up: the users of a unit are the negated count.
std::map<std::string, int>& Counters() {
  static std::map<std::string, int> counters;
  return counters;
}

std::vector<std::pair<std::string, std::vector<std::string>>>& Palette() {
  static std::vector<std::pair<std::string, std::vector<std::string>>> palette;
  return palette;
}

// When the library leaves the process the theme helper's holder (Themes.cpp) frees it; nothing else
// happens on loading or unloading. (Releasing it from another unit's static object would run after
// the holder is gone.)

}  // namespace

#define BRACKENKIT_UNIT_ENTRIES(Unit)                                                               \
  void Unit::Initialize() { --Counters()[#Unit]; }                                                 \
  void Unit::Finalize() { ++Counters()[#Unit]; }

BRACKENKIT_UNIT_ENTRIES(Brackenkit)
BRACKENKIT_UNIT_ENTRIES(Formsaver1)
BRACKENKIT_UNIT_ENTRIES(Numberedit)
BRACKENKIT_UNIT_ENTRIES(Valuepanel)
BRACKENKIT_UNIT_ENTRIES(Dropdownfrm)
BRACKENKIT_UNIT_ENTRIES(Formdropdown)
BRACKENKIT_UNIT_ENTRIES(Themes)
BRACKENKIT_UNIT_ENTRIES(Themecontrols)
BRACKENKIT_UNIT_ENTRIES(Convertedit)
BRACKENKIT_UNIT_ENTRIES(Angleedit)
BRACKENKIT_UNIT_ENTRIES(Browsefolderdlg)
BRACKENKIT_UNIT_ENTRIES(Brushbuttons)
BRACKENKIT_UNIT_ENTRIES(Xpmainmenu)

// The shell-drop unit's entries carry the names that unit has always had.
void Dragfromshell::initialization() { --Counters()["Dragfromshell"]; }
void Dragfromshell::Finalization() { ++Counters()["Dragfromshell"]; }

#undef BRACKENKIT_UNIT_ENTRIES

namespace {
constexpr const char* kPage = "Amberlode";
}

void Brackenkit::Register() {}
void Formsaver1::Register() { Brackenkit::RegisterComponents(kPage, {"TRegistryFormSaver"}); }
void Numberedit::Register() { Brackenkit::RegisterComponents(kPage, {"TFloatEdit", "TIntegerEdit"}); }
void Valuepanel::Register() {}
void Dropdownfrm::Register() {}
void Formdropdown::Register() {}
void Themes::Register() {}
void Themecontrols::Register() { Brackenkit::RegisterComponents(kPage, {"TXPThemeSpeedButton"}); }
void Convertedit::Register() { Brackenkit::RegisterComponents(kPage, {"TConvertEdit"}); }
void Angleedit::Register() { Brackenkit::RegisterComponents(kPage, {"TAngleEdit"}); }
void Browsefolderdlg::Register() { Brackenkit::RegisterComponents(kPage, {"TBrowseFolderDlg"}); }
void Dragfromshell::Register() { Brackenkit::RegisterComponents(kPage, {"TDragFromShell"}); }
void Brushbuttons::Register() { Brackenkit::RegisterComponents(kPage, {"TBrushButtons"}); }
void Xpmainmenu::Register() { Brackenkit::RegisterComponents(kPage, {"TXPMainMenu"}); }

int Brackenkit::UnitUsers(const std::string& unit) {
  if (std::find(std::begin(kUnits), std::end(kUnits), unit) == std::end(kUnits)) return -1;
  auto it = Counters().find(unit);
  return it == Counters().end() ? 0 : -it->second;
}

std::vector<std::string> Brackenkit::UnitNames() { return std::vector<std::string>(std::begin(kUnits), std::end(kUnits)); }

void Brackenkit::RegisterComponents(const std::string& page, const std::vector<std::string>& classNames) {
  auto& palette = Palette();
  auto it = std::find_if(palette.begin(), palette.end(), [&](const auto& p) { return p.first == page; });
  if (it == palette.end()) it = palette.insert(palette.end(), {page, {}});
  for (const std::string& name : classNames)
    if (std::find(it->second.begin(), it->second.end(), name) == it->second.end()) it->second.push_back(name);
}

std::vector<std::string> Brackenkit::PaletteComponents(const std::string& page) {
  for (const auto& p : Palette())
    if (p.first == page) return p.second;
  return {};
}

void Brackenkit::RegisterAll() {
  Brackenkit::Register();
  Formsaver1::Register();
  Numberedit::Register();
  Valuepanel::Register();
  Dropdownfrm::Register();
  Formdropdown::Register();
  Themes::Register();
  Themecontrols::Register();
  Convertedit::Register();
  Angleedit::Register();
  Browsefolderdlg::Register();
  Dragfromshell::Register();
  Brushbuttons::Register();
  Xpmainmenu::Register();
}

const char* Brackenkit::FileVersionText() { return kVersionResource + sizeof("LWVERSIONINFO:FileVersion=") - 1; }
const char* Brackenkit::ProductVersionText() {
  return kProductVersionResource + sizeof("LWVERSIONINFO:ProductVersion=") - 1;
}
