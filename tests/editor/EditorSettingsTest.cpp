// The editor's settings in the settings store: what a first start and close write, what stored
// values do at the next start, the recent files and the camera presets.
#include <QCloseEvent>
#include <QMenu>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "EditorFixture.h"
#include "TextInput.h"
#include "engine/Camera.h"
#include "engine/KorTerrain.h"
#include "engine/views/WorldCanvasComponent.h"
#include "objects/KorvalenWorld.h"
#include "objects/UserDataTemplate.h"
#include "platform/Settings.h"
#include "project/HeightMapEditorSettings.h"

namespace {

// The settings file every test program writes to (the test support points it into a temporary
// folder).
std::string SettingsFile() {
  const char* path = std::getenv("LANDWEAVER_SETTINGS");
  return path ? path : "";
}

using namespace editor_text;

class EditorSettings : public EditorFixture {
protected:
  bool Close() {
    QCloseEvent event;
    QApplication::sendEvent(Form.get(), &event);
    return event.isAccepted();
  }
  void Restart(std::vector<std::string> arguments = {}) {
    EXPECT_TRUE(Close());
    Form.reset();
    Form = std::make_unique<THeightMapEditorForm>(arguments);
  }
  // The values stored under the main window's key, read by an independent reader of the file.
  std::map<std::string, std::string> Stored() {
    const std::string listing = Dir.File("values.txt");
    EXPECT_EQ(RunCommand("python3 " + TestSourceDir() + "/editor/settings_check.py " + SettingsFile() +
                         " HeightMapEditorForm > " + listing),
              0);
    std::map<std::string, std::string> values;
    std::ifstream in(listing);
    std::string line;
    while (std::getline(in, line)) {
      const size_t eq = line.find('=');
      if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return values;
  }
  // Puts values into the store before the next start, as another run would have left them.
  void Store(const std::function<void(TRegistry&)>& write) {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey("Software\\Amberlode Works\\Korvalen3d\\Forms\\HeightMapEditorForm", true));
    write(registry);
  }
};

TEST_F(EditorSettings, AFirstCloseWritesEveryValueWithItsDefault) {
  ASSERT_TRUE(Close());
  const std::map<std::string, std::string> v = Stored();
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"MarkerSize3D", "10"},          {"MarkerColour3D", "16777215"}, {"BackgroundColour", "0"},
      {"SelectAreaMarkerHeight", "10"}, {"SelectAreaMarkerColour", "255"}, {"Show3dBrushWidth", "1"},
      {"UndoLevels", "5"},             {"FillInbetweenPixels", "0"}, {"MouseInvert", "1"},
      {"MouseWheelInvert", "0"},   {"RotateSensitivity", "50"},    {"ZoomSensitivity", "50"},
      {"PanSensitivity", "50"},        {"LeftMouseCamera", "1"},    {"XSampleStep", "0"},
      {"YSampleStep", "0"},            {"Compass", "1"},            {"ShowTextured", "1"},
      {"ShowShaded", "0"},         {"ShowWireframe", "0"},     {"ShowPoints", "0"},
      {"DetailTextureName", "textures\\Detail1.tga"}, {"WaterTextureName", "textures\\Water.tga"},
      {"DetailTextureScale", "50"},    {"WaterTextureScale", "50"},    {"SeamlessDirectory", ""},
      {"SeamlessFilterIndex", "1"},    {"LimitViewDistance", "0"}, {"ViewDistance", "2000"},
      {"ViewDistanceFogging", "0"}, {"DrawTextLabels", "1"},    {"TextColour", "0"},
      {"ShowLight", "1"},           {"MRUCount", "0"},              {"ObjectMRUCount", "0"},
      {"FreeLook", "1"},            {"FieldOfView", "45"}};
  for (const auto& [name, value] : expected) {
    auto found = v.find(name);
    ASSERT_NE(found, v.end()) << name;
    EXPECT_EQ(found->second, value) << name;
  }
  for (const char* name : {"MainSplitter", "OverviewSplitter", "BottomPanelSplitter", "ObjectRepositoryName",
                           "ShowWater", "ShowFilter", "ShowDetail"})
    EXPECT_TRUE(v.count(name)) << name;
}

