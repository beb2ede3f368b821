#pragma once
// The component package as a whole: the start and stop entries of its units, the component
// palette its units register with, and the package's version.
//
// A module that uses a unit calls the unit's Initialize during its own start-up and Finalize
// during its own shut-down; the pair only counts the modules using the unit. Register adds the
// unit's components to the palette page "Amberlode".
#include <string>
#include <vector>

#define BRACKENKIT_UNIT(Unit)                                                                      \
  namespace Unit {                                                                                 \
  void Initialize();                                                                               \
  void Finalize();                                                                                 \
  void Register();                                                                                 \
  }

BRACKENKIT_UNIT(Brackenkit)
BRACKENKIT_UNIT(Formsaver1)
BRACKENKIT_UNIT(Numberedit)
BRACKENKIT_UNIT(Valuepanel)
BRACKENKIT_UNIT(Dropdownfrm)
BRACKENKIT_UNIT(Formdropdown)
BRACKENKIT_UNIT(Themes)
BRACKENKIT_UNIT(Themecontrols)
BRACKENKIT_UNIT(Convertedit)
BRACKENKIT_UNIT(Angleedit)
BRACKENKIT_UNIT(Browsefolderdlg)
BRACKENKIT_UNIT(Brushbuttons)
BRACKENKIT_UNIT(Xpmainmenu)

#undef BRACKENKIT_UNIT

// The shell-drop unit's start and stop entries keep the names importers bind.
namespace Dragfromshell {
void initialization();
void Finalization();
void Register();
}  // namespace Dragfromshell

namespace Brackenkit {
// The number of modules that started the unit and have not stopped it; -1 for an unknown unit.
int UnitUsers(const std::string& unit);
// The units of the package, in the order of the package's table.
std::vector<std::string> UnitNames();
// Adds components to a palette page; each unit's Register calls it.
void RegisterComponents(const std::string& page, const std::vector<std::string>& classNames);
// The components registered on a page, in registration order.
std::vector<std::string> PaletteComponents(const std::string& page);
// Calls Register of every unit.
void RegisterAll();
// The package's file and product versions ("1.2.0.0", "1.0.0.0").
const char* FileVersionText();
const char* ProductVersionText();
}  // namespace Brackenkit
