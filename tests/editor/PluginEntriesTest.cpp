// Every entry of the build's six modules run from its menu item on the real main window, its
// dialogs answered by script: what exports write is read back by independent readers, what imports
// and tools do to the map is predicted from what those readers see, and each run is one undo step
// whose Undo gives back the map (cells, size, scales, selection) bit for bit and whose Redo the
// after state. Then the interface test module through the real host table, and modules the host
// must skip.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include <unistd.h>

#include "EditorFixture.h"
#include "components/ConvertEdit.h"
#include "components/NumberEdit.h"
#include "foundation/FileFormats.h"
#include "foundation/FileProbe.h"
#include "foundation/Paths.h"
#include "foundation/heightmap/SelectionMask.h"
#include "foundation/image/DibBitmap.h"
#include "project/HeightMapEditorSettings.h"
#include "objects/KorMarker.h"
#include "shell/editor/MainActions.h"
#include "shell/plugins/HostTable.h"
#include "shell/plugins/PluginList.h"
#include "shell/plugins/PluginsForm.h"
#include "texture/ui/TerrainTextureGeneratorForm.h"
#include "platform/SaveContract.h"
#include "platform/WindowWork.h"
#include "tests/plugins/FormScript.h"
#include "tests/plugins/FormatReaders.h"
#include "tools/undo/ReplaceHeightMapUndo.h"

namespace fs = std::filesystem;

namespace {

std::string BuildPluginFolder() {
  const char* runtime = std::getenv("LW_RUNTIME_DIR");
  return runtime ? std::string(runtime) + "/Plugins" : std::string();
}

// Everything of the document a run may change and its undo must give back.
struct TMapState {
  int32_t W = 0, H = 0;
  std::vector<int16_t> Cells;
  float WorldWidth = 0, WorldDepth = 0, MapHeightScale = 0, TileSize = 0, HeightScale = 0;
  bool HasMask = false;
  std::vector<uint8_t> Mask;
  bool operator==(const TMapState&) const = default;
  int16_t At(int32_t x, int32_t y) const { return Cells[size_t(y) * W + x]; }
};

std::ostream& operator<<(std::ostream& out, const TMapState& s) {
  return out << s.W << "x" << s.H << " world " << s.WorldWidth << "," << s.WorldDepth << " scale "
             << s.MapHeightScale << " tile " << s.TileSize << "/" << s.HeightScale << " mask " << s.HasMask;
}

class PluginEntries : public EditorFixture {
public:
  // The rows of the entry table prepare and check through these.
  using EditorFixture::Dialogs;
  using EditorFixture::Dir;
  using EditorFixture::Form;

protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(BuildPluginFolder() + "/plainout.kpi")) << "LW_RUNTIME_DIR must be set";
    THeightMapEditorForm::SetPluginFolder(BuildPluginFolder());
    LinkCorekitBesideTheProgram();
    EditorFixture::SetUp();
  }
  void TearDown() override {
    EditorFixture::TearDown();
    THeightMapEditorForm::SetPluginFolder("");
  }
  // mapwell finds corekit's file question as "Plugins/corekit.kpi" in the program's folder, which
  // for a test program is the tests' build folder. Other test programs share that link, so it is
  // put in place in one step and never taken away.
  static void LinkCorekitBesideTheProgram() {
    std::error_code ec;
    const fs::path folder = fs::path(ProgramFolder()) / "Plugins";
    fs::create_directories(folder, ec);
    const fs::path temporary = folder / ("corekit.kpi." + std::to_string(getpid()));
    fs::remove(temporary, ec);
    fs::create_symlink(BuildPluginFolder() + "/corekit.kpi", temporary, ec);
    fs::rename(temporary, folder / "corekit.kpi", ec);
  }

  QAction* Item(const char* menu, const char* caption) const {
    for (QAction* a : Form->Menu(menu)->actions())
      if (a->text() == caption) return a;
    return nullptr;
  }

public:
  TMapState State() const {
    TMapState s;
    const TTerrainHeightMap& map = *Form->GetHeightMap();
    s.W = map.GetWidth();
    s.H = map.GetHeight();
    for (int32_t y = 0; y < s.H; ++y)
      for (int32_t x = 0; x < s.W; ++x) s.Cells.push_back(int16_t(map.GetValue(x, y)));
    s.WorldWidth = map.WorldWidth;
    s.WorldDepth = map.WorldDepth;
    s.MapHeightScale = map.HeightScale;
    s.TileSize = Form->GetProjectSettings().TileSize;
    s.HeightScale = Form->GetProjectSettings().HeightScale;
    if (const TSelectionMask* mask = Form->GetSelectionMask()) {
      s.HasMask = true;
      for (int32_t y = 0; y < mask->GetHeight(); ++y)
        for (int32_t x = 0; x < mask->GetWidth(); ++x) s.Mask.push_back(mask->IsSelected(x, y) ? 1 : 0);
    }
    return s;
  }

  // Heights written straight into the map and committed, so the document still counts as saved.
  void Fill(const std::function<int16_t(int32_t, int32_t)>& height) {
    TTerrainHeightMap& map = *Form->GetHeightMap();
    for (int32_t y = 0; y < map.GetHeight(); ++y)
      for (int32_t x = 0; x < map.GetWidth(); ++x) map.SetValue(x, y, height(x, y));
    Form->CommitHeightMap();
  }
  // A w x h map in place of the first one; the history starts after it.
  void UseMap(int32_t w, int32_t h) {
    auto map = std::make_unique<TTerrainHeightMap>(w, h);
    map->SetExtents(float(w) * 10, float(h) * 10, Form->GetHeightMap()->HeightScale);
    auto step = std::make_unique<TReplaceHeightMapUndo>(Form.get(), std::move(map));
    step->Redo();
    Form->PushUndo(step.release());
    Form->GetUndoList().Clear();
  }

  std::string Path(const std::string& name) const { return Dir.File(name); }
};

// A recognisable map with negative and positive heights.
int16_t Painted(int32_t x, int32_t y) { return int16_t((x * 7 + y * 13) % 2000 - 300); }

// Heights above the lowest, scaled to 0..top as the exporters do, truncated toward zero.
std::vector<int64_t> Spread(const TMapState& s, int64_t top) {
  const auto [lo, hi] = std::minmax_element(s.Cells.begin(), s.Cells.end());
  std::vector<int64_t> out;
  for (int16_t h : s.Cells) out.push_back(*hi == *lo ? 0 : (int64_t(h) - *lo) * top / (*hi - *lo));
  return out;
}

std::string Joined(const std::vector<int64_t>& values) {
  std::string out;
  for (int64_t v : values) out += (out.empty() ? "" : " ") + std::to_string(v);
  return out;
}

// The line of a reader's output that starts with prefix.
std::string LineStarting(const std::string& text, const std::string& prefix) {
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(prefix, 0) == 0) return line;
  return "<none>";
}

using TFixture = PluginEntries;

// One entry of a module: how the test prepares the map, files and answers, and what it checks
// afterwards. Exports leave the map as it was (their step is empty).
struct TEntryRow {
  const char* Menu;
  const char* Caption;
  bool ChangesDocument;
  std::function<void(TFixture&)> Prepare;
  std::function<void(TFixture&, const TMapState& before, const TMapState& after)> Check;
};

// The Python writer of a DarkBasic tile: sx, sz, width, depth, then the heights row by row.
void WriteMatrixWithPython(const std::string& path, int sx, int sz, const std::vector<float>& heights) {
  std::string values;
  for (float v : heights) values += (values.empty() ? "" : ",") + std::to_string(v);
  const std::string format = "<iiff" + std::to_string(heights.size()) + "f";
  ASSERT_EQ(RunCommand("python3 -c \"import struct;open('" + path + "','wb').write(struct.pack('" + format + "'," +
                       std::to_string(sx) + "," + std::to_string(sz) + ",1.0,1.0," + values + "))\""),
            0);
}

