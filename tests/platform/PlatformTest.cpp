#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QTimer>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "foundation/Paths.h"
#include "platform/Dialogs.h"
#include "platform/DynamicLibrary.h"
#include "platform/Settings.h"
#include "platform/WidgetDialogs.h"
#include "support/TestSupport.h"

TEST(Settings, TheTestsStoreLivesInATemporaryFolder) {
  const char* env = std::getenv("LANDWEAVER_SETTINGS");
  ASSERT_NE(env, nullptr);
  EXPECT_EQ(TRegistry::SettingsFilePath(), env);
  EXPECT_NE(std::string(env).find("lwtest-"), std::string::npos);
}

TEST(Settings, TypedValuesRoundTripAndWrongTypesFail) {
  const std::string key = "Software\\Amberlode Works\\Korvalen3d\\Forms\\TestForm";
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(key, true));
    reg.WriteInteger("Width", 640);
    reg.WriteString("Name", "Caf\xC3\xA9 = [x]; y");
    reg.WriteFloat("Scale", 0.25);
    const unsigned char blob[5] = {0, 1, 2, 254, 255};
    reg.WriteBinary("Blob", blob, 5);
    reg.WriteBool("Flag", true);
    reg.CloseKey();
  }
  TRegistry reg;
  EXPECT_TRUE(reg.KeyExists(key));
  ASSERT_TRUE(reg.OpenKey(key, false));
  int32_t width = 0;
  EXPECT_TRUE(reg.ReadInteger("Width", width));
  EXPECT_EQ(width, 640);
  std::string name;
  EXPECT_TRUE(reg.ReadString("Name", name));
  EXPECT_EQ(name, "Caf\xC3\xA9 = [x]; y");
  double scale = 0;
  EXPECT_TRUE(reg.ReadFloat("Scale", scale));
  EXPECT_EQ(scale, 0.25);
  unsigned char blob[8] = {};
  int32_t size = sizeof blob;
  EXPECT_TRUE(reg.ReadBinary("Blob", blob, size));
  EXPECT_EQ(size, 5);
  EXPECT_EQ(blob[3], 254);
  bool flag = false;
  EXPECT_TRUE(reg.ReadBool("Flag", flag));
  EXPECT_TRUE(flag);

  // Missing values and values of another type leave the variable as it was.
  int32_t untouched = 77;
  EXPECT_FALSE(reg.ReadInteger("Missing", untouched));
  EXPECT_FALSE(reg.ReadInteger("Name", untouched));
  EXPECT_EQ(untouched, 77);
  double d = 9;
  EXPECT_FALSE(reg.ReadFloat("Blob", d));  // not 8 bytes
  EXPECT_FALSE(reg.ReadFloat("Width", d));
  EXPECT_EQ(d, 9);
  std::string s = "keep";
  EXPECT_FALSE(reg.ReadString("Width", s));
  EXPECT_EQ(s, "keep");
  unsigned char small[2];
  int32_t smallSize = 2;
  EXPECT_FALSE(reg.ReadBinary("Blob", small, smallSize));  // larger than the buffer

  EXPECT_FALSE(reg.OpenKey("Software\\Nothing\\Here", false));

  // A double is a type of its own, kept exactly, and read as nothing else.
  EXPECT_FALSE(reg.ReadInteger("Scale", untouched));
  EXPECT_FALSE(reg.ReadBinary("Scale", blob, size));
  EXPECT_EQ(untouched, 77);
}

TEST(Settings, DoublesKeepEveryBitAndTwoStoresShareTheFile) {
  const std::string key = "Software\\Amberlode Works\\Korvalen3d";
  TRegistry writer, reader;
  ASSERT_TRUE(writer.OpenKey(key, true));
  ASSERT_TRUE(reader.OpenKey(key, true));
  for (double v : {0.1, -1e300, 5e-324, 1.0 / 3.0, 0.0}) {
    writer.WriteFloat("Value", v);
    double back = 7;
    ASSERT_TRUE(reader.ReadFloat("Value", back)) << v;
    EXPECT_EQ(back, v);
  }
  writer.CloseKey();
  reader.CloseKey();
  std::ifstream ini(TRegistry::SettingsFilePath());
  std::string text((std::istreambuf_iterator<char>(ini)), {});
  EXPECT_NE(text.find("Value=dbl:0"), std::string::npos) << text;
}

