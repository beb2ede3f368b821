// Saving and loading projects from the main window: what a failed save or load leaves behind, the
// question before unsaved changes are lost, dropped files.
#include <QCloseEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QRadioButton>
#include <QUrl>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>

#include "EditorFixture.h"
#include "TextInput.h"
#include "engine/KorTerrain.h"
#include "foundation/geometry/NamedSavedPoints.h"
#include "foundation/geometry/PointGroup.h"
#include "foundation/image/Bitmap32.h"
#include "foundation/image/DibBitmap.h"
#include "objects/KorInsert.h"
#include "objects/KorMarker.h"
#include "objects/KorvalenWorld.h"
#include "objects/ObjectFile.h"
#include "components/ConvertEdit.h"
#include "shell/FileNewForm.h"
#include "project/HeightMapEditorSettings.h"
#include "project/ProjectFile.h"
#include "texture/HeightMapLayer.h"
#include "support/FileSizeLimit.h"

namespace {

constexpr char kLoadFailed[] = "The project could not be loaded";

// A failed load's message: the failure, the file and why.
testing::AssertionResult LoadFailureNames(const std::string& message, const std::string& file, const std::string& why) {
  if (message.rfind(kLoadFailed, 0) == 0 && message.find(file) != std::string::npos &&
      message.find(why) != std::string::npos)
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << "message \"" << message << "\" lacks the file " << file << " or \"" << why << "\"";
}

// Everything of the open document a failed load must leave alone.
struct TDocumentState {
  std::vector<int32_t> Live, Shadow;
  std::vector<std::string> Layers;
  std::vector<uint32_t> Texture;
  int Meshes = 0, Inserts = 0, Undo = 0, Points = 0;
  std::string Title, File;
  bool TerrainSaved = false, ObjectsSaved = false;
  float TileSize = 0, HeightScale = 0;
  bool operator==(const TDocumentState&) const = default;
};

std::vector<int32_t> Cells(const TTerrainHeightMap& map) {
  std::vector<int32_t> cells;
  for (int y = 0; y < map.GetHeight(); ++y)
    for (int x = 0; x < map.GetWidth(); ++x) cells.push_back(map.GetValue(x, y));
  return cells;
}

TDocumentState StateOf(THeightMapEditorForm& form) {
  TDocumentState s;
  s.Live = Cells(*form.GetHeightMap());
  s.Shadow = Cells(*form.GetShadowHeightMap());
  for (int i = 0; i < form.GetProjectSettings().Layers.Count(); ++i)
    s.Layers.push_back(form.GetProjectSettings().Layers.GetLayer(i)->Name.c_str());
  const TBitmap32& t = *form.GetWorkingTexture();
  for (int y = 0; y < t.Height(); ++y)
    for (int x = 0; x < t.Width(); ++x) s.Texture.push_back(t.PixelWord(x, y));
  s.Meshes = form.GetWorld()->GetMeshCount();
  s.Inserts = form.GetTerrain()->GetInsertCount();
  s.Undo = form.GetUndoList().UndoCount();
  s.Points = form.GetSavedPoints()->Count();
  s.Title = form.windowTitle().toStdString();
  s.File = form.ProjectFileName();
  s.TerrainSaved = form.TerrainSaved();
  s.ObjectsSaved = form.ObjectsSaved();
  s.TileSize = form.GetProjectSettings().TileSize;
  s.HeightScale = form.GetProjectSettings().HeightScale;
  return s;
}

std::string Script() { return "python3 " + TestSourceDir() + "/project/project_check.py"; }

using namespace editor_text;

class ProjectCommands : public EditorFixture {
protected:
  // Two layers, painted heights and texture, three viewpoints, a point group, a marker with an
  // insert.
  void BuildRichDocument() {
    PaintHeights(3);
    auto* second = new THeightMapLayer();
    second->Name = TSimpleString("Rocks");
    second->SetMask(*Form->GetHeightMap());
    Form->GetProjectSettings().Layers.Add(second);
    TBitmap32 texture;
    texture.SetSize(64, 64);
    for (int y = 0; y < texture.Height(); ++y)
      for (int x = 0; x < texture.Width(); ++x) texture.SetPixelWord(x, y, 0xFF000000u | uint32_t(x * 4) | uint32_t(y * 4) << 8);
    TDibBitmap picture;
    texture.AssignToBitmap(picture);
    Form->TakeCreatedTexture(picture);
    for (const char* name : {"SetView1Action", "SetView4Action", "SetView8Action"}) Form->Action(name)->trigger();
    auto* list = new THMPointGroupList(Form->GetHeightMap()->GetWidth(), Form->GetHeightMap()->GetHeight());
    list->Name = TSimpleString("Ridge");
    auto* group = list->Add(new TPointGroup());
    group->Add(new TVector2d(3, 4));
    group->Add(new TVector2d(30, 40));
    Form->GetSavedPoints()->Add(list);
    auto* marker = new TKorMarker(Form->GetWorld());  // the world owns its objects
    marker->SetName(TSimpleString("Beacon"));
    // Named, as every insert the program makes is: a nameless one read is given a name.
    auto* insert = new TKorInsert(Form->GetWorld(), marker);
    insert->SetName(TSimpleString("Beacon Post"));
    Form->GetTerrain()->AddInsert(insert);
    Form->SetObjectsSaved(false);
  }
  bool Close() {
    QCloseEvent event;
    QApplication::sendEvent(Form.get(), &event);
    return event.isAccepted();
  }
};

TEST_F(ProjectCommands, SaveLoadSaveGivesTheSameBytes) {
  BuildRichDocument();
  const std::string first = Dir.File("rich.kpj"), second = Dir.File("again.kpj");
  Dialogs.FileAnswers = {first};
  Form->Action("SaveAction")->trigger();
  ASSERT_TRUE(Dialogs.Messages.empty()) << LastMessage();
  EXPECT_EQ(Title(), "rich.kpj - Korvalen3d");
  EXPECT_TRUE(Form->TerrainSaved());
  EXPECT_TRUE(Form->ObjectsSaved());
  EXPECT_EQ(Form->RecentProjects().GetItem(0), first);
  const TDocumentState saved = StateOf(*Form);

  // The independent reader reads every item of the file the window wrote.
  const std::string listing = Dir.File("listing.txt");
  ASSERT_EQ(RunCommand(Script() + " check " + first + " > " + listing), 0);
  const std::string text = ReadText(listing);
  for (const char* item : {"layer Main Heightmap ", "layer Rocks ", "heightmap 256x256 ", "texture 64x64 colours ",
                           "viewport 0 valid 1 ", "viewport 3 valid 1 ", "viewport 7 valid 1 ", "viewport 1 valid 0 ",
                           "points Ridge 256x256 groups 2", "edited 0", "marker Beacon ", "insert 0 "})
    EXPECT_NE(text.find(item), std::string::npos) << item << "\n" << text;

  Form.reset();
  Form = std::make_unique<THeightMapEditorForm>();
  Dialogs.FileAnswers = {first};
  Form->Action("OpenAction")->trigger();
  ASSERT_TRUE(Dialogs.Messages.empty()) << LastMessage();
  TDocumentState loaded = StateOf(*Form);
  EXPECT_EQ(loaded.Live, saved.Live);
  EXPECT_EQ(loaded.Layers, saved.Layers);
  EXPECT_EQ(loaded.Texture, saved.Texture);
  EXPECT_EQ(loaded.Meshes, saved.Meshes);
  EXPECT_EQ(loaded.Inserts, 1);
  EXPECT_EQ(loaded.Points, 1);
  EXPECT_EQ(loaded.Undo, 0);
  EXPECT_TRUE(Form->Action("View4Action")->isEnabled());
  EXPECT_FALSE(Form->Action("View2Action")->isEnabled());

  Dialogs.FileAnswers = {second};
  ASSERT_TRUE(Form->SaveProjectAs(true));
  EXPECT_EQ(ReadFileBytes(first), ReadFileBytes(second));
}

TEST_F(ProjectCommands, OlderProjectsOpenWithTheirEffectsAndNewerOnesAreRefused) {
  struct TCase {
    std::string Arguments;
    bool Loads;
    int ValidViewports, Points, EditedLayer, Markers;
    float TileSize, LayerTile;
  };
  // The written project holds layers with their own scales (tile 1000 and 2000), from version 2
  // three set viewports, from 3 a point group, from 4 edited layer 1, from 5 a marker.
  const std::vector<TCase> cases = {
      {"version=1", true, 0, 0, 0, 0, 4000, 4000},
      {"version=3", true, 3, 1, 0, 0, 4000, 4000},
      {"version=5 tile=0.5 scale=0", true, 3, 1, 1, 1, 1.0f, 0.5f},
      {"version=6", true, 3, 1, 1, 1, 4000, 1000},
      {"version=7", false, 0, 0, 0, 0, 0, 0},
  };
  for (const TCase& c : cases) {
    const std::string path = Dir.File("old.kpj");
    ASSERT_EQ(RunCommand(Script() + " write " + path + " " + c.Arguments), 0) << c.Arguments;
    Dialogs.Messages.clear();
    EXPECT_EQ(Form->LoadProject(path), c.Loads) << c.Arguments;
    if (!c.Loads) {
      EXPECT_TRUE(LoadFailureNames(LastMessage(), path, "newer version"));
      continue;
    }
    const THeightMapEditorSettings& r = Form->GetProjectSettings();
    int valid = 0;
    for (int i = 0; i < r.Viewports.Count(); ++i) valid += r.Viewports[i]->Valid;
    EXPECT_EQ(r.Viewports.Count(), 8) << c.Arguments;
    EXPECT_EQ(valid, c.ValidViewports) << c.Arguments;
    EXPECT_EQ(Form->GetSavedPoints()->Count(), c.Points) << c.Arguments;
    EXPECT_EQ(Form->GetEditedLayerIndex(), c.EditedLayer) << c.Arguments;
    EXPECT_EQ(Form->GetWorld()->GetMarkerCount(), c.Markers) << c.Arguments;
    EXPECT_FLOAT_EQ(r.TileSize, c.TileSize) << c.Arguments;
    EXPECT_FLOAT_EQ(r.Layers.GetLayer(0)->TileSize, c.LayerTile) << c.Arguments;
    EXPECT_GE(r.HeightScale, 1e-6f);
    for (int i = 1; i <= 8; ++i)
      EXPECT_EQ(Form->Action(("View" + std::to_string(i) + "Action").c_str())->isEnabled(), r.Viewports[i - 1]->Valid);
  }
}

TEST_F(ProjectCommands, AFailedSaveKeepsTheOldFileAndTheDocument) {
  const std::string path = Dir.File("kept.kpj");
  PaintHeights(1);
  Dialogs.FileAnswers = {path};
  ASSERT_TRUE(Form->SaveProjectAs(true));
  const std::vector<unsigned char> before = ReadFileBytes(path);
  PaintHeights(2);
  const TDocumentState state = StateOf(*Form);
  const std::string recent = Form->RecentProjects().GetItem(0);

  // A folder that does not exist.
  Dialogs.FileAnswers = {Dir.File("no-such-folder/other.kpj")};
  EXPECT_FALSE(Form->SaveProjectAs(true));
  EXPECT_EQ(LastMessage(), "The project could not be saved to " + Dir.File("no-such-folder/other.kpj") +
                               ": the folder " + Dir.File("no-such-folder") + " does not exist.");
  EXPECT_EQ(StateOf(*Form), state);
  EXPECT_EQ(Form->RecentProjects().GetItem(0), recent);
  EXPECT_EQ(Form->RecentProjects().Count(), 1);

  // A disk that fills up half way through the file.
  Dialogs.Messages.clear();
  bool saved = true;
  {
    const TFileSizeLimit limit(2048);
    saved = Form->SaveProject(path);
  }
  EXPECT_FALSE(saved);
  EXPECT_EQ(LastMessage(), "The project could not be saved to " + path + ": " + std::strerror(EFBIG) + ".");
  EXPECT_EQ(ReadFileBytes(path), before);
  EXPECT_EQ(StateOf(*Form), state);
  for (const auto& entry : std::filesystem::directory_iterator(Dir.Path()))
    EXPECT_EQ(entry.path().filename().string(), "kept.kpj") << "no temporary file is left behind";
}

// Save writes the project's own file; when that fails (its folder became read-only) the failure is
// said and the save dialog comes, holding the project's name, so the work can be kept elsewhere.
TEST_F(ProjectCommands, AFailedSaveAsksWhereElseToSave) {
  namespace fs = std::filesystem;
  const std::string folder = Dir.File("kept-here");
  fs::create_directory(folder);
  const std::string path = folder + "/p.kpj";
  Dialogs.FileAnswers = {path};
  ASSERT_TRUE(Form->SaveProjectAs(true));
  PaintHeights(2);
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  const TRestoreAtEnd writable([&] { fs::permissions(folder, fs::perms::owner_all); });
  TFilePermissionsHold hold;
  Dialogs.Messages.clear();
  Dialogs.FileRequests.clear();
  const std::string elsewhere = Dir.File("elsewhere.kpj");
  Dialogs.FileAnswers = {elsewhere};
  Form->Action("SaveAction")->trigger();
  ASSERT_EQ(Dialogs.Messages.size(), 1u);
  EXPECT_EQ(Dialogs.Messages[0].Text,
            "The project could not be saved to " + path + ": " + std::strerror(EACCES) + ".");
  ASSERT_EQ(Dialogs.FileRequests.size(), 1u);
  EXPECT_EQ(Dialogs.FileRequests[0].FileName, path);
  EXPECT_TRUE(fs::exists(elsewhere));
  EXPECT_EQ(Form->ProjectFileName(), elsewhere);
}

TEST_F(ProjectCommands, ExportTextureWritesOnlyATextureTheProjectHas) {
  const std::string noTexture = "There is no texture generated yet to save. Press \"Generate\" first.";
  // A project without a texture holds the white stand-in: refused before any dialog, nothing
  // written; so too once it was saved and reopened.
  const std::string blank = Dir.File("blank.bmp"), untextured = Dir.File("untextured.kpj");
  auto expectRefused = [&](const std::string& when) {
    SCOPED_TRACE(when);
    Dialogs.Messages.clear();
    const size_t requests = Dialogs.FileRequests.size();
    Dialogs.FileAnswers = {blank};
    Form->Action("SaveTextureAction")->trigger();
    ASSERT_EQ(Dialogs.Messages.size(), 1u);
    EXPECT_EQ(LastMessage(), noTexture);
    EXPECT_EQ(Dialogs.FileRequests.size(), requests);
    EXPECT_FALSE(std::filesystem::exists(blank));
    Dialogs.FileAnswers.clear();
  };
  expectRefused("a new project");
  Dialogs.FileAnswers = {untextured};
  ASSERT_TRUE(Form->SaveProjectAs(true));
  Form.reset();
  Form = std::make_unique<THeightMapEditorForm>();
  ASSERT_TRUE(Form->LoadProject(untextured));
  expectRefused("a reopened project saved without a texture");

  // Paint that left the stand-in white no longer (hand paint cleared from the layer but kept in
  // the texture, with no texture made) is a texture the person sees: exported, and kept by the file.
  const uint8_t paint[4] = {0x20, 0x40, 0xC0, 0xFF};
  std::copy_n(paint, 4, Form->GetWorkingTexture()->GetPixel(3, 5));
  ASSERT_FALSE(Form->GetProjectSettings().TextureMade);
  const std::string painted = Dir.File("painted.bmp"), paintedProject = Dir.File("painted.kpj");
  Dialogs.Messages.clear();
  Dialogs.FileAnswers = {painted};
  Form->Action("SaveTextureAction")->trigger();
  ASSERT_TRUE(Dialogs.Messages.empty()) << LastMessage();
  const std::vector<unsigned char> exported = ReadFileBytes(painted);
  ASSERT_GT(exported.size(), 54u);
  EXPECT_EQ(std::count_if(exported.begin() + 54, exported.end(), [](unsigned char b) { return b != 0xFF; }), 3);
  Dialogs.FileAnswers = {paintedProject};
  ASSERT_TRUE(Form->SaveProjectAs(true));
  Form.reset();
  Form = std::make_unique<THeightMapEditorForm>();
  ASSERT_TRUE(Form->LoadProject(paintedProject));
  EXPECT_TRUE(std::equal(paint, paint + 3, Form->GetWorkingTexture()->GetPixel(3, 5)));

  // A texture white throughout is still a texture once made: written while the project is open.
  TDibBitmap white(32, 32);
  for (int32_t y = 0; y < white.Height(); ++y) std::fill_n(white.ScanLine(y), white.Width() * 3, uint8_t(0xFF));
  Form->TakeCreatedTexture(white);
  Dialogs.Messages.clear();
  const std::string written = Dir.File("texture.bmp");
  Dialogs.FileAnswers = {written};
  Form->Action("SaveTextureAction")->trigger();
  ASSERT_TRUE(Dialogs.Messages.empty()) << LastMessage();
  const std::vector<unsigned char> bytes = ReadFileBytes(written);
  ASSERT_EQ(bytes.size(), 54u + 32u * 32u * 3u);
  EXPECT_EQ(bytes[0], 'B');
  EXPECT_EQ(bytes[1], 'M');
  EXPECT_TRUE(std::all_of(bytes.begin() + 54, bytes.end(), [](unsigned char b) { return b == 0xFF; }));

  const std::string missing = Dir.File("no-such-folder/texture.bmp");
  Dialogs.FileAnswers = {missing};
  Form->SaveTextureActionExecute();
  ASSERT_EQ(Dialogs.Messages.size(), 1u);
  EXPECT_NE(LastMessage().find(missing), std::string::npos) << LastMessage();
  EXPECT_FALSE(std::filesystem::exists(missing));
}

// Older files always hold a texture record, the white stand-in for a project never textured. On
// reopening, a record white throughout with no paint on the main layer is that stand-in (nothing to
// export, and its pixels are the stand-in's). So is the stand-in with the main layer's painting laid
// over it, a project painted but never built: no texture made, though textured through its
// painting. A record with any other pixel is the project's texture.
TEST_F(ProjectCommands, AReopenedTextureWhiteThroughoutWithoutPaintIsTheStandIn) {
  struct TCase {
    const char* Name;
    uint32_t Pixel;  // one pixel of an otherwise white record, at (2, 3)
    bool Painted;    // the main layer has a painting (transparent but at (5, 6))
    uint32_t Paint;  // the painting's pixel at (5, 6)
    bool LaidOver;   // the record holds the painting laid over it
    bool Made;
    bool Textured;
  };
  for (const TCase& c : {TCase{"white", 0xFFFFFFFFu, false, 0, false, false, false},
                         TCase{"white, painted", 0xFFFFFFFFu, true, 0, false, false, true},
                         TCase{"one pixel not white", 0xFFFFFFFEu, false, 0, false, true, true},
                         TCase{"the stand-in with its painting laid over", 0xFFFFFFFFu, true, 0x80204060u, true,
                               false, true},
                         TCase{"another texture with the painting laid over", 0xFFFFFFFEu, true, 0x80204060u, true,
                               true, true},
                         TCase{"white where the painting is", 0xFFFFFFFFu, true, 0x80204060u, false, true, true}}) {
    SCOPED_TRACE(c.Name);
    const std::string file = Dir.File(std::string(c.Name) + ".kpj");
    {
      // The record such a file holds, written by the project file's own writer.
      THeightMapEditorSettings record;
      TTileHeightMap map(8, 8);
      TBitmap32 texture;
      texture.SetSize(16, 16);
      texture.Fill(0xFFFFFFFFu);
      texture.SetPixelWord(2, 3, c.Pixel);
      auto* layer = new THeightMapLayer;
      layer->Name = TSimpleString("Main");
      layer->SetMask(map);
      if (c.Painted) layer->GetOrCreatePaintBitmap(16, 16)->SetPixelWord(5, 6, c.Paint);
      if (c.LaidOver) layer->ApplyPaint(texture);
      record.Layers.Add(layer);
      record.HeightMap = &map;
      record.Texture = &texture;
      ASSERT_TRUE(SaveProjectFile(record, file.c_str()));
      record.HeightMap = nullptr;
      record.Texture = nullptr;
    }
    ASSERT_TRUE(Form->LoadProject(file));
    EXPECT_EQ(Form->GetProjectSettings().TextureMade, c.Made);
    EXPECT_EQ(Form->GetProjectSettings().TextureExists(Form->ProjectTexture()), c.Textured);
    EXPECT_EQ(Form->GetWorkingTexture()->PixelWord(2, 3), c.Pixel) << "the pixels are kept either way";
  }
}

TEST_F(ProjectCommands, EveryDamagedFileLeavesTheDocumentAsItWas) {
  // A small saved project to damage.
  const std::string good = Dir.File("good.kpj");
  Dialogs.FileAnswers = {good};
  ASSERT_TRUE(Form->SaveProjectAs(true));
  const std::vector<unsigned char> bytes = ReadFileBytes(good);

  // The open document: another map, layers, texture, objects and an undo step.
  Form.reset();
  Form = std::make_unique<THeightMapEditorForm>();
  BuildRichDocument();
  Form->PushUndo(new TCountingUndo());
  const TDocumentState state = StateOf(*Form);

  const std::string damaged = Dir.File("damaged.kpj");
  auto expectRefused = [&](const std::vector<unsigned char>& content, const std::string& what) {
    WriteFileBytes(damaged, content);
    Dialogs.Messages.clear();
    EXPECT_FALSE(Form->LoadProject(damaged)) << what;
    EXPECT_TRUE(LoadFailureNames(LastMessage(), damaged, "")) << what;
    EXPECT_TRUE(StateOf(*Form) == state) << what;
  };
  // Every prefix that loses part of the body (one cut inside the last flush marker loses none).
  for (size_t n = 0; n + 5 < bytes.size(); ++n)
    expectRefused(std::vector<unsigned char>(bytes.begin(), bytes.begin() + long(n)), "prefix " + std::to_string(n));
  // A flipped bit in the file kind's name, in the stored checksum, in the body's first block.
  for (size_t at : {size_t(3), size_t(53), size_t(60)}) {
    std::vector<unsigned char> flipped = bytes;
    flipped[at] ^= 0x40;
    expectRefused(flipped, "flipped byte " + std::to_string(at));
  }
  expectRefused({}, "empty file");
  // A viewport count far beyond the bytes that follow.
  const std::string huge = Dir.File("huge.kpj");
  ASSERT_EQ(RunCommand(Script() + " write " + huge + " viewports=2147483647"), 0);
  expectRefused(ReadFileBytes(huge), "huge viewport count");
  Dialogs.Messages.clear();
  EXPECT_FALSE(Form->LoadProject(Dir.File("absent.kpj")));
  EXPECT_TRUE(LoadFailureNames(LastMessage(), Dir.File("absent.kpj"), "No such file or directory"));
  // The reasons a person can act on.
  expectRefused(std::vector<unsigned char>(bytes.begin(), bytes.end() - 12), "cut");
  EXPECT_TRUE(LoadFailureNames(LastMessage(), damaged, "cut short"));
  std::vector<unsigned char> trailing = bytes;
  trailing.push_back(0xFF);
  expectRefused(trailing, "a byte after the stream");
  EXPECT_TRUE(LoadFailureNames(LastMessage(), damaged, "damaged"));
  std::vector<unsigned char> other = bytes;
  other[0] = 'X';
  expectRefused(other, "another kind");
  EXPECT_TRUE(LoadFailureNames(LastMessage(), damaged, "not a file of this kind"));
  std::vector<unsigned char> checksum = bytes;
  checksum[53] ^= 0x40;
  expectRefused(checksum, "checksum");
  EXPECT_TRUE(LoadFailureNames(LastMessage(), damaged, "checksum"));
}

TEST_F(ProjectCommands, CloseAsksAboutUnsavedChanges) {
  Show();
  // Saved terrain, objects changed since and none left (the last one removed): the question comes
  // all the same.
  Form->SetObjectsSaved(false);
  Dialogs.MessageAnswers = {TModalResult::Cancel};
  EXPECT_FALSE(Close());
  EXPECT_EQ(Dialogs.Messages.size(), 1u);
  Dialogs.Messages.clear();

  // A Yes whose save fails (or whose file question is cancelled) keeps the window open.
  Form->SetModified();
  Dialogs.MessageAnswers = {TModalResult::Yes, TModalResult::OK, TModalResult::Yes};
  Dialogs.FileAnswers = {Dir.File("no-such-folder/x.kpj"), std::nullopt};
  EXPECT_FALSE(Close());
  ASSERT_EQ(Dialogs.Messages.size(), 2u);
  EXPECT_EQ(Dialogs.Messages[0].Text, "Do you want to save the changes to the terrain file <Untitled>?");
  EXPECT_EQ(Dialogs.Messages[0].Type, TMsgDlgType::Warning);
  EXPECT_EQ(Dialogs.Messages[0].Buttons, unsigned(mbYes | mbNo | mbCancel));
  EXPECT_EQ(Dialogs.Messages[1].Text, "The project could not be saved to " + Dir.File("no-such-folder/x.kpj") +
                                          ": the folder " + Dir.File("no-such-folder") + " does not exist.");
  EXPECT_FALSE(Close()) << "cancelled file question";
  EXPECT_TRUE(Form->isVisible());

  // Cancel keeps it open; No closes it without saving.
  Dialogs.MessageAnswers = {TModalResult::Cancel, TModalResult::No};
  EXPECT_FALSE(Close());
  EXPECT_TRUE(Close());
  EXPECT_TRUE(Dialogs.FileAnswers.empty());
}

TEST_F(ProjectCommands, OneMarkerIsEnoughForTheQuestion) {
  auto* marker = new TKorMarker(Form->GetWorld());
  marker->SetName(TSimpleString("Lone"));
  Form->SetObjectsSaved(false);
  Dialogs.MessageAnswers = {TModalResult::Cancel};
  EXPECT_FALSE(Close());
  EXPECT_EQ(Dialogs.Messages.size(), 1u);
}

TEST_F(ProjectCommands, DroppedFiles) {
  Show();
  // The tests' program folder holds a module that is no plug-in, named once the window is active;
  // only the messages of the drops count here.
  QCoreApplication::processEvents();
  Dialogs.Messages.clear();
  // An object file to drop, made from another window's world.
  const std::string objects = Dir.File("drop.kof"), project = Dir.File("drop.kpj");
  {
    TKorvalenWorld world;
    auto* marker = new TKorMarker(&world);
    marker->SetName(TSimpleString("Dropped"));
    ASSERT_TRUE(::SaveObjectFile(objects.c_str(), world));
  }
  Dialogs.FileAnswers = {project};
  ASSERT_TRUE(Form->SaveProjectAs(true));
  Form->SetModified();

  auto drop = [&](const std::string& path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
    // A drop goes to the window that accepted the drag's entry.
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Form.get(), &enter);
    QDropEvent event(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier, QEvent::Drop);
    QApplication::sendEvent(Form.get(), &event);
  };
  // Objects merge without a question and leave the objects unsaved.
  EXPECT_TRUE(std::filesystem::exists(objects));
  drop(objects);
  EXPECT_TRUE(Dialogs.Messages.empty()) << (Dialogs.Messages.empty() ? std::string() : Dialogs.Messages[0].Text);
  EXPECT_EQ(Form->GetWorld()->GetMarkerCount(), 1);
  EXPECT_FALSE(Form->ObjectsSaved());
  EXPECT_EQ(Form->ObjectFileName(), objects);
  // A project asks first; Cancel leaves everything.
  Dialogs.MessageAnswers = {TModalResult::Cancel, TModalResult::No};
  drop(project);
  EXPECT_EQ(Dialogs.Messages.size(), 1u);
  EXPECT_EQ(Form->GetWorld()->GetMarkerCount(), 1);
  drop(project);
  EXPECT_EQ(Form->GetWorld()->GetMarkerCount(), 0) << "the project holds no objects";
  EXPECT_TRUE(Form->TerrainSaved());
}

}  // namespace