// An ESRI ASCII grid turned by gdal_translate into the target format with options.
void WriteRasterWithGdal(const std::string& target, const std::vector<std::string>& rows, int cols,
                         double cell, const std::string& options) {
  const std::string asc = target + ".asc";
  {
    std::ofstream out(asc);
    out << "ncols " << cols << "\nnrows " << rows.size() << "\nxllcorner 0\nyllcorner 0\ncellsize " << cell
        << "\nNODATA_value -9999\n";
    for (const auto& r : rows) out << r << "\n";
  }
  ASSERT_EQ(RunCommand("gdal_translate -q " + options + " '" + asc + "' '" + target + "'"), 0);
}

const std::vector<TEntryRow>& EntryRows() {
  using S = TMapState;
  static const std::vector<TEntryRow> rows = {
      // --- corekit ---
      {"Plugins", "Raise / Lower Heightmap...", true,
       [](TFixture& t) {
         t.Fill([](int32_t x, int32_t y) { return x == 5 && y == 5 ? int16_t(32757) : Painted(x, y); });
         t.Dialogs.ModalAnswers.push_back([](QObject& w) {
           Child<TConvertEdit>(w, "RaiseBy")->SetValue(25);
           return Press(w, "OkBtn");
         });
       },
       [](TFixture&, const S& before, const S& after) {
         S expected = before;
         for (int16_t& h : expected.Cells) h = int16_t(std::min(32767, h + 25));  // the top holds
         EXPECT_EQ(after, expected);
       }},
      {"Plugins", "Edit Single Point...", true,
       [](TFixture& t) {
         t.Fill(Painted);
         t.Dialogs.ModalAnswers.push_back([](QObject& w) {
           Child<TIntegerEdit>(w, "XEdit")->SetIntValue(3);
           Child<TIntegerEdit>(w, "YEdit")->SetIntValue(2);
           Child<TIntegerEdit>(w, "ValueEdit")->SetIntValue(-500);
           Press(w, "SetHeightBtn");
           return Press(w, "CloseBtn");
         });
       },
       [](TFixture&, const S& before, const S& after) {
         S expected = before;
         expected.Cells[2 * size_t(before.W) + 3] = -500;
         EXPECT_EQ(after, expected);
       }},
      {"Plugins", "Scale Heightmap...", true,
       [](TFixture& t) {
         t.Fill(Painted);
         t.Dialogs.ModalAnswers.push_back([](QObject& w) {
           Child<TFloatEdit>(w, "ScaleBy")->SetValue(0.5f);
           return Press(w, "OKBtn");
         });
       },
       [](TFixture&, const S& before, const S& after) {
         S expected = before;
         for (int16_t& h : expected.Cells) h = int16_t(std::trunc(h * 0.5f));
         EXPECT_EQ(after, expected);
       }},
      {"File/Export", "Export Normal Map", false,
       [](TFixture& t) {
         t.Fill([](int32_t, int32_t) { return int16_t(40); });  // flat: every pixel faces up
         const std::string file = t.Path("normals.bmp");
         t.Dialogs.ModalAnswers.push_back([file](QObject& w) {
           Child<QLineEdit>(w, "Filename")->setText(QString::fromStdString(file));
           Child<TIntegerEdit>(w, "Width")->SetIntValue(4);
           Child<TIntegerEdit>(w, "Height")->SetIntValue(3);
           return Press(w, "OKBtn");
         });
       },
       [](TFixture& t, const S&, const S&) {
         EXPECT_EQ(lwreaders::ImageSize(t.Path("normals.bmp")), "4 3");
         const std::string rgb = lwreaders::ImagePixels(t.Path("normals.bmp"), "rgb");
         ASSERT_EQ(rgb.size(), 4u * 3u * 3u);
         // Up is one channel at its top (254), the other two in the middle (127).
         std::vector<uint8_t> first(rgb.begin(), rgb.begin() + 3);
         std::sort(first.begin(), first.end());
         EXPECT_EQ(first, (std::vector<uint8_t>{127, 127, 254}));
         for (size_t i = 3; i < rgb.size(); ++i) EXPECT_EQ(rgb[i], rgb[i % 3]) << i;
       }},
      {"Plugins", "Select Height Range", true,
       [](TFixture& t) {
         t.Fill(Painted);
         t.Dialogs.ModalAnswers.push_back([](QObject& w) {
           Child<TConvertEdit>(w, "SelectHighest")->SetValue(200);
           Child<TConvertEdit>(w, "SelectLowest")->SetValue(100);
           return Press(w, "OkBtn");
         });
       },
       [](TFixture&, const S& before, const S& after) {
         S expected = before;
         expected.HasMask = true;
         for (int16_t h : before.Cells) expected.Mask.push_back(h >= 100 && h <= 200 ? 1 : 0);
         EXPECT_EQ(after, expected);
       }},
      {"File/Import", "Import Terragen .ter file...", true,
       [](TFixture& t) {
         t.Fill(Painted);
         WriteRasterWithGdal(t.Path("gdal.ter"), {"0 100 200", "300 400 -50.5"}, 3, 10,
                             "-of Terragen -co MINUSERPIXELVALUE=-50.5 -co MAXUSERPIXELVALUE=400");
         t.Dialogs.FileAnswers.push_back(t.Path("gdal.ter"));
       },
       [](TFixture& t, const S&, const S& after) {
         // The map takes the file's size; GDAL's rows, top first, are the map's rows.
         const std::vector<double> metres = lwreaders::GdalValues(t.Path("gdal.ter"));
         ASSERT_EQ(metres.size(), 6u);
         ASSERT_EQ(after.W, 3);
         ASSERT_EQ(after.H, 2);
         EXPECT_FLOAT_EQ(after.WorldWidth, 30.0f);
         for (int32_t y = 0; y < 2; ++y)
           for (int32_t x = 0; x < 3; ++x)
             EXPECT_NEAR(after.At(x, y) * double(after.MapHeightScale), metres[size_t((1 - y) * 3 + x)], 0.02)
                 << x << "," << y;
       }},
      {"File/Export", "Export Terragen .ter file...", false,
       [](TFixture& t) {
         t.Fill(Painted);
         t.Dialogs.FileAnswers.push_back(t.Path("out.ter"));
       },
       [](TFixture& t, const S& before, const S&) {
         const std::string info = lwreaders::GdalInfo(t.Path("out.ter"));
         EXPECT_NE(info.find("Driver: Terragen"), std::string::npos) << info;
         EXPECT_NE(info.find("Size is " + std::to_string(before.W) + ", " + std::to_string(before.H)),
                   std::string::npos)
             << info;
         // GDAL's first row is the map's last. The vertical unit is GDAL's choice: taken from the
         // highest and lowest samples, it must give every other altitude to within one unit.
         const std::vector<double> values = lwreaders::GdalValues(t.Path("out.ter"));
         ASSERT_EQ(values.size(), before.Cells.size());
         auto gdal = [&](size_t cell) { return values[(before.H - 1 - cell / before.W) * before.W + cell % before.W]; };
         const auto [lo, hi] = std::minmax_element(before.Cells.begin(), before.Cells.end());
         const size_t low = size_t(lo - before.Cells.begin()), high = size_t(hi - before.Cells.begin());
         const double unit = (gdal(high) - gdal(low)) / (*hi - *lo);
         EXPECT_GT(unit, 0.0);
         for (size_t cell = 0; cell < before.Cells.size(); cell += 997)
           EXPECT_NEAR(gdal(cell) - gdal(low), (before.Cells[cell] - *lo) * unit, unit) << cell;
       }},
      {"Plugins", "View terrain in Tester...", false,
       [](TFixture& t) {
         t.UseMap(64, 32);
         t.Fill(Painted);
       },
       [](TFixture& t, const S&, const S&) {
         ASSERT_EQ(t.Dialogs.Messages.size(), 1u);
         EXPECT_EQ(t.Dialogs.Messages[0].Text, "Tester can only display square height maps at present.");
         EXPECT_TRUE(t.Dialogs.ModalWindows.empty());
       }},
      {"File/Export", "Export Objects", false,
       [](TFixture& t) { t.Dialogs.FileAnswers.push_back(t.Path("world.mes")); },
       [](TFixture& t, const S&, const S&) {
         EXPECT_EQ(lwreaders::ReadMes(t.Path("world.mes")), "objects 0\ninserts 0\n");
       }},
      // --- kestrelout ---
      {"File/Export", "HMP5 Exporter", false,
       [](TFixture& t) {
         t.Fill(Painted);
         const std::string folder = t.Dir.Path().string();
         t.Dialogs.ModalAnswers.push_back([folder](QObject& w) {
           Child<QLineEdit>(w, "FolderEdit")->setText(QString::fromStdString(folder));
           Child<QLineEdit>(w, "PrefixEdit")->setText("land");
           Child<TIntegerEdit>(w, "Mx")->SetIntValue(2);
           Child<TIntegerEdit>(w, "My")->SetIntValue(2);
           return Press(w, "OkBtn");
         });
       },
       [](TFixture& t, const S& before, const S&) {
         ASSERT_EQ(t.Dialogs.Messages.size(), 1u);
         EXPECT_EQ(t.Dialogs.Messages[0].Text, "Export Complete");
         // The last tile: samples 128..255 both ways, heights above the tile's lowest.
         const std::string tile = lwreaders::ReadHmp5(t.Path("land_1_1.hmp"));
         EXPECT_EQ(LineStarting(tile, "verts").substr(0, 20), "verts 16384 rows 128") << tile.substr(0, 200);
         std::vector<int64_t> heights;
         int16_t lowest = 32767;
         for (int32_t y = 128; y < 256; ++y)
           for (int32_t x = 128; x < 256; ++x) lowest = std::min(lowest, before.At(x, y));
         for (int32_t y = 128; y < 256; ++y)
           for (int32_t x = 128; x < 256; ++x) heights.push_back(before.At(x, y) - lowest);
         EXPECT_EQ(LineStarting(tile, "heights"), "heights " + Joined(heights));
         const std::string info = lwreaders::AssimpInfo(t.Path("land_1_1.hmp"));
         // assimp builds the 128 x 128 grid as two triangles per square.
         EXPECT_NE(info.find("Faces:              32258"), std::string::npos) << info;
       }},
      // --- mapwell ---
      {"File/Import", "Import GIS File...", true,
       [](TFixture& t) {
         t.Fill(Painted);
         const std::string tif = t.Path("ints.tif");
         WriteRasterWithGdal(tif, {"1 2 3", "4 -9999 6"}, 3, 2.5, "-of GTiff -ot Int16");
         t.Dialogs.ModalAnswers.push_back([tif](QObject& w) {
           Child<QLineEdit>(w, "FilenameEdit")->setText(QString::fromStdString(tif));
           Child<TConvertEdit>(w, "StartAtX")->SetValue(2);
           Child<TConvertEdit>(w, "StartAtY")->SetValue(1);
           return Press(w, "OkBtn");
         });
       },
       [](TFixture& t, const S& before, const S& after) {
         ASSERT_TRUE(t.Dialogs.Messages.empty()) << t.Dialogs.Messages[0].Text;
         // GDAL's values at (2, 1), top row first; no-data becomes 0.
         const std::vector<double> values = lwreaders::GdalValues(t.Path("ints.tif"));
         ASSERT_EQ(values.size(), 6u);
         S expected = after;  // the scales are the import's: checked by the undo
         expected.Cells = before.Cells;
         for (int32_t y = 0; y < 2; ++y)
           for (int32_t x = 0; x < 3; ++x) {
             const double v = values[size_t(y) * 3 + x];
             expected.Cells[size_t(1 + y) * before.W + 2 + x] = int16_t(v == -9999 ? 0 : v);
           }
         EXPECT_EQ(after, expected);
         EXPECT_EQ(after.W, before.W);
       }},
      // --- pixelferry ---
      {"File/Export", "Export Terrain as Bitmap...", false,
       [](TFixture& t) {
         t.Fill(Painted);
         const std::string file = t.Path("map.bmp");
         t.Dialogs.ModalAnswers.push_back([file](QObject& w) {
           Child<QLineEdit>(w, "Filename")->setText(QString::fromStdString(file));
           Child<QComboBox>(w, "PixelDepth")->setCurrentIndex(0);
           Child<QCheckBox>(w, "Seamless")->setChecked(false);
           return Press(w, "OKBtn");
         });
       },
       [](TFixture& t, const S& before, const S&) {
         EXPECT_EQ(lwreaders::ImageSize(t.Path("map.bmp")), "256 256");
         const std::vector<int64_t> grey = Spread(before, 255);
         EXPECT_EQ(lwreaders::ImagePixels(t.Path("map.bmp"), "gray"), std::string(grey.begin(), grey.end()));
       }},
      {"File/Import", "Import Terrain from Bitmap...", true,
       [](TFixture& t) {
         t.Fill(Painted);
         ASSERT_EQ(RunCommand("convert -size 256x256 gradient:black-white -rotate 30 -gravity center -extent 256x256 "
                              "-type TrueColor BMP3:" + t.Path("grey.bmp")),
                   0);
         t.Dialogs.FileAnswers.push_back(t.Path("grey.bmp"));
       },
       [](TFixture& t, const S& before, const S& after) {
         const std::string grey = lwreaders::ImagePixels(t.Path("grey.bmp"), "gray");
         ASSERT_EQ(grey.size(), 256u * 256u);
         S expected = before;
         for (size_t i = 0; i < grey.size(); ++i) expected.Cells[i] = uint8_t(grey[i]);
         EXPECT_EQ(after, expected);
       }},
      // --- plainout ---
      {"File/Export", "Raw Exporter", false,
       [](TFixture& t) {
         t.Fill(Painted);
         t.Dialogs.FolderAnswers.push_back(t.Dir.Path().string());
         t.Dialogs.ModalAnswers.push_back([](QObject& w) {
           Child<QLineEdit>(w, "Filename")->setText("map");
           Press(w, "ChangeDirectory");
           Child<QComboBox>(w, "RawFormat")->setCurrentIndex(2);  // 16-bit samples
           return Press(w, "OKBtn");
         });
       },
       [](TFixture& t, const S& before, const S&) {
         EXPECT_EQ(lwreaders::ReadRaw(t.Path("map.raw"), "u16"),
                   "samples 65536\n" + Joined(Spread(before, 32767)) + "\n");
       }},
      // --- quillgrid ---
      {"File/Export", "Save As DarkBasic Matrix...", false,
       [](TFixture& t) {
         t.Fill(Painted);
         const std::string folder = t.Dir.Path().string();
         t.Dialogs.ModalAnswers.push_back([folder](QObject& w) {
           Child<QLineEdit>(w, "FolderEdit")->setText(QString::fromStdString(folder));
           Child<QLineEdit>(w, "PrefixEdit")->setText("m");
           return Press(w, "OkBtn");
         });
       },
       [](TFixture& t, const S& before, const S&) {
         ASSERT_EQ(t.Dialogs.Messages.size(), 1u);
         EXPECT_EQ(t.Dialogs.Messages[0].Text, "Export Complete");
         const std::string list = lwreaders::ReadDbm(t.Path("m.gdb"));
         EXPECT_NE(list.find(" 4 4\nm_0_0.dbm m_0_0.bmp"), std::string::npos) << list;
         // The first tile: 64 x 64 samples from the corner, heights in metres.
         const std::string tile = lwreaders::ReadDbm(t.Path("m_0_0.dbm"));
         EXPECT_EQ(LineStarting(tile, "tile").substr(0, 10), "tile 63 63");
         std::istringstream values(tile.substr(tile.find('\n') + 1));
         std::vector<double> read;
         for (double v; values >> v;) read.push_back(v);
         ASSERT_EQ(read.size(), 64u * 64u);
         for (int32_t y = 0; y < 64; ++y)
           for (int32_t x = 0; x < 64; ++x)
             EXPECT_FLOAT_EQ(float(read[size_t(y) * 64 + x]), float(before.At(x, y) * before.MapHeightScale))
                 << x << "," << y;
       }},
      {"File/Import", "Import From DarkBasic Matrix...", true,
       [](TFixture& t) {
         t.Fill(Painted);
         const float s = t.Form->GetHeightMap()->HeightScale;
         WriteMatrixWithPython(t.Path("in.dbm"), 2, 1, {5 * s, -7 * s, 0, 1000 * s, 3 * s, -2 * s});
         t.Dialogs.FileAnswers.push_back(t.Path("in.dbm"));
       },
       [](TFixture& t, const S& before, const S& after) {
         // The tile as Python's struct reads it, in height units, lands in the top-left corner.
         const std::string tile = lwreaders::ReadDbm(t.Path("in.dbm"));
         std::istringstream values(tile.substr(tile.find('\n') + 1));
         S expected = before;
         for (int32_t y = 0; y < 2; ++y)
           for (int32_t x = 0; x < 3; ++x) {
             double v = 0;
             values >> v;
             expected.Cells[size_t(y) * before.W + x] = int16_t(std::lround(v / before.MapHeightScale));
           }
         EXPECT_EQ(after, expected);
       }},
  };
  return rows;
}