TEST(Settings, TheFileLivesUnderTheUsersConfigFolderByDefault) {
  TScopedEnv noSettingsFile("LANDWEAVER_SETTINGS", nullptr);
  {
    TScopedEnv xdg("XDG_CONFIG_HOME", "/cfg");
    EXPECT_EQ(TRegistry::SettingsFilePath(), "/cfg/Amberlode Works/Korvalen3d.ini");
  }
  TScopedEnv noXdg("XDG_CONFIG_HOME", nullptr);
  TScopedEnv home("HOME", "/home/u");
  EXPECT_EQ(TRegistry::SettingsFilePath(), "/home/u/.config/Amberlode Works/Korvalen3d.ini");
}

TEST(Settings, EnvironmentPointsTheStoreAtAFile) {
  TTempDir dir;
  std::string file = dir.File("other.ini");
  {
    TScopedEnv settings("LANDWEAVER_SETTINGS", file.c_str());
    TRegistry reg;
    reg.OpenKey("Software\\Amberlode Works\\Korvalen3d", true);
    reg.WriteInteger("UndoLevels", 9);
    reg.CloseKey();
  }
  EXPECT_TRUE(std::filesystem::exists(file));
  TRegistry reg;
  int32_t levels = 5;
  reg.OpenKey("Software\\Amberlode Works\\Korvalen3d", true);
  EXPECT_FALSE(reg.ReadInteger("UndoLevels", levels));
  EXPECT_EQ(levels, 5);
}

TEST(Dialogs, ScriptedAnswererRepliesAndRecords) {
  TScopedScriptedDialogs script;
  script.MessageAnswers.push_back(TModalResult::No);
  EXPECT_EQ(MessageDlg("Save changes?", TMsgDlgType::Warning, mbYes | mbNo | mbCancel), TModalResult::No);
  // With no queued answer the box takes its default button.
  EXPECT_EQ(MessageDlg("Done", TMsgDlgType::Information, mbOK), TModalResult::OK);
  ShowError("Failed to read the specified file.");
  ASSERT_EQ(script.Messages.size(), 3u);
  EXPECT_EQ(script.Messages[0].Text, "Save changes?");
  EXPECT_EQ(script.Messages[2].Type, TMsgDlgType::Error);

  script.FileAnswers.push_back(std::string("/tmp/a.kpj"));
  EXPECT_EQ(Dialogs().AskOpenFile(TFileRequest{"Open", "Projects (*.kpj)|*.kpj"}).value(), "/tmp/a.kpj");
  EXPECT_FALSE(Dialogs().AskSaveFile(TFileRequest{}).has_value());
  EXPECT_FALSE(Dialogs().AskFolder("Choose", "/").has_value());

  // Colour questions: a queued colour, then a cancelled dialog; each records where it started.
  script.ColourAnswers.push_back(0x0000FFu);
  EXPECT_EQ(Dialogs().AskColour(0x123456u).value(), 0x0000FFu);
  EXPECT_FALSE(Dialogs().AskColour(0xFFu).has_value());
  EXPECT_EQ(script.ColourStarts, (std::vector<unsigned>{0x123456u, 0xFFu}));
}

// The problems of the data files come in one warning titled "Data Files", and none at all when
// there is nothing to say.
TEST(Dialogs, DataFileProblemsAreShownInOneMessage) {
  TScopedScriptedDialogs dialogs;
  ReportDataFileProblems({"", "first", "", "second"});
  ReportDataFileProblems({"", ""});
  ReportDataFileProblems({});
  ASSERT_EQ(dialogs.Messages.size(), 1u);
  EXPECT_EQ(dialogs.Messages[0].Text, "first\n\nsecond");
  EXPECT_EQ(dialogs.Messages[0].Caption, "Data Files");
  EXPECT_EQ(dialogs.Messages[0].Type, TMsgDlgType::Warning);
}

// A modal window goes through the service: the scripted answerer fills it in and presses a button
// at once; the widget service really runs it.
TEST(Dialogs, ModalWindowsAreAnsweredByTheScriptOrRunForReal) {
  QDialog dialog;
  auto* edit = new QLineEdit(&dialog);
  edit->setObjectName("NameEdit");
  {
    TScopedScriptedDialogs script;
    script.ModalAnswers.push_back([](QObject& window) {
      window.findChild<QLineEdit*>("NameEdit")->setText("Lake");
      return TModalResult::OK;
    });
    EXPECT_EQ(ExecModal(dialog), TModalResult::OK);
    EXPECT_EQ(edit->text(), "Lake");
    // Nothing queued: the window counts as closed at once.
    EXPECT_EQ(ExecModal(dialog), TModalResult::Cancel);
    EXPECT_EQ(script.ModalWindows, (std::vector<std::string>{"QDialog", "QDialog"}));
  }
  TWidgetDialogs widgets;
  SetDialogService(&widgets);
  QTimer::singleShot(0, &dialog, [&dialog] { dialog.accept(); });
  EXPECT_EQ(ExecModal(dialog), TModalResult::OK);
  QTimer::singleShot(0, &dialog, [&dialog] { dialog.done(static_cast<int>(TModalResult::No)); });
  EXPECT_EQ(ExecModal(dialog), TModalResult::No);
  SetDialogService(nullptr);
  // With no window system to ask, nothing blocks either.
  EXPECT_EQ(ExecModal(dialog), TModalResult::Cancel);
}

