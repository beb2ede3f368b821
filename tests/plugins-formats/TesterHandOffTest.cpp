// corekit's hand-off to the tester program through the loaded module. The tester is a stand-in
// shell script the test writes, which records the folder it was started in, its arguments and
// the files it found. The settings, heightmap and texture files are checked byte for byte; the
// path dialog, the Shift key, a tester window already on the display and files that cannot be
// written are each answered by script.
//
// Every hand-off that gets past the running-tester check lives in one test: a test that puts a
// tester window on the shared display would otherwise stop another's hand-off.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWindow>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "tests/plugins/FakeHost.h"
#include "FormatTestSupport.h"
#include "platform/Dialogs.h"
#include "tests/plugins/FormScript.h"

// Feeds a key event to the application as the window system would; Qt's own test library
// presses keys through it.
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* window, QEvent::Type t, int k, Qt::KeyboardModifiers mods,
                                    const QString& text = QString(), bool autorep = false, ushort count = 1);

using namespace lwfmt;
namespace fs = std::filesystem;

namespace {

constexpr int32_t kViewInTester = 7;

std::string Slurp(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadFile(path);
  return std::string(bytes.begin(), bytes.end());
}

// Waits up to ten seconds for the stand-in tester to say it started.
bool WaitForFile(const std::string& path) {
  for (int i = 0; i < 200; ++i) {
    if (fs::exists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// Shift held for the application while the object lives.
class THeldShift {
public:
  THeldShift() { qt_handleKeyEvent(&FWindow, QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier); }
  ~THeldShift() { qt_handleKeyEvent(&FWindow, QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier); }

private:
  QWindow FWindow;
};

// A top-level window of the tester's class and title on the display, while the object lives.
class TTesterWindow {
public:
  TTesterWindow() {
    if (xcb_connection_has_error(FC)) return;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(FC)).data;
    FWindow = xcb_generate_id(FC);
    xcb_create_window(FC, XCB_COPY_FROM_PARENT, FWindow, screen->root, 0, 0, 40, 30, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    const char title[] = "Korvalen3d Tester";
    const char wmClass[] = "korvalen3dtester\0OpenGL";  // instance and class, each ending in a zero
    xcb_change_property(FC, XCB_PROP_MODE_REPLACE, FWindow, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        std::strlen(title), title);
    xcb_change_property(FC, XCB_PROP_MODE_REPLACE, FWindow, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        sizeof wmClass, wmClass);
    xcb_map_window(FC, FWindow);
    std::free(xcb_get_input_focus_reply(FC, xcb_get_input_focus(FC), nullptr));  // the server has it all
  }
  ~TTesterWindow() {
    if (FWindow) xcb_destroy_window(FC, FWindow);
    std::free(xcb_get_input_focus_reply(FC, xcb_get_input_focus(FC), nullptr));
    xcb_disconnect(FC);
  }
  bool Shown() const { return FWindow != 0; }

private:
  xcb_connection_t* FC = xcb_connect(nullptr, nullptr);
  xcb_window_t FWindow = 0;
};

struct TTesterHandOff : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(Core.Loaded()) << Core.Error();
    Host.RegistryKey = TestSettingsKey();
    Host.TerrainWidth = 4000.7f;
    Host.HeightScale = 0.04f;
    for (int32_t y = 0; y < Host.Height; ++y)
      for (int32_t x = 0; x < Host.Width; ++x) Host.At(x, y) = static_cast<int16_t>((x * 251 + y * 37) * 3 - 30000);
    // 3 x 2 texture, red green blue alpha: pixel i holds 4i + 1 to 4i + 4.
    Host.TexWidth = 3;
    Host.TexHeight = 2;
    for (int i = 0; i < 24; ++i) Host.Texture.push_back(uint8_t(i + 1));
    // The stand-in tester: where it ran, how many arguments it had, what it found there.
    Tester = Dir.File("Korvalen3dTester.exe");
    WriteFile(Tester, ToBytes("#!/bin/sh\n{ pwd; echo \"$#\"; ls; } > started.tmp && mv started.tmp started.txt\n"));
    fs::permissions(Tester, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  }
  static std::vector<uint8_t> ToBytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }
  void Run() { Core.RunPlugin(&Host.Table, kViewInTester); }
  std::string Stored() const { return StoredString(Host.RegistryKey + "Plugins\\Tester\\Forms\\TesterForm", "TesterPath"); }
  void RemoveHandedFiles() {
    for (const char* name : {"Korvalen3dTester.ini", "korvalen3d.raw", "korvalen3d.bmp", "started.txt"})
      fs::remove(Dir.File(name));
  }
  bool NothingHandedOver() {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // a tester started by mistake would show by now
    for (const char* name : {"Korvalen3dTester.ini", "korvalen3d.raw", "korvalen3d.bmp", "started.txt"})
      if (fs::exists(Dir.File(name))) return false;
    return true;
  }

  TModule Core{"corekit"};
  TFakeHost Host{256, 256};
  TScopedScriptedDialogs Dialogs;
  TTempDir Dir{"tester"};
  std::string Tester;
};

TEST_F(TTesterHandOff, OnlySquareMapsAreHandedOver) {
  TFakeHost tall(256, 512);
  tall.RegistryKey = TestSettingsKey();
  Core.RunPlugin(&tall.Table, kViewInTester);
  ASSERT_EQ(Dialogs.Messages.size(), 1u);
  EXPECT_EQ(Dialogs.Messages[0].Text, "Tester can only display square height maps at present.");
  EXPECT_EQ(Dialogs.Messages[0].Buttons, unsigned(mbOK));
  EXPECT_TRUE(Dialogs.ModalWindows.empty());
  EXPECT_EQ(tall.TextureCalls, 0);
  EXPECT_TRUE(NothingHandedOver());
  EXPECT_TRUE(tall.AllHandedOutFreed());
}

TEST_F(TTesterHandOff, HandsTheTerrainToTheTesterInItsFolder) {
  // No stored path: the dialog asks. Ok waits for an existing file; "..." offers the tester's name.
  Dialogs.FileAnswers = {std::nullopt, Tester};
  Dialogs.ModalAnswers.push_back([&](QObject& w) {
    auto* path = Child<QLineEdit>(w, "TesterPath");
    auto* ok = Child<QPushButton>(w, "OkBtn");
    EXPECT_TRUE(path->text().isEmpty());
    EXPECT_FALSE(ok->isEnabled());
    Press(w, "Button1");  // cancelled
    EXPECT_TRUE(path->text().isEmpty());
    for (const std::string& bad : {Dir.File("missing.exe"), Dir.Path}) {
      path->setText(QString::fromStdString(bad));
      EXPECT_FALSE(ok->isEnabled()) << bad;
    }
    // The link to the maker's site is underlined while the mouse is over it.
    auto* link = Child<QLabel>(w, "HyperLink");
    QEvent enter(QEvent::Enter), leave(QEvent::Leave);
    QCoreApplication::sendEvent(link, &enter);
    EXPECT_TRUE(link->font().underline());
    QCoreApplication::sendEvent(link, &leave);
    EXPECT_FALSE(link->font().underline());
    Press(w, "Button1");
    EXPECT_EQ(path->text().toStdString(), Tester);
    EXPECT_TRUE(ok->isEnabled());
    return Press(w, "OkBtn");
  });
  Run();
  ASSERT_EQ(Dialogs.FileRequests.size(), 2u);
  for (const TFileRequest& r : Dialogs.FileRequests) {
    EXPECT_EQ(r.Caption, "Select Tester Location");
    EXPECT_EQ(r.Filter, "Korvalen3d Tester|Korvalen3dTester.exe|All Files(*.*)|*.*");
    EXPECT_EQ(r.DefaultExtension, ".exe");
  }
  EXPECT_EQ(Dialogs.FileRequests[0].FileName, "Korvalen3dTester.exe");
  EXPECT_EQ(Dialogs.FileRequests[1].FileName, Dir.Path);
  EXPECT_EQ(Stored(), Tester);

  // The tester ran in its folder, without arguments, and found its three files there.
  ASSERT_TRUE(WaitForFile(Dir.File("started.txt")));
  EXPECT_EQ(Slurp(Dir.File("started.txt")), Dir.Path + "\n0\n" +
                                                "Korvalen3dTester.exe\nKorvalen3dTester.ini\nkorvalen3d.bmp\n"
                                                "korvalen3d.raw\nstarted.tmp\n");
  EXPECT_EQ(Slurp(Dir.File("Korvalen3dTester.ini")),
            "[Settings]\r\ntextureName=korvalen3d.bmp\r\nheightMapName=korvalen3d.raw\r\nheightMapSize=256\r\n"
            "tileSize=4000\r\nheightScale=0.0399999991059303\r\nsampleStep=4\r\n");
  TPack raw;
  raw.Raw(Host.Heights.data(), Host.Heights.size() * 2);  // rows from 0, little-endian
  EXPECT_EQ(ReadFile(Dir.File("korvalen3d.raw")), raw.Bytes);
  const std::vector<uint8_t> bmp = ReadFile(Dir.File("korvalen3d.bmp"));
  ASSERT_EQ(bmp.size(), 54u + 2 * 12);
  EXPECT_EQ(Le<int32_t>(bmp, 18), 3);
  EXPECT_EQ(Le<int32_t>(bmp, 22), 2);
  EXPECT_EQ(Le<uint16_t>(bmp, 28), 24);
  // Stored bottom-up, blue green red: texture row 1 first, then row 0.
  EXPECT_EQ(std::vector<uint8_t>(bmp.begin() + 54, bmp.end()),
            (std::vector<uint8_t>{15, 14, 13, 19, 18, 17, 23, 22, 21, 0, 0, 0, 3, 2, 1, 7, 6, 5, 11, 10, 9, 0, 0, 0}));
  EXPECT_TRUE(Dialogs.Messages.empty());
  EXPECT_TRUE(Host.AllHandedOutFreed()) << "the settings key and the texture's pixel copy";
  EXPECT_EQ(Host.ForeignFrees, 0);

  // A valid stored path and no Shift: no dialog. Other keys and sections of the settings file stay.
  RemoveHandedFiles();
  WriteFile(Dir.File("Korvalen3dTester.ini"),
            ToBytes("[Window]\r\nWidth=800\r\n[settings]\r\nSampleStep=2\r\n; note\r\ncustom=yes\r\n\r\n[Keys]\r\nfly=F\r\n"));
  Run();
  EXPECT_EQ(Dialogs.ModalWindows.size(), 1u);
  ASSERT_TRUE(WaitForFile(Dir.File("started.txt")));
  EXPECT_EQ(Slurp(Dir.File("Korvalen3dTester.ini")),
            "[Window]\r\nWidth=800\r\n[settings]\r\nsampleStep=4\r\n; note\r\ncustom=yes\r\n"
            "textureName=korvalen3d.bmp\r\nheightMapName=korvalen3d.raw\r\nheightMapSize=256\r\ntileSize=4000\r\n"
            "heightScale=0.0399999991059303\r\n\r\n[Keys]\r\nfly=F\r\n");

  // Shift brings the dialog back, with the stored path; Cancel hands nothing over.
  RemoveHandedFiles();
  {
    THeldShift shift;
    Dialogs.ModalAnswers.push_back([&](QObject& w) {
      EXPECT_EQ(Child<QLineEdit>(w, "TesterPath")->text().toStdString(), Tester);
      EXPECT_TRUE(Child<QPushButton>(w, "OkBtn")->isEnabled());
      return Press(w, "CancelBtn");
    });
    Run();
  }
  EXPECT_EQ(Dialogs.ModalWindows.size(), 2u);
  EXPECT_TRUE(NothingHandedOver());

  // A tester window already on the display: said so, nothing written.
  {
    TTesterWindow window;
    if (std::getenv("DISPLAY")) {
      EXPECT_TRUE(window.Shown());
    }
    if (window.Shown()) {
      Run();
      ASSERT_EQ(Dialogs.Messages.size(), 1u);
      EXPECT_EQ(Dialogs.Messages[0].Text,
                "Tester is already running.  Please close this instance before running this command again.");
      EXPECT_TRUE(NothingHandedOver());
      Dialogs.Messages.clear();
    }
  }

  // A file that cannot be written is named, and the tester is not started on what an earlier
  // hand-off left behind.
  fs::create_directory(Dir.File("korvalen3d.raw"));
  Run();
  ASSERT_EQ(Dialogs.Messages.size(), 1u);
  EXPECT_NE(Dialogs.Messages[0].Text.find(Dir.File("korvalen3d.raw")), std::string::npos) << Dialogs.Messages[0].Text;
  EXPECT_EQ(Dialogs.Messages[0].Type, TMsgDlgType::Error);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(fs::exists(Dir.File("started.txt")));
  fs::remove(Dir.File("korvalen3d.raw"));

  // A project without a texture hands over the settings and the heightmap only.
  RemoveHandedFiles();
  Host.Texture.clear();
  Dialogs.Messages.clear();
  Run();
  ASSERT_TRUE(WaitForFile(Dir.File("started.txt")));
  EXPECT_TRUE(fs::exists(Dir.File("korvalen3d.raw")));
  EXPECT_FALSE(fs::exists(Dir.File("korvalen3d.bmp")));
  EXPECT_TRUE(Dialogs.Messages.empty());

  // A tester that cannot be started shows nothing.
  RemoveHandedFiles();
  fs::permissions(Tester, fs::perms::owner_read | fs::perms::owner_write);
  Run();
  EXPECT_TRUE(Dialogs.Messages.empty());
  EXPECT_TRUE(fs::exists(Dir.File("korvalen3d.raw")));
  EXPECT_TRUE(Host.AllHandedOutFreed());
  EXPECT_EQ(Host.ForeignFrees, 0);
}

}  // namespace