TEST_F(PluginEntries, EveryEntryRunsFromItsMenuAsOneStepThatUndoAndRedoReplayExactly) {
  ASSERT_EQ(Form->PluginEntries().Count(), int32_t(EntryRows().size()));
  for (const TEntryRow& row : EntryRows()) {
    SCOPED_TRACE(row.Caption);
    // Each entry on a fresh window: the settings, selection and history of the last stay behind.
    Form.reset();
    Dialogs.Messages.clear();
    Dialogs.ModalWindows.clear();
    Form = std::make_unique<THeightMapEditorForm>();
    row.Prepare(*this);
    if (HasFatalFailure()) return;
    Form->GetUndoList().Clear();
    const bool savedBefore = Form->TerrainSaved();
    const TMapState before = State();

    QAction* item = Item(row.Menu, row.Caption);
    ASSERT_NE(item, nullptr) << row.Menu;
    const TPluginList& entries = Form->PluginEntries();
    for (int32_t i = 0; i < entries.Count(); ++i) {
      if (entries.Get(i)->Name == row.Caption) {
        EXPECT_EQ(entries.Get(i)->Author,
                  std::string(row.Caption) == "Import GIS File..." ? "Amberlode Works" : "Amberlode Works Ltd");
      }
    }
    const size_t blocks = HostLiveBlockCount();
    item->trigger();
    const TMapState after = State();
    EXPECT_EQ(HostLiveBlockCount(), blocks) << "a block the host handed out did not come back";

    EXPECT_TRUE(Dialogs.ModalAnswers.empty()) << "a dialog the entry should have shown";
    EXPECT_TRUE(Dialogs.FileAnswers.empty()) << "a file question the entry should have asked";
    EXPECT_EQ(Form->GetUndoList().UndoCount(), 1);
    // A run that changed the document marks it modified; one that changed nothing (an export)
    // leaves nothing to save.
    if (savedBefore) {
      EXPECT_EQ(Form->TerrainSaved(), !row.ChangesDocument);
    }
    if (!row.ChangesDocument) {
      EXPECT_EQ(after, before);
    }
    row.Check(*this, before, after);

    Form->Action("UndoAction")->trigger();
    EXPECT_EQ(State(), before) << "undo";
    Form->Action("RedoAction")->trigger();
    EXPECT_EQ(State(), after) << "redo";
    EXPECT_EQ(Form->GetUndoList().UndoCount(), 1);
  }
}