namespace {

TEST_F(ProjectCommands, NewResetsTheDocument) {
  BuildRichDocument();
  Form->PushUndo(new TCountingUndo());
  Dialogs.FileAnswers = {Dir.File("before.kpj")};
  ASSERT_TRUE(Form->SaveProjectAs(true));
  // The "New File" dialog answered with a custom 300 x 200 map.
  AnswerNewWithCustomSize(300, 200, false);
  Form->Action("NewAction")->trigger();
  EXPECT_EQ(Form->GetHeightMap()->GetWidth(), 300);
  EXPECT_EQ(Form->GetHeightMap()->GetHeight(), 200);
  EXPECT_EQ(Form->GetShadowHeightMap()->GetWidth(), 300);
  EXPECT_EQ(Form->GetUndoList().UndoCount(), 0);
  ASSERT_EQ(Form->GetProjectSettings().Layers.Count(), 1);
  EXPECT_STREQ(Form->GetProjectSettings().Layers.GetLayer(0)->Name.c_str(), "Main Heightmap");
  EXPECT_EQ(Form->GetSavedPoints()->Count(), 0);
  EXPECT_FALSE(Form->Action("View1Action")->isEnabled());
  EXPECT_TRUE(Form->TerrainSaved());
  EXPECT_EQ(Title(), "Untitled - Korvalen3d");
  EXPECT_EQ(Form->GetWorld()->GetMarkerCount(), 0) << "objects cleared as the dialog says by default";

  // Cancel in the dialog changes nothing.
  PaintHeights(4);
  Form->CommitHeightMap();
  const auto before = Cells(*Form->GetHeightMap());
  Dialogs.MessageAnswers = {TModalResult::No};
  Dialogs.ModalAnswers.push_back([](QObject&) { return TModalResult::Cancel; });
  Form->Action("NewAction")->trigger();
  EXPECT_EQ(Cells(*Form->GetHeightMap()), before);
}

}  // namespace
