#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "components/Brackenkit.h"
#include "foundation/FileVersion.h"
#include "support/TestSupport.h"

namespace {
std::string LibraryPath() {
  const char* dir = std::getenv("LW_RUNTIME_DIR");
  return std::string(dir ? dir : ".") + "/libbrackenkit.so";
}
}  // namespace

TEST(Package, RegistersItsComponentsOnTheAmberlodePage) {
  Brackenkit::RegisterAll();
  Brackenkit::RegisterAll();  // registering twice lists each class once
  const std::vector<std::string> expected = {"TRegistryFormSaver", "TFloatEdit", "TIntegerEdit",
                                             "TXPThemeSpeedButton", "TConvertEdit", "TAngleEdit",
                                             "TBrowseFolderDlg", "TDragFromShell", "TBrushButtons", "TXPMainMenu"};
  EXPECT_EQ(Brackenkit::PaletteComponents("Amberlode"), expected);
  EXPECT_TRUE(Brackenkit::PaletteComponents("Other").empty());
}

TEST(Package, UnitEntriesOnlyCountTheirUsers) {
  Formsaver1::Initialize();
  Numberedit::Initialize();
  for (const std::string& unit : Brackenkit::UnitNames())
    EXPECT_EQ(Brackenkit::UnitUsers(unit), unit == "Formsaver1" || unit == "Numberedit" ? 1 : 0) << unit;
  Numberedit::Finalize();
  Formsaver1::Finalize();
  Dragfromshell::initialization();
  EXPECT_EQ(Brackenkit::UnitUsers("Dragfromshell"), 1);
  Dragfromshell::Finalization();
  EXPECT_EQ(Brackenkit::UnitUsers("Dragfromshell"), 0);
  EXPECT_EQ(Brackenkit::UnitUsers("Formsaver1"), 0);
  EXPECT_EQ(Brackenkit::UnitUsers("NoSuchUnit"), -1);
  EXPECT_EQ(Brackenkit::UnitNames().size(), 14u);
}

TEST(Package, LibraryExportsItsClassesAndCarriesItsVersion) {
  const std::string lib = LibraryPath();
  TTempDir dir;
  ASSERT_EQ(RunCommand("nm -DC --defined-only '" + lib + "' > '" + dir.File("symbols") + "'"), 0);
  const std::vector<unsigned char> bytes = ReadFileBytes(dir.File("symbols"));
  const std::string symbols(bytes.begin(), bytes.end());
  // Constructors and type information of the component classes are exported by name.
  for (const char* symbol : {"TRegistryFormSaver::TRegistryFormSaver(QObject*)", "typeinfo for TRegistryFormSaver",
                             "TRegistryFormSaver::OpenRegistry()", "TRegistryFormSaver::CloseRegistry()",
                             "TRegistryFormSaver::SetRegistryKey(", "TFloatEdit::TFloatEdit(QWidget*)",
                             "TIntegerEdit::GetIntValue() const", "TIntegerEdit::SetIntMin(int)",
                             "TNumberEdit::TNumberEdit(QWidget*)", "TConvertEdit::ShowFirstUnit()",
                             "TConvertEdit::ShowingFirstUnit() const", "typeinfo for TFormDropDown",
                             "typeinfo for TXPThemeSpeedButton", "Formsaver1::Initialize()",
                             "TAngleEdit::TAngleEdit(QWidget*)", "TAngleEdit::SetRadians(float)",
                             "Angleedit::Finalize()",
                             "TBrowseFolderDlg::Execute()", "typeinfo for TDragFromShell",
                             "Dragfromshell::initialization()", "Dragfromshell::Finalization()",
                             "TBrushButtons::TBrushButtons(QWidget*)", "typeinfo for TBrushButtons",
                             "TXPMainMenu::SetActive(bool)", "typeinfo for TXPMainMenu"}) {
    EXPECT_NE(symbols.find(symbol), std::string::npos) << symbol;
  }
  TFileVersionInfo info(lib.c_str());
  ASSERT_TRUE(info.Valid);
  EXPECT_STREQ(info.Version.AsString().c_str(), "1.2.0.0");
  EXPECT_STREQ(Brackenkit::ProductVersionText(), "1.0.0.0");
}