// A raster wider and shorter than the map at (0, 0): the map takes the raster's size both ways, a
// crop of the old map, and the raster's values land in it.
TEST_F(PluginEntries, TheGISImportSizesTheMapToWhatTheRasterNeeds) {
  Fill(Painted);
  std::vector<std::string> rows;
  for (int32_t y = 0; y < 200; ++y) {
    std::string row;
    for (int32_t x = 0; x < 300; ++x) row += std::to_string((x * 3 + y * 7) % 500) + " ";
    rows.push_back(row);
  }
  const std::string tif = Path("wide.tif");
  WriteRasterWithGdal(tif, rows, 300, 1.5, "-of GTiff -ot Int32");
  Dialogs.ModalAnswers.push_back([tif](QObject& w) {
    Child<QLineEdit>(w, "FilenameEdit")->setText(QString::fromStdString(tif));
    Child<TConvertEdit>(w, "StartAtX")->SetValue(0);
    Child<TConvertEdit>(w, "StartAtY")->SetValue(0);
    return Press(w, "OkBtn");
  });
  Form->GetUndoList().Clear();
  const TMapState before = State();
  Item("File/Import", "Import GIS File...")->trigger();
  ASSERT_TRUE(Dialogs.Messages.empty()) << Dialogs.Messages[0].Text;
  const TMapState after = State();
  ASSERT_EQ(after.W, 300);
  ASSERT_EQ(after.H, 200);
  const std::vector<double> values = lwreaders::GdalValues(tif);
  ASSERT_EQ(values.size(), 300u * 200u);
  for (size_t i = 0; i < values.size(); ++i) ASSERT_EQ(after.Cells[i], int16_t(values[i])) << i;
  EXPECT_FLOAT_EQ(after.WorldWidth, 450.0f);
  EXPECT_EQ(Form->GetUndoList().UndoCount(), 1);
  Form->Action("UndoAction")->trigger();
  EXPECT_EQ(State(), before);
}

// Every importer given a damaged file (the first half of a valid one) says so, and its run is one
// empty step: cells, size, scales and selection stay exactly as they were, and a document saved
// before stays saved.
TEST_F(PluginEntries, ADamagedFileIsReportedAndLeavesTheDocumentAsItWas) {
  auto halve = [](const std::string& path) {
    const std::vector<unsigned char> bytes = ReadFileBytes(path);
    WriteFileBytes(path, std::vector<unsigned char>(bytes.begin(), bytes.begin() + bytes.size() / 2));
  };
  struct TRow {
    const char* Caption;
    std::string Message;
    std::function<void()> Prepare;
  };
  const std::vector<TRow> rows = {
      {"Import Terragen .ter file...",
       "The plug-in \"Import Terragen .ter file...\" stopped with an error: the file ends inside YPTS",
       [&] {
         WriteRasterWithGdal(Path("cut.ter"), {"0 100 200", "300 400 -50.5"}, 3, 10,
                             "-of Terragen -co MINUSERPIXELVALUE=-50.5 -co MAXUSERPIXELVALUE=400");
         halve(Path("cut.ter"));
         Dialogs.FileAnswers.push_back(Path("cut.ter"));
       }},
      {"Import Terrain from Bitmap...",
       "The plug-in \"Import Terrain from Bitmap...\" stopped with an error: the bitmap ends before its pixels do",
       [&] {
         ASSERT_EQ(RunCommand("convert -size 256x256 gradient:black-white -type TrueColor BMP3:" + Path("cut.bmp")), 0);
         halve(Path("cut.bmp"));
         Dialogs.FileAnswers.push_back(Path("cut.bmp"));
       }},
      {"Import From DarkBasic Matrix...",
       "The plug-in \"Import From DarkBasic Matrix...\" stopped with an error: the file ends early",
       [&] {
         WriteMatrixWithPython(Path("cut.dbm"), 2, 1, {5, -7, 0, 1000, 3, -2});
         halve(Path("cut.dbm"));
         Dialogs.FileAnswers.push_back(Path("cut.dbm"));
       }},
      {"Import GIS File...", "The file could not be read: " + Path("cut.tif"),
       [&] {
         const std::string tif = Path("cut.tif");
         WriteRasterWithGdal(tif, {"1 2 3", "4 5 6"}, 3, 2.5, "-of GTiff -ot Int16");
         halve(tif);
         Dialogs.ModalAnswers.push_back([tif](QObject& w) {
           Child<QLineEdit>(w, "FilenameEdit")->setText(QString::fromStdString(tif));
           return Press(w, "OkBtn");
         });
       }},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Caption);
    Fill(Painted);
    Dialogs.Messages.clear();
    row.Prepare();
    if (HasFatalFailure()) return;
    Form->GetUndoList().Clear();
    // Saved as it stands: the refusal leaves nothing to save, so closing asks nothing.
    ASSERT_TRUE(Form->SaveProject(Path("before.kpj")));
    ASSERT_TRUE(Form->TerrainSaved());
    const TMapState before = State();
    const size_t blocks = HostLiveBlockCount();
    QAction* item = Item("File/Import", row.Caption);
    ASSERT_NE(item, nullptr);
    item->trigger();
    EXPECT_EQ(State(), before);
    ASSERT_EQ(Dialogs.Messages.size(), 1u) << "a damaged file must be reported";
    EXPECT_EQ(Dialogs.Messages[0].Text, row.Message);
    EXPECT_EQ(Form->GetUndoList().UndoCount(), 1);
    EXPECT_TRUE(Form->TerrainSaved()) << "a refused import marked the document changed";
    EXPECT_EQ(HostLiveBlockCount(), blocks);
    EXPECT_TRUE(Dialogs.FileAnswers.empty() && Dialogs.ModalAnswers.empty());
  }
}