TEST_F(EditorSettings, StoredValuesAreAppliedAndWrittenBackUnchanged) {
  Form.reset();
  Store([](TRegistry& r) {
    r.WriteInteger("UndoLevels", 9);
    r.WriteBool("ShowShaded", true);
    r.WriteBool("ShowPoints", true);  // the first stored mode wins
    r.WriteBool("ShowLight", false);
    r.WriteBool("FreeLook", false);
    r.WriteFloat("FieldOfView", 60);
    r.WriteInteger("MarkerColour3D", 32767);
    r.WriteInteger("XSampleStep", 9);  // beyond what the settings allow
  });
  Form = std::make_unique<THeightMapEditorForm>();
  const THeightMapEditorSettings& s = Form->GetProjectSettings();
  EXPECT_EQ(Form->GetUndoList().Limit(), 9);
  EXPECT_TRUE(Form->Action("ShadedAction")->isChecked());
  EXPECT_FALSE(Form->Action("PointsAction")->isChecked());
  EXPECT_EQ(Form->GetTerrain()->LightingStyle, 1);
  EXPECT_FALSE(Form->Action("LightAction")->isChecked());
  EXPECT_TRUE(Form->Action("CameraRotateAction")->isChecked());
  EXPECT_EQ(Form->CameraTool()->GetToolId(), 1);
  EXPECT_FLOAT_EQ(s.FieldOfView, 60);
  EXPECT_FLOAT_EQ(s.MarkerColour3D[0], 1.0f);
  EXPECT_FLOAT_EQ(s.MarkerColour3D[1], 127.0f / 255.0f);
  EXPECT_FLOAT_EQ(s.MarkerColour3D[2], 0.0f);
  EXPECT_EQ(s.XSampleStep, 3);

  ASSERT_TRUE(Close());
  const std::map<std::string, std::string> v = Stored();
  EXPECT_EQ(v.at("UndoLevels"), "9");
  EXPECT_EQ(v.at("ShowShaded"), "1");
  EXPECT_EQ(v.at("ShowPoints"), "0");
  EXPECT_EQ(v.at("ShowLight"), "0");
  EXPECT_EQ(v.at("FreeLook"), "0");
  EXPECT_EQ(v.at("FieldOfView"), "60");
  EXPECT_EQ(v.at("MarkerColour3D"), "32767") << "(1.0, 0.5, 0.0) as a colour value";
}

TEST_F(EditorSettings, RecentProjectsKeepTheirOrderAndSurviveARestart) {
  std::vector<std::string> files;
  for (const char* name : {"A.kpj", "B.kpj", "C.kpj", "D.kpj", "E.kpj", "F.kpj"}) {
    files.push_back(Dir.File(name));
    Dialogs.FileAnswers = {files.back()};
    ASSERT_TRUE(Form->SaveProjectAs(true));
  }
  // A, B, C, B opened gives B, C, A at the front.
  for (const char* name : {"A.kpj", "B.kpj", "C.kpj", "B.kpj"}) ASSERT_TRUE(Form->LoadProject(Dir.File(name)));
  EXPECT_EQ(Form->RecentProjects().GetItem(0), Dir.File("B.kpj"));
  EXPECT_EQ(Form->RecentProjects().GetItem(1), Dir.File("C.kpj"));
  EXPECT_EQ(Form->RecentProjects().GetItem(2), Dir.File("A.kpj"));
  EXPECT_EQ(Form->RecentProjects().Count(), 5) << "the oldest of six dropped";
  const QList<QAction*> items = Form->Menu("File")->actions();
  auto first = std::find_if(items.begin(), items.end(), [](QAction* a) { return a->text().startsWith("&1) "); });
  ASSERT_NE(first, items.end());
  EXPECT_TRUE((*first)->text().endsWith("B.kpj"));
  // They sit between two separators, the second one right before Exit.
  EXPECT_TRUE((*(first - 1))->isSeparator());
  const qsizetype exit = items.indexOf(Form->Action("ExitAction"));
  ASSERT_GE(exit, 2);
  EXPECT_TRUE(items[exit - 1]->isSeparator());
  EXPECT_TRUE(items[exit - 2]->text().startsWith("&5) "));

  std::filesystem::remove(Dir.File("C.kpj"));
  Restart();
  EXPECT_EQ(Form->RecentProjects().GetItem(0), Dir.File("B.kpj"));
  EXPECT_EQ(Form->RecentProjects().GetItem(1), Dir.File("A.kpj")) << "a deleted file is dropped";

  // A click on an entry opens it, after the save question when something is unsaved.
  Form->SetModified();
  Dialogs.MessageAnswers = {TModalResult::No};
  for (QAction* a : Form->Menu("File")->actions())
    if (a->text().startsWith("&2) ")) a->trigger();
  EXPECT_EQ(Form->ProjectFileName(), Dir.File("A.kpj"));
  EXPECT_EQ(Dialogs.Messages.size(), 1u);
}