TEST(Dialogs, FilterConversion) {
  EXPECT_EQ(FilterToQt("Project files (*.kpj)|*.kpj|All files (*.*)|*.*"), "Project files (*.kpj);;All files (*.*)");
  EXPECT_EQ(FilterToQt("Images|*.bmp;*.tga"), "Images (*.bmp *.tga)");
}

TEST(DynamicLibrary, LoadsFindsAndReportsFailure) {
  TDynamicLibrary zlib("libz.so.1");
  // A bare name means the program's folder, so the system library is not found that way.
  EXPECT_FALSE(zlib.IsLoaded());
  EXPECT_FALSE(zlib.Error().empty());

  std::string systemZlib;
  for (const char* p : {"/lib/x86_64-linux-gnu/libz.so.1", "/usr/lib/x86_64-linux-gnu/libz.so.1"})
    if (std::filesystem::exists(p)) systemZlib = p;
  if (systemZlib.empty()) GTEST_SKIP() << "no libz.so.1 found";
  TDynamicLibrary lib(systemZlib);
  ASSERT_TRUE(lib.IsLoaded()) << lib.Error();
  EXPECT_NE(lib.Symbol("zlibVersion"), nullptr);
  EXPECT_EQ(lib.Symbol("NoSuchSymbol"), nullptr);
  using TVersionFn = const char* (*)();
  EXPECT_NE(lib.Function<TVersionFn>("zlibVersion")(), nullptr);

  TDynamicLibrary moved(std::move(lib));
  EXPECT_TRUE(moved.IsLoaded());
  EXPECT_FALSE(lib.IsLoaded());
}

namespace {
// Whether the module at the path is still in memory (RTLD_NOLOAD never loads it).
bool StillLoaded(const std::string& path) {
  void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (h) dlclose(h);
  return h != nullptr;
}

// Runs the test from another current folder, so that nothing can be found through it.
class TInOtherFolder {
public:
  TInOtherFolder() : FSaved(std::filesystem::current_path()) { std::filesystem::current_path(FDir.Path()); }
  ~TInOtherFolder() { std::filesystem::current_path(FSaved); }

private:
  TTempDir FDir;
  std::filesystem::path FSaved;
};
}  // namespace

// Relative module names resolve against the program's folder as stored ("Plugins\\corekit.kpi"),
// whatever the current folder and the case of the stored name; the module goes with its object.
TEST(DynamicLibrary, RelativeNamesMeanTheProgramFolderAndTheModuleGoesWithItsObject) {
  const std::string file = JoinPath(ProgramFolder(), "Plugins/LwTestModule.kpi");
  ASSERT_TRUE(std::filesystem::exists(file)) << file;
  TInOtherFolder elsewhere;
  using TIntFn = int (*)();
  {
    TDynamicLibrary lib("Plugins\\lwtestmodule.KPI");
    ASSERT_TRUE(lib.IsLoaded()) << lib.Error();
    EXPECT_EQ(lib.Function<TIntFn>("LwTestModuleAnswer")(), 42);
    EXPECT_TRUE(StillLoaded(file));

    // Moving hands the module on; assigning over a loaded object closes what it held.
    TDynamicLibrary other;
    other = std::move(lib);
    EXPECT_FALSE(lib.IsLoaded());
    ASSERT_TRUE(other.IsLoaded());
    other = TDynamicLibrary();
    EXPECT_FALSE(StillLoaded(file));
  }
  {
    TDynamicLibrary again("Plugins/LwTestModule.kpi");
    ASSERT_TRUE(again.IsLoaded());
    // A fresh load runs the module's start-up again: the earlier one was really unloaded.
    EXPECT_EQ(again.Function<TIntFn>("LwTestModuleLoads")(), 1);
    again.Unload();
    EXPECT_FALSE(again.IsLoaded());
    EXPECT_EQ(again.Symbol("LwTestModuleAnswer"), nullptr);
  }
  EXPECT_FALSE(StillLoaded(file));

  TDynamicLibrary missing("Plugins\\nothing.kpi");
  EXPECT_FALSE(missing.IsLoaded());
  EXPECT_FALSE(missing.Error().empty());
  TDynamicLibrary empty("");
  EXPECT_FALSE(empty.IsLoaded());
}