// An export that cannot write its file (a folder holds the name) says so, naming the file and the
// reason (a window that writes while open says it there and stays open; a save dialog's says it
// and asks again), leaves no file, and its run is still one step that changes nothing.
TEST_F(PluginEntries, AnExportThatCannotWriteItsFileSaysSo) {
  struct TRow {
    const char* Caption;
    std::string File;
    std::function<void(const std::string&)> Answer;
    std::string Said = "The export could not write these files:\n" + File + ": Is a directory";
  };
  const std::string kIsAFolder = std::strerror(EISDIR);
  const std::vector<TRow> rows = {
      {"Raw Exporter", Path("taken.raw"),
       [&](const std::string&) {
         Dialogs.FolderAnswers.push_back(Dir.Path().string());
         Dialogs.ModalAnswers.push_back([](QObject& w) {
           Child<QLineEdit>(w, "Filename")->setText("taken");
           Press(w, "ChangeDirectory");
           return Press(w, "OKBtn");
         });
       },
       // Refused at OK, before the export's work.
       "The heightmap could not be saved to " + Path("taken.raw") + ": " + kIsAFolder + "."},
      {"Export Terrain as Bitmap...", Path("taken.bmp"),
       [&](const std::string& file) {
         Dialogs.ModalAnswers.push_back([file](QObject& w) {
           Child<QLineEdit>(w, "Filename")->setText(QString::fromStdString(file));
           return Press(w, "OKBtn");
         });
       },
       "The picture could not be saved to " + Path("taken.bmp") + ": " + kIsAFolder + "."},
      {"Export Terragen .ter file...", Path("taken.ter"),
       [&](const std::string& file) { Dialogs.FileAnswers.push_back(file); },
       "The terrain could not be saved to " + Path("taken.ter") + ": " + kIsAFolder + "."},
      {"Export Objects", Path("taken.mes"), [&](const std::string& file) { Dialogs.FileAnswers.push_back(file); },
       "The objects could not be saved to " + Path("taken.mes") + ": " + kIsAFolder + "."},
  };
  Fill(Painted);
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Caption);
    fs::create_directory(row.File);
    Dialogs.Messages.clear();
    row.Answer(row.File);
    Form->GetUndoList().Clear();
    const TMapState before = State();
    QAction* item = Item("File/Export", row.Caption);
    ASSERT_NE(item, nullptr);
    item->trigger();
    EXPECT_EQ(LastMessage(), row.Said);
    EXPECT_TRUE(fs::is_directory(row.File));
    EXPECT_EQ(State(), before);
    EXPECT_EQ(Form->GetUndoList().UndoCount(), 1);
    EXPECT_TRUE(Dialogs.FileAnswers.empty() && Dialogs.ModalAnswers.empty() && Dialogs.FolderAnswers.empty());
  }
  // Nothing but the four folders: no temporary file stays behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(Dir.Path()), fs::directory_iterator()), 4);
}

// The run of a module that writes the given cells, each to 12345.
TPlugin Writer(std::vector<std::pair<int32_t, int32_t>> cells) {
  static std::vector<std::pair<int32_t, int32_t>> pending;
  pending = std::move(cells);
  TPlugin plugin;
  plugin.Name = "Writer";
  plugin.RunFunc = [](TPluginHostTable* host, int32_t) {
    for (auto [x, y] : pending) host->SetHeight(x, y, 12345);
  };
  return plugin;
}

// Undo of a run gives back the cells of the run's rectangle, widened by one cell toward the
// origin; the rectangle shows as the cells that undo writes over a marker put everywhere after
// the run.
TEST_F(PluginEntries, UndoOfARunRestoresExactlyTheCellsOfItsRectangle) {
  struct TCase {
    std::vector<std::pair<int32_t, int32_t>> Writes;
    int32_t Left, Bottom, Right, Top;
  };
  const TCase cases[] = {{{{0, 0}}, 0, 0, 1, 1}, {{{10, 20}, {30, 5}}, 9, 4, 31, 21}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Right);
    Fill(Painted);
    Form->GetUndoList().Clear();
    Form->RunPluginEntry(Writer(c.Writes));
    for (auto [x, y] : c.Writes) EXPECT_EQ(Form->GetHeightMap()->GetValue(x, y), 12345);
    TTerrainHeightMap& map = *Form->GetHeightMap();
    for (int32_t y = 0; y < map.GetHeight(); ++y)
      for (int32_t x = 0; x < map.GetWidth(); ++x) map.SetValue(x, y, 32000);
    Form->Action("UndoAction")->trigger();
    int32_t left = 1 << 30, bottom = 1 << 30, right = -1, top = -1;
    for (int32_t y = 0; y < map.GetHeight(); ++y)
      for (int32_t x = 0; x < map.GetWidth(); ++x)
        if (map.GetValue(x, y) != 32000) {
          EXPECT_EQ(map.GetValue(x, y), Painted(x, y)) << x << "," << y;
          left = std::min(left, x), right = std::max(right, x + 1);
          bottom = std::min(bottom, y), top = std::max(top, y + 1);
        }
    EXPECT_EQ(left, c.Left);
    EXPECT_EQ(bottom, c.Bottom);
    EXPECT_EQ(right, c.Right);
    EXPECT_EQ(top, c.Top);
  }
}

// The build's small test modules in a folder of the test's own, with what else a case needs.
class TestModules : public EditorFixture {
protected:
  void SetUp() override {}  // each test fills its folder first, then opens the window on it
  void TearDown() override {
    EditorFixture::TearDown();
    THeightMapEditorForm::SetPluginFolder("");
  }
  void CopyModule(const std::string& from, const std::string& name) {
    ASSERT_TRUE(fs::exists(from)) << from;
    fs::copy_file(from, Modules.File(name));
  }
  void Open() {
    THeightMapEditorForm::SetPluginFolder(Modules.Path().string());
    EditorFixture::SetUp();
  }
  static std::string Built(const std::string& name) { return std::string(LW_EDITOR_TEST_MODULE_DIR) + "/" + name; }
  std::vector<std::string> LoadedEntries() const {
    std::vector<std::string> out;
    const TPluginList& list = Form->PluginEntries();
    for (int32_t i = 0; i < list.Count(); ++i)
      out.push_back(fs::path(list.Get(i)->FileName).filename().string() + ": " + list.Get(i)->Name);
    return out;
  }
  TTempDir Modules;
};