TEST_F(EditorSettings, CameraPresetsAndStoredViewpoints) {
  Show();
  TCamera& camera = *Form->GetWorld()->GetCamera();
  const float x = Form->GetTerrain()->GetSizeX();
  struct TCase {
    const char* Action;
    TVector3d Position;
    float Yaw;
  };
  const float pi = 3.14159265f;
  for (const TCase& c : {TCase{"ResetViewAction", {x / 2, 400, x}, 0}, TCase{"NorthAction", {x / 2, 400, 0}, pi},
                         TCase{"EastAction", {x, 400, x / 2}, -pi / 2}, TCase{"SouthAction", {x / 2, 400, x}, 0},
                         TCase{"WestAction", {0, 400, x / 2}, pi / 2}}) {
    Form->Action(c.Action)->trigger();
    EXPECT_NEAR(camera.GetPosition().x, c.Position.x, 0.01f) << c.Action;
    EXPECT_NEAR(camera.GetPosition().y, c.Position.y, 0.01f) << c.Action;
    EXPECT_NEAR(camera.GetPosition().z, c.Position.z, 0.01f) << c.Action;
    EXPECT_NEAR(std::fabs(camera.GetRotation().x), std::fabs(c.Yaw), 1e-4f) << c.Action;
    // Looking down at the middle of the (flat) map, half the map away.
    EXPECT_NEAR(camera.GetRotation().y, std::atan2(400.0f, x / 2), 1e-4f) << c.Action;
  }

  // Set View 3 stores the camera; View 3 brings it back, also after a save and a load.
  camera.SetPosition(TVector3d(100, 250, 300));
  Form->Action("SetView3Action")->trigger();
  EXPECT_FALSE(Form->TerrainSaved());
  ASSERT_TRUE(Form->Action("View3Action")->isEnabled());
  Dialogs.FileAnswers = {Dir.File("views.kpj")};
  ASSERT_TRUE(Form->SaveProjectAs(true));
  Form->Action("NorthAction")->trigger();
  ASSERT_TRUE(Form->LoadProject(Dir.File("views.kpj")));
  Form->Action("View3Action")->trigger();
  EXPECT_NEAR(camera.GetPosition().x, 100, 0.01f);
  EXPECT_NEAR(camera.GetPosition().z, 300, 0.01f);

  // The compass comes and goes with its command, in the view's top right corner.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Form->Renderer() != nullptr; }, kMustComeMs));
  auto corner = [&] {
    const QImage frame = Form->Canvas3d()->grabFramebuffer();
    return frame.copy(frame.width() - 110, 0, 110, 110);
  };
  const QImage shown = corner();
  Form->Action("CompassAction")->trigger();
  EXPECT_FALSE(Form->GetProjectSettings().Compass);
  EXPECT_FALSE(Form->Canvas3d()->GetCanvas().GetShowCompass());
  EXPECT_NE(corner(), shown);
  Form->Action("CompassAction")->trigger();
  EXPECT_TRUE(Form->Canvas3d()->GetCanvas().GetShowCompass());
  EXPECT_EQ(corner(), shown);
}