TEST_F(TestModules, ModulesThatCannotServeAreSkippedAndTheOthersLoad) {
  WriteFileBytes(Modules.File("a_text.kpi"), {'j', 'u', 's', 't', ' ', 't', 'e', 'x', 't', '\n'});
  for (const char* name : {"refused_version3.kpi", "refused_version5.kpi", "refused_no_run.kpi",
                           "refused_unresolved.kpi", "loads_fine.kpi"})
    CopyModule(Built(name), name);
  CopyModule(BuildPluginFolder() + "/plainout.kpi", "plainout.kpi");
  Open();
  EXPECT_EQ(LoadedEntries(), (std::vector<std::string>{"loads_fine.kpi: Load check", "plainout.kpi: Raw Exporter"}));
  // The module that loads runs: one step, its one write.
  Form->RunPluginEntry(*Form->PluginEntries().Get(0));
  EXPECT_EQ(Form->GetHeightMap()->GetValue(0, 0), 1);
  EXPECT_EQ(Form->GetUndoList().UndoCount(), 1);
}

// A module that throws or fails while loading never stops the editor: it is skipped, and the user
// learns its name and reason once after the window shows and on the Plugin Manager's own page.
TEST_F(TestModules, ModulesThatFailWhileLoadingAreNamedWithTheirReason) {
  WriteFileBytes(Modules.File("a_text.kpi"), {'j', 'u', 's', 't', ' ', 't', 'e', 'x', 't', '\n'});
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"a_text.kpi", "it could not be loaded ("},
      {"misbehave_info1.kpi", "GetPluginDLLInfo gave no list of entries the host can read"},
      {"misbehave_info6.kpi", "GetPluginDLLInfo stopped with an error: info throws"},
      {"refused_no_run.kpi", "it does not export RunPlugin"},
      {"refused_unresolved.kpi", "it could not be loaded ("},
      {"refused_version3.kpi", "it is made for interface version 3, not 4"},
      {"refused_version_throws.kpi", "GetInterfaceVersion stopped with an error: version throws"},
  };
  for (const auto& [name, reason] : refused)
    if (name != "a_text.kpi") CopyModule(Built(name), name);
  CopyModule(Built("loads_fine.kpi"), "zz_loads_fine.kpi");
  Open();
  EXPECT_EQ(LoadedEntries(), (std::vector<std::string>{"zz_loads_fine.kpi: Load check"}));
  EXPECT_EQ(Form->PluginEntries().Get(0)->ModuleIndex, 0);
  EXPECT_TRUE(Dialogs.Messages.empty()) << "nothing is said before the window shows";

  Show();
  QTest::qWait(50);
  ASSERT_EQ(Dialogs.Messages.size(), 1u);
  const std::string& text = Dialogs.Messages[0].Text;
  EXPECT_EQ(text.rfind("These plug-ins were not loaded:", 0), 0u) << text;
  for (const auto& [name, reason] : refused) EXPECT_NE(text.find(name + ": " + reason), std::string::npos) << text;
  Form->hide();
  Show();
  QTest::qWait(50);
  EXPECT_EQ(Dialogs.Messages.size(), 1u) << "said once";

  std::vector<std::pair<std::string, std::string>> rows;
  std::string keyword;
  Dialogs.ModalAnswers.push_back([&](QObject& w) {
    auto& form = static_cast<TPluginsForm&>(w);
    keyword = form.property("HelpKeyword").toString().toStdString();
    EXPECT_EQ(form.PageControl->count(), 4);
    EXPECT_EQ(form.PageControl->tabText(3).toStdString(), "Not Loaded");
    for (int i = 0; form.NotLoadedListView && i < form.NotLoadedListView->topLevelItemCount(); ++i) {
      const QTreeWidgetItem* row = form.NotLoadedListView->topLevelItem(i);
      rows.emplace_back(fs::path(row->text(0).toStdString()).filename().string(),
                        row->text(1).toStdString().substr(0, refused[size_t(i)].second.size()));
    }
    return TModalResult::Cancel;
  });
  Form->Action("PluginsAction")->trigger();
  EXPECT_EQ(rows, refused);
  EXPECT_EQ(keyword, "pluginmanager.htm");
}

TEST_F(TestModules, TheInterfaceModuleGetsTheAnswersOfTheRealTable) {
  CopyModule(Built("api_probe.kpi"), "api_probe.kpi");
  Open();
  const std::string report = Dir.File("report.txt");
  std::optional<TScopedEnv> reportTo(std::in_place, "LW_API_PROBE_REPORT", report.c_str());
  TTerrainHeightMap& map = *Form->GetHeightMap();
  for (int32_t y = 0; y < map.GetHeight(); ++y)
    for (int32_t x = 0; x < map.GetWidth(); ++x) map.SetValue(x, y, int16_t(x - y));
  Form->CommitHeightMap();
  Form->GetUndoList().Clear();
  Dialogs.FileAnswers = {Dir.File("in.ter"), std::nullopt};
  QAction* item = nullptr;
  for (QAction* a : Form->Menu("Plugins")->actions())
    if (a->text() == "Probe every slot of the host table 40chr") item = a;
  ASSERT_NE(item, nullptr);
  item->trigger();
  reportTo.reset();
  const std::vector<unsigned char> bytes = ReadFileBytes(report);
  const std::string text(bytes.begin(), bytes.end());
  // Heights x - y: lowest -255, highest 255; the resize to the same size succeeds, so the corner
  // gets 255 - 255 + 1. The normal leans against x and with y, by equal amounts. The open question
  // is answered and copied out, the save question cancelled; the texture is the project's 64 x 64.
  EXPECT_EQ(text, "w=256 h=256 xs=1 ys=1 min=-255 max=255 resized=1 got=1 normal=-0.249164,0.935861,0.249164 "
                  "open=1:" + Dir.File("in.ter") + " save=0:null "
                  "key=Software\\Amberlode Works\\Korvalen3d\\Plugins\\ApiTestPlugin calloc=0 "
                  "texture=64x64:object");
  EXPECT_EQ(Form->GetHeightMap()->GetValue(255, 255), 1);
  // The probe doubled the tile size and raised the height scale by one, inside its one step.
  const float tile = Form->GetProjectSettings().TileSize, scale = Form->GetProjectSettings().HeightScale;
  EXPECT_EQ(Form->GetUndoList().UndoCount(), 1);
  Form->Action("UndoAction")->trigger();
  EXPECT_EQ(Form->GetHeightMap()->GetValue(255, 255), 0);
  EXPECT_NE(Form->GetProjectSettings().TileSize, tile);
  EXPECT_NE(Form->GetProjectSettings().HeightScale, scale);
  EXPECT_EQ(Form->GetUndoList().RedoCount(), 1);
}

}  // namespace

namespace {

// Every file under a folder with its bytes, to tell what a run wrote or changed.
std::map<std::string, std::string> FilesUnder(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file()) {
      std::ifstream in(e.path(), std::ios::binary);
      files[e.path().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
  return files;
}

// Types folder and name into an exporter's window the way its fields take them (a folder and a
// prefix, a folder and a file name or base name, or one whole path) and gives the name of its OK
// button; null for a window without a typed name (it asks through a save dialog). Tile counts a window shows
// are set to 2 x 2, below the vertex count that asks first.
const char* FillExportWindow(QObject& w, const std::string& folder, const std::string& name,
                             bool* takesPrefix = nullptr) {
  auto* folderEdit = w.findChild<QLineEdit*>("FolderEdit");
  auto* prefixEdit = w.findChild<QLineEdit*>("PrefixEdit");
  auto* directory = w.findChild<QLineEdit*>("Directory");
  auto* fileName = w.findChild<QLineEdit*>("Filename");
  auto* baseName = w.findChild<QLineEdit*>("Name");
  auto* prefixName = w.findChild<QLineEdit*>("BaseName");  // the start of several files' names
  for (const char* tiles : {"Mx", "My"})
    if (auto* edit = w.findChild<TIntegerEdit*>(tiles); edit && edit->isVisibleTo(static_cast<QWidget*>(&w)))
      edit->SetIntValue(2);
  if (takesPrefix) *takesPrefix = false;
  if ((folderEdit && prefixEdit) || (directory && prefixName)) {
    (folderEdit ? folderEdit : directory)->setText(QString::fromStdString(folder));
    (prefixEdit ? prefixEdit : prefixName)->setText(QString::fromStdString(name));
    if (takesPrefix) *takesPrefix = true;
  } else if (directory && (fileName || baseName)) {
    directory->setText(QString::fromStdString(folder));
    // A base name (the mesh export's) is the prefix of the tiles' files, and the whole name of the
    // one file of a single tile: it is taken as a file's name.
    (fileName ? fileName : baseName)->setText(QString::fromStdString(name));
  } else if (fileName) {
    fileName->setText(QString::fromStdString(folder.empty() ? name : folder + "/" + name));
  } else {
    return nullptr;
  }
  for (const char* ok : {"OkBtn", "OKBtn", "OkButton"})
    if (w.findChild<QPushButton*>(ok)) return ok;
  return nullptr;
}

}  // namespace

// Every writer: each exporter the host lists and each save and export of the program's File menu
// (a writer added to either list joins by itself), against each way a name can be wrong. A writer
// takes its name in a window of its own, found by its fields' names, or through the save dialog.
// The file is written in the folder the window or dialog shows, or the refusal is said and the
// window stays open or the dialog asks again; nothing is written anywhere else (the current folder
// is the test's folder).
TEST_F(PluginEntries, EveryWriterWritesWhereItSaysOrRefusesAskingAgain) {
  struct TWriter {
    std::string Name;
    std::function<void()> Run;
  };
  std::vector<TWriter> writers;
  for (int32_t i = 0; i < Form->PluginEntries().Count(); ++i) {
    const TPlugin* entry = Form->PluginEntries().Get(i);
    if (entry->Kind == pkExporter) writers.push_back({entry->Name, [this, entry] { Form->RunPluginEntry(*entry); }});
  }
  const size_t moduleWriters = writers.size();
  for (const TActionEntry& e : MainActionEntries()) {
    const std::string menu = e.Menu, caption = e.Caption;
    if (menu.rfind("File", 0) != 0 || (caption.rfind("Save", 0) != 0 && caption.rfind("Export", 0) != 0)) continue;
    writers.push_back({caption, [this, name = e.Name] {
                         QAction* action = Form->Action(name);
                         EXPECT_TRUE(action->isEnabled()) << name;
                         action->trigger();
                       }});
  }
  // The texture window's writers, as the window lists them: each row opens the window (Ctrl+E), has
  // it generate (what is saved from it is what it made) and presses the writer.
  std::vector<std::string> textureWriters;
  {
    const TTerrainTextureGeneratorForm window(nullptr);
    for (const QPushButton* button : window.WriterButtons()) textureWriters.push_back(button->objectName().toStdString());
  }
  for (const std::string& button : textureWriters)
    writers.push_back({"Texture Settings: " + button, [this, button] {
                         Dialogs.ModalAnswers.push_front([button](QObject& window) {
                           Child<QPushButton>(window, "GenerateButton")->click();
                           Child<QPushButton>(window, button.c_str())->click();
                           return TModalResult::Cancel;
                         });
                         Form->Action("EditTextureSettingsAction")->trigger();
                       }});
  EXPECT_GE(moduleWriters, 7u) << "the modules' exporters";
  EXPECT_GE(writers.size() - moduleWriters, 8u) << "Save, Save As, the program's exports and the texture window's";
  // Export Texture writes the project's texture, once it has one.
  TDibBitmap texture(16, 16);
  Form->TakeCreatedTexture(texture);
  // Export Objects is offered while the world holds an object.
  auto* marker = new TKorMarker(nullptr);
  marker->SetName(TSimpleString("Lone"));
  Form->AddMarker(marker);

  enum class TWant { Refused, Written, Asked };
  struct TCase {
    const char* What;
    std::string Folder;  // empty: none given
    std::string Name;
    TWant Want;
    std::string Said;  // part of the message (the refusal, the failure or the question)
    // A window that takes a prefix of several files' names takes this name as it is.
    TWant WantOfPrefix = TWant::Refused;
    // The system's reason a failed write gives after the file's name, whoever wrote it.
    std::string Reason = "";
  };
  const std::string out = Path("out"), readOnly = Path("read-only");
  const std::vector<TCase> cases = {
      {"bare name", "", "bare", TWant::Refused, ""},
      {"missing folder", Path("missing"), "m", TWant::Refused, "the folder " + Path("missing")},
      // A window whose field holds a whole path takes "/" as a folder's end: refused all the same.
      {"name with /", out, "a/b", TWant::Refused, ""},
      {"name with \\", out, "a\\b", TWant::Refused, "The name cannot hold \"\\\""},
      {"name with a control character", out, "a\tb", TWant::Refused, "control character"},
      {"name .", out, ".", TWant::Refused, "dots only"},
      {"name ..", out, "..", TWant::Refused, "dots only"},
      {"name ...", out, "...", TWant::Refused, "dots only"},
      {"name ending in a dot", out, "name.", TWant::Refused, "end in a dot"},
      {"name too long", out, std::string(kLongestFileName, 'n'), TWant::Refused, "File name too long"},
      {"written", out, "w", TWant::Written, "", TWant::Written},
      {"existing file, No", out, "w", TWant::Asked, "already exist", TWant::Asked},
      {"wrong extension", out, "x.png", TWant::Refused, " files only", TWant::Written},
      {"read-only folder", readOnly, "r", TWant::Refused, readOnly, TWant::Refused, ": " + std::string(std::strerror(EACCES))},
      {"folder the file system refuses", "/proc", "r", TWant::Refused, "/proc", TWant::Refused,
       ": " + WhyNotWritten("/proc/r")},
  };
  fs::create_directory(readOnly);
  fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
  TFilePermissionsHold hold;
  const std::string scratch = Path("scratch.kpj");
  for (const TWriter& writer : writers) {
    fs::remove_all(out);
    fs::create_directory(out);
    for (const TCase& c : cases) {
      SCOPED_TRACE(writer.Name + ": " + c.What);
      // Save asks where only for a project without a file of its own.
      ASSERT_TRUE(Form->SaveProject(scratch));
      fs::remove(scratch);
      Dialogs.Messages.clear();
      Dialogs.FileRequests.clear();
      const std::string typed = c.Folder.empty() ? c.Name : c.Folder + "/" + c.Name;
      Dialogs.FileAnswers = {typed};
      const auto before = FilesUnder(Dir.Path());
      bool open = false, filled = false, okEnabled = true, prefix = false;
      Dialogs.MessageAnswers = {c.Want == TWant::Asked ? TModalResult::No : TModalResult::Yes};
      Dialogs.ModalAnswers.push_back([&](QObject& w) {
        const char* ok = FillExportWindow(w, c.Folder, c.Name, &prefix);
        if (!ok) return TModalResult::Cancel;  // no field for a name: a window this table cannot fill
        filled = true;
        okEnabled = w.findChild<QPushButton*>(ok)->isEnabled();
        const TModalResult result = Press(w, ok);
        open = result == TModalResult::Cancel;
        return open ? TModalResult::Cancel : result;
      });
      writer.Run();
      Dialogs.ModalAnswers.clear();
      const size_t asked = Dialogs.FileRequests.size();
      ASSERT_TRUE(filled || asked > 0) << "took no name";
      // A typed name ending in a format the writer offers is told from a dot inside a name by the
      // program's list of formats: each format a save dialog offers must be on it.
      for (const TFileRequest& request : Dialogs.FileRequests)
        for (const std::string& extension : ExtensionsOfFilter(request.Filter))
          EXPECT_TRUE(IsKnownFileExtension(extension)) << extension << " of " << request.Filter;
      // After a refusal the window is still open, or the save dialog has come back.
      const bool askedAgain = filled ? open : asked >= 2;
      const TWant want = prefix ? c.WantOfPrefix : c.Want;
      const auto after = FilesUnder(Dir.Path());
      std::string said;
      for (const TMessageRequest& m : Dialogs.Messages) said += m.Text + "\n";
      if (want == TWant::Written) {
        EXPECT_FALSE(askedAgain) << said;
        for (const auto& [path, bytes] : after)
          if (!before.count(path)) {
            EXPECT_EQ(FolderOf(path), out) << path << " written outside the window's folder";
          }
        EXPECT_GT(after.size(), before.size()) << "nothing written " << said;
      } else {
        EXPECT_TRUE(askedAgain) << "the window closed or the dialog did not come back";
        EXPECT_TRUE(after == before) << "a refused run wrote or changed files: " << after.size() << " files, "
                                     << before.size() << " before";
        // A button held disabled until the fields are filled (and, in the mesh export, name an
        // existing folder) refuses without a word; a pressed one says why.
        if (okEnabled) {
          EXPECT_FALSE(said.empty()) << "refused without a word";
          EXPECT_NE(said.find(c.Said), std::string::npos) << said;
          EXPECT_NE(said.find(c.Reason), std::string::npos) << said;
        }
      }
    }
  }
  fs::permissions(readOnly, fs::perms::owner_all);
}

// An exporter window remembers what it was given only for an export that went ahead: after a folder
// it could not write and after No to replacing files, it opens again showing the last export that
// was written, as after a Cancel.
TEST_F(PluginEntries, ExporterWindowsRememberOnlyAnExportThatWentAhead) {
  const std::string out = Path("out"), readOnly = Path("read-only");
  fs::create_directory(readOnly);
  fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
  TFilePermissionsHold hold;
  int windows = 0;
  for (int32_t i = 0; i < Form->PluginEntries().Count(); ++i) {
    const TPlugin& entry = *Form->PluginEntries().Get(i);
    if (entry.Kind != pkExporter) continue;
    SCOPED_TRACE(entry.Name);
    fs::remove_all(out);
    fs::create_directory(out);
    // Fills the window and presses OK, answering every question with `answer`; true when it closed.
    auto exportTo = [&](const std::string& folder, const std::string& name, TModalResult answer) {
      bool closed = false;
      Dialogs.Messages.clear();
      Dialogs.MessageAnswers = {answer, answer};
      Dialogs.ModalAnswers.push_back([&](QObject& w) {
        const char* ok = FillExportWindow(w, folder, name);
        if (!ok) return TModalResult::Cancel;
        const TModalResult result = Press(w, ok);
        closed = result != TModalResult::Cancel;
        return closed ? result : TModalResult::Cancel;
      });
      Form->RunPluginEntry(entry);
      Dialogs.ModalAnswers.clear();
      return closed;
    };
    // What the window shows as it opens: every field's text.
    auto shown = [&] {
      std::map<std::string, std::string> fields;
      Dialogs.ModalAnswers.push_back([&](QObject& w) {
        for (const QLineEdit* edit : w.findChildren<QLineEdit*>())
          if (!edit->objectName().isEmpty()) fields[edit->objectName().toStdString()] = edit->text().toStdString();
        return TModalResult::Cancel;
      });
      Form->RunPluginEntry(entry);
      Dialogs.ModalAnswers.clear();
      return fields;
    };
    if (!exportTo(out, "v", TModalResult::Yes)) continue;  // a window this table cannot fill
    ++windows;
    ASSERT_TRUE(exportTo(out, "w", TModalResult::Yes));
    const auto remembered = shown();
    EXPECT_FALSE(exportTo(readOnly, "r", TModalResult::Yes)) << "wrote into a read-only folder";
    EXPECT_EQ(shown(), remembered) << "remembered a folder it could not write";
    EXPECT_FALSE(exportTo(out, "v", TModalResult::No)) << "replaced files without a Yes";
    EXPECT_EQ(shown(), remembered) << "remembered an export answered No";
  }
  fs::permissions(readOnly, fs::perms::owner_all);
  EXPECT_GE(windows, 5) << "Raw, Bitmap, DarkBASIC, HMP5 and Normal Map windows";
}

// Every exporter window with a typed name writes as its window's work, so the program's progress
// stands over it and the program answers: nothing of the export is in the folder as the work
// begins, all of it as the work ends. A writer that reports steps stops at the first when told to
// (as by the progress window's Abort): the files an earlier export left stay byte for byte, nothing
// else is written, nothing is said, and the window stays open with what was typed.
TEST_F(PluginEntries, EveryExporterWindowWritesAsItsWindowsWorkThatAStopLeavesUnchanged) {
  struct TWatch : QObject {
    std::function<size_t()> FilesNow;
    bool StopAtFirstStep = false;
    std::vector<TWindowWorkEvent::TStage> Stages;
    std::vector<size_t> FilesAtBeginAndEnd;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() != TWindowWorkEvent::kType) return false;
      auto* work = static_cast<TWindowWorkEvent*>(event);
      if (work->Stage != TWindowWorkEvent::Step) FilesAtBeginAndEnd.push_back(FilesNow());
      if (work->Stage == TWindowWorkEvent::Step && StopAtFirstStep) work->Stop = true;
      if (Stages.empty() || Stages.back() != work->Stage) Stages.push_back(work->Stage);
      return false;
    }
  };
  using TStages = std::vector<TWindowWorkEvent::TStage>;
  const std::string out = Path("out");
  Fill(Painted);
  int stoppable = 0;
  for (int32_t i = 0; i < Form->PluginEntries().Count(); ++i) {
    const TPlugin& entry = *Form->PluginEntries().Get(i);
    if (entry.Kind != pkExporter) continue;
    SCOPED_TRACE(entry.Name);
    fs::remove_all(out);
    fs::create_directory(out);
    TWatch watch;
    watch.FilesNow = [&] { return FilesUnder(out).size(); };
    auto run = [&](bool stop) {
      watch.StopAtFirstStep = stop;
      watch.Stages.clear();
      watch.FilesAtBeginAndEnd.clear();
      Dialogs.Messages.clear();
      Dialogs.MessageAnswers = {TModalResult::Yes, TModalResult::Yes};
      bool filled = false, open = false;
      Dialogs.ModalAnswers.push_back([&](QObject& w) {
        const char* ok = FillExportWindow(w, out, "w");
        if (!ok) return TModalResult::Cancel;
        filled = true;
        const TModalResult result = Press(w, ok);
        open = result == TModalResult::Cancel;
        return open ? TModalResult::Cancel : result;
      });
      qApp->installEventFilter(&watch);
      Form->RunPluginEntry(entry);
      qApp->removeEventFilter(&watch);
      Dialogs.ModalAnswers.clear();
      return std::make_pair(filled, open);
    };

    const auto [filled, openAfterWrite] = run(false);
    if (!filled) continue;
    const auto written = FilesUnder(Dir.Path());
    EXPECT_FALSE(openAfterWrite);
    const bool stepped = watch.Stages == TStages{TWindowWorkEvent::Begin, TWindowWorkEvent::Step, TWindowWorkEvent::End};
    EXPECT_TRUE(stepped || watch.Stages == (TStages{TWindowWorkEvent::Begin, TWindowWorkEvent::End}))
        << watch.Stages.size() << " changes of stage";
    ASSERT_EQ(watch.FilesAtBeginAndEnd.size(), 2u);
    EXPECT_EQ(watch.FilesAtBeginAndEnd[0], 0u) << "written before its window's work began";
    EXPECT_EQ(watch.FilesAtBeginAndEnd[1], FilesUnder(out).size()) << "written after its window's work ended";
    EXPECT_GT(watch.FilesAtBeginAndEnd[1], 0u);
    if (!stepped) continue;

    ++stoppable;
    const auto [filledAgain, openAfterStop] = run(true);
    EXPECT_TRUE(filledAgain);
    EXPECT_TRUE(openAfterStop) << "the window closed";
    EXPECT_TRUE(FilesUnder(Dir.Path()) == written) << "a stopped export changed or left files";
    for (const TMessageRequest& m : Dialogs.Messages)
      EXPECT_EQ(m.Type, TMsgDlgType::Confirmation) << "said after a stop: " << m.Text;
  }
  EXPECT_GE(stoppable, 4) << "Raw, Bitmap, DarkBASIC and HMP5 write through steps";
}