// The panels stand where they were left, to the pixel, run after run; the project tree has the
// bottom panel's width while the overview is hidden, and the overview its own height when shown.
TEST_F(EditorSettings, PanelSizesComeBackExactlyRunAfterRun) {
  auto panel = [&](const char* name) { return Form->findChild<QWidget*>(name); };
  struct TSizes {
    int Right, Bottom, Overview;
    bool operator==(const TSizes&) const = default;
  };
  auto stored = [&] {
    const std::map<std::string, std::string> v = Stored();
    return TSizes{std::stoi(v.at("MainSplitter")), std::stoi(v.at("BottomPanelSplitter")),
                  std::stoi(v.at("OverviewSplitter"))};
  };
  Show();
  ASSERT_TRUE(Close());
  const TSizes first = stored();
  for (int run = 0; run < 3; ++run) {
    Restart();
    Show();
    EXPECT_EQ(panel("Panel2")->width(), first.Right) << run;
    EXPECT_EQ(panel("BottomPanel")->height(), first.Bottom) << run;
    ASSERT_TRUE(Close());
    EXPECT_EQ(stored(), first) << "run " << run;
  }

  // Sizes a person left are taken exactly; the hidden overview is its caption bar only.
  Form.reset();
  Store([](TRegistry& r) {
    r.WriteInteger("MainSplitter", 431);
    r.WriteInteger("BottomPanelSplitter", 287);
    r.WriteInteger("OverviewSplitter", 173);
  });
  Form = std::make_unique<THeightMapEditorForm>();
  Show();
  EXPECT_EQ(panel("Panel2")->width(), 431);
  EXPECT_EQ(panel("BottomPanel")->height(), 287);
  EXPECT_LT(panel("OverviewPanel")->height(), 40);
  EXPECT_GE(panel("TreePanel")->width(), panel("BottomPanel")->width() - 2);
  EXPECT_GT(panel("TreePanel")->height(), 287 - 50);
  // A window resize goes to the views; the panels keep their sizes.
  Form->resize(Form->width() + 40, Form->height() + 30);
  QApplication::processEvents();
  EXPECT_EQ(panel("Panel2")->width(), 431);
  EXPECT_EQ(panel("BottomPanel")->height(), 287);
  ASSERT_TRUE(Close());
  EXPECT_EQ(stored(), (TSizes{431, 287, 173}));
}

TEST_F(EditorSettings, DataFilesAreRewrittenAtCloseOnlyWhenChanged) {
  const std::string folder = Dir.Path().string() + "/";
  Form->GetProjectSettings().RepositoryName = TSimpleString(folder.c_str());
  const std::string file = folder + "userDataTemplates.kdt", backup = folder + "userDataTemplates.old";
  WriteFileBytes(file, {'o', 'l', 'd'});

  // Unchanged: the file stays as it is and no backup appears.
  ASSERT_TRUE(Close());
  EXPECT_EQ(ReadText(file), "old");
  EXPECT_FALSE(std::filesystem::exists(backup));

  // Changed, but the folder cannot be written: the failure is named and both stay as they were.
  auto* entry = new TUserDataTemplate();
  entry->Name = TSimpleString("Spawn");
  Form->UserDataTemplates().AddSorted(entry);
  Form->UserDataTemplates().Changed = true;
  {
    TFilePermissionsHold hold;
    ASSERT_EQ(chmod(Dir.Path().c_str(), 0555), 0);
    ASSERT_TRUE(Close());
    chmod(Dir.Path().c_str(), 0755);
  }
  EXPECT_NE(LastMessage().find(file), std::string::npos) << LastMessage();
  EXPECT_NE(LastMessage().find("previous file is kept"), std::string::npos) << LastMessage();
  EXPECT_EQ(ReadText(file), "old");
  EXPECT_FALSE(std::filesystem::exists(backup));
  for (const auto& left : std::filesystem::directory_iterator(Dir.Path()))
    EXPECT_NE(left.path().filename().string().rfind("userDataTemplates.kdt.", 0), 0u) << left.path();

  // Changed: the previous file becomes the backup and the list is written.
  ASSERT_TRUE(Close());
  EXPECT_EQ(ReadText(backup), "old");
  TUserDataTemplateList reread;
  ASSERT_TRUE(reread.LoadFromFile(file.c_str()));
  EXPECT_NE(reread.FindByName(TSimpleString("Spawn")), nullptr);
}

}  // namespace
