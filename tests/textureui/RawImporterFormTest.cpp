#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/heightmap/TileHeightMap.h"
#include "platform/Dialogs.h"
#include "texture/ui/RawImporterForm.h"
#include "support/NotFiles.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

fs::path Folder() {
  fs::path p = fs::temp_directory_path() / ("lw_rawimport_" + std::to_string(::getpid()));
  fs::create_directories(p);
  return p;
}

// Heights of a 3 x 3 file, row by row, all representable in every sample type.
const int32_t kHeights[9] = {0, 1, 2, 10, 20, 30, 100, 7, 127};

std::vector<uint8_t> Samples(TElementType type, const int32_t* heights, int count) {
  std::vector<uint8_t> out;
  for (int i = 0; i < count; ++i) {
    uint8_t b[4];
    size_t n = 0;
    switch (type) {
      case etInt8: { int8_t v = int8_t(heights[i]); std::memcpy(b, &v, n = 1); break; }
      case etUInt8: { uint8_t v = uint8_t(heights[i]); std::memcpy(b, &v, n = 1); break; }
      case etInt16: { int16_t v = int16_t(heights[i]); std::memcpy(b, &v, n = 2); break; }
      case etUInt16: { uint16_t v = uint16_t(heights[i]); std::memcpy(b, &v, n = 2); break; }
      case etInt32: { int32_t v = heights[i]; std::memcpy(b, &v, n = 4); break; }
      case etUInt32: { uint32_t v = uint32_t(heights[i]); std::memcpy(b, &v, n = 4); break; }
      case etFloat: { float v = float(heights[i]); std::memcpy(b, &v, n = 4); break; }
    }
    out.insert(out.end(), b, b + n);
  }
  return out;
}

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);  // an empty vector has no data pointer
  std::fclose(f);
}

// A 2 x 2 target holding 5 everywhere, of the given type.
std::unique_ptr<TTileHeightMap> MakeTarget(TElementType type) {
  auto map = std::make_unique<TTileHeightMap>(2);
  map->SetElementType(type);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) map->SetValue(x, y, 5);
  return map;
}

// The cell as a whole number, float cells included.
int32_t Height(const TTileHeightMap& map, TElementType type, int x, int y) {
  if (type != etFloat) return map.GetValue(x, y);
  float v = 0;
  std::memcpy(&v, map.CellAddress(x, y), sizeof v);
  return static_cast<int32_t>(v);
}

void ExpectUntouched(const TTileHeightMap& map) {
  ASSERT_EQ(map.GetWidth(), 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) EXPECT_EQ(map.GetValue(x, y), 5);
}

}  // namespace

TEST(RawImporterForm, ShowsCaptionsControlsAndStartValues) {
  std::string name = "/repo/hm.raw";
  uint8_t mode = 2;
  TTileHeightMap map;
  TRawImporterForm form(nullptr, true, "/repo/", &map, &mode, name);
  EXPECT_EQ(form.windowTitle(), "Raw Import");
  EXPECT_EQ(form.objectName(), "RawImporterForm");
  for (const char* n : {"RawFilename", "RawChageFilename", "RawWidth", "RawTypes", "CombineMethod", "MethodCombo",
                        "OkButton", "CancelButton"})
    EXPECT_NE(form.findChild<QWidget*>(n), nullptr) << n;
  QStringList labels;
  for (auto* l : form.findChildren<QLabel*>()) labels << l->text();
  for (const char* t : {"Filename:", "Width:", "Type:"}) EXPECT_TRUE(labels.contains(t)) << t;
  EXPECT_EQ(form.CombineMethod->title(), "Combine Method");
  EXPECT_EQ(form.RawFilename->text(), "/repo/hm.raw");
  EXPECT_TRUE(form.RawWidth->isEditable());
  QStringList widths;
  for (int i = 0; i < form.RawWidth->count(); ++i) widths << form.RawWidth->itemText(i);
  EXPECT_EQ(widths, QStringList({"32", "64", "128", "256", "512", "1024", "2048"}));
  EXPECT_EQ(form.RawWidth->currentText(), "512");
  QStringList types;
  for (int i = 0; i < form.RawTypes->count(); ++i) types << form.RawTypes->itemText(i);
  EXPECT_EQ(types, QStringList({"Bytes", "Unsigned Bytes", "Shorts", "Unsigned Shorts", "Longs", "Unsigned Longs",
                                "Floats"}));
  EXPECT_EQ(form.RawTypes->currentText(), "Shorts");
  QStringList methods;
  for (int i = 0; i < form.MethodCombo->count(); ++i) methods << form.MethodCombo->itemText(i);
  EXPECT_EQ(methods, QStringList({"Replace", "Add", "Subtract", "Average"}));
  EXPECT_EQ(form.MethodCombo->currentIndex(), 2);
  EXPECT_FALSE(form.CombineMethod->isHidden());

  TRawImporterForm noMode(nullptr, true, "/repo/", &map, nullptr, name);
  EXPECT_TRUE(noMode.CombineMethod->isHidden());
  EXPECT_TRUE(noMode.MethodCombo->isHidden());
}

TEST(RawImporterForm, LoadsEverySampleTypeWithExactHeights) {
  const fs::path folder = Folder();
  for (int t = etInt8; t <= etFloat; ++t) {
    const auto type = static_cast<TElementType>(t);
    SCOPED_TRACE(t);
    const fs::path file = folder / ("type" + std::to_string(t) + ".raw");
    WriteFile(file, Samples(type, kHeights, 9));
    TScopedScriptedDialogs dialogs;
    std::string name;
    uint8_t mode = 0;
    auto map = MakeTarget(type);
    TRawImporterForm form(nullptr, true, folder.string(), map.get(), &mode, name);
    dialogs.FileAnswers.push_back(file.string());
    dialogs.ModalAnswers.push_back([t](QObject& w) {
      auto& f = static_cast<TRawImporterForm&>(w);
      f.RawChageFilename->click();
      f.RawWidth->setCurrentText("3");  // any whole number, not only the listed ones
      f.RawTypes->setCurrentIndex(t);
      f.MethodCombo->setCurrentIndex(3);
      f.OkButtonClick();
      return f.result() == 1 ? TModalResult::OK : TModalResult::Cancel;
    });
    ASSERT_EQ(form.ShowModal(), 1);
    ASSERT_EQ(dialogs.FileRequests.size(), 1u);
    EXPECT_EQ(dialogs.FileRequests[0].Caption, "Import RAW ");
    EXPECT_EQ(dialogs.FileRequests[0].DefaultExtension, "raw");
    EXPECT_EQ(dialogs.FileRequests[0].Filter, "RAW(*.raw)|*.raw|All Files(*.*)|*.*");
    EXPECT_TRUE(dialogs.Messages.empty());
    EXPECT_EQ(name, file.string());
    EXPECT_EQ(mode, 3);
    ASSERT_EQ(map->GetWidth(), 3);
    ASSERT_EQ(map->GetHeight(), 3);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 3; ++x) EXPECT_EQ(Height(*map, type, x, y), kHeights[y * 3 + x]) << x << "," << y;
  }
  fs::remove_all(folder);
}

TEST(RawImporterForm, RefusesBadInputAndLeavesTheMapUntouched) {
  const fs::path folder = Folder();
  const fs::path file = folder / "short.raw";
  // 3 x 3 shorts need 18 bytes; every shorter or longer file is refused.
  const std::vector<uint8_t> full = Samples(etInt16, kHeights, 9);
  struct Case {
    const char* width;
    size_t bytes;
    bool embed;
    const char* repository;
  };
  const Case cases[] = {
      {"3", 17, true, ""}, {"3", 1, true, ""}, {"3", 0, true, ""},    // file too short for the size
      {"4", 18, true, ""},                                           // too short for a larger width
      {"3", 72, true, ""}, {"3", 19, true, ""}, {"2", 18, true, ""},  // longer: another shape or width
      {"abc", 18, true, ""}, {"", 18, true, ""}, {"3.5", 18, true, ""},  // not a whole number
      {"0", 18, true, ""}, {"-3", 18, true, ""}, {"100000", 18, true, ""},  // out of range
      {"3", 18, false, "/elsewhere/"},                               // outside the repository
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.width) + " " + std::to_string(c.bytes));
    std::vector<uint8_t> bytes(full.begin(), full.begin() + std::min(c.bytes, full.size()));
    bytes.resize(c.bytes, 0);
    WriteFile(file, bytes);
    TScopedScriptedDialogs dialogs;
    std::string name = "old";
    uint8_t mode = 1;
    auto map = MakeTarget(etInt16);
    TRawImporterForm form(nullptr, c.embed, c.repository, map.get(), &mode, name);
    form.RawFilename->setText(QString::fromStdString(file.string()));
    form.RawWidth->setCurrentText(c.width);
    form.MethodCombo->setCurrentIndex(3);
    form.OkButtonClick();
    EXPECT_NE(form.result(), 1);
    ASSERT_EQ(dialogs.Messages.size(), 1u);
    EXPECT_EQ(dialogs.Messages[0].Type, TMsgDlgType::Error);
    if (!c.embed) {
      EXPECT_EQ(dialogs.Messages[0].Text,
                "The heightmap file is not contained in, or under the repository directory; copy it into the "
                "repository and re-load it");
    }
    // A file of another size says what it holds: 3 x 12 shorts are no 3 x 3 map.
    if (std::string(c.width) == "3" && c.bytes == 72) {
      EXPECT_EQ(dialogs.Messages[0].Text, file.string() + " holds 72 bytes, 36 Shorts (a square of 6 x 6); a raw "
                                                          "heightmap of 3 x 3 Shorts holds 18 bytes");
    }
    if (std::string(c.width) == "3" && c.bytes == 17) {
      EXPECT_EQ(dialogs.Messages[0].Text, file.string() + " holds 17 bytes, not a whole number of Shorts; a raw "
                                                          "heightmap of 3 x 3 Shorts holds 18 bytes");
    }
    EXPECT_EQ(name, file.string());  // the typed name is kept even when refused
    EXPECT_EQ(mode, 1);
    ExpectUntouched(*map);
  }
  fs::remove_all(folder);
}

// A FIFO, socket, folder or device typed as the file is refused with what it is before anything
// opens it, the map untouched and the window open.
TEST(RawImporterForm, RefusesWhatIsNoFileBeforeOpeningIt) {
  const TNotFiles notFiles;
  for (const TNotFiles::TEntry& entry : notFiles.Entries()) {
    SCOPED_TRACE(entry.What);
    TScopedScriptedDialogs dialogs;
    std::string name;
    uint8_t mode = 1;
    auto map = MakeTarget(etInt16);
    TRawImporterForm form(nullptr, true, "", map.get(), &mode, name);
    form.RawFilename->setText(QString::fromStdString(entry.Path));
    form.RawWidth->setCurrentText("3");
    form.OkButtonClick();
    EXPECT_NE(form.result(), 1);
    ASSERT_EQ(dialogs.Messages.size(), 1u);
    EXPECT_EQ(dialogs.Messages[0].Text, "Cannot read " + entry.Path + ": it is " + entry.What + ", not a file.");
    ExpectUntouched(*map);
  }
}

TEST(RawImporterForm, RepositoryRuleAndCancel) {
  const fs::path folder = Folder();
  const fs::path file = folder / "in.raw";
  WriteFile(file, Samples(etInt16, kHeights, 9));
  std::string upper = folder.string();
  for (char& ch : upper) ch = char(std::toupper(static_cast<unsigned char>(ch)));
  {
    // Inside the repository (compared without case) the file loads with the embed flag off.
    TScopedScriptedDialogs dialogs;
    std::string name = file.string();
    auto map = MakeTarget(etInt16);
    TRawImporterForm form(nullptr, false, upper + "/", map.get(), nullptr, name);
    form.RawWidth->setCurrentText("3");
    form.OkButtonClick();
    EXPECT_EQ(form.result(), 1);
    EXPECT_TRUE(dialogs.Messages.empty());
    EXPECT_EQ(map->GetValue(2, 2), 127);
  }
  {
    // The repository folder itself is not a file.
    TScopedScriptedDialogs dialogs;
    std::string name = folder.string() + "/";
    auto map = MakeTarget(etInt16);
    TRawImporterForm form(nullptr, false, folder.string() + "/", map.get(), nullptr, name);
    form.OkButtonClick();
    EXPECT_EQ(dialogs.Messages.size(), 1u);
    ExpectUntouched(*map);
  }
  {
    // Cancel touches nothing.
    TScopedScriptedDialogs dialogs;
    std::string name = "kept";
    uint8_t mode = 2;
    auto map = MakeTarget(etInt16);
    TRawImporterForm form(nullptr, true, "", map.get(), &mode, name);
    dialogs.ModalAnswers.push_back([](QObject& w) {
      auto& f = static_cast<TRawImporterForm&>(w);
      f.RawFilename->setText("changed");
      f.MethodCombo->setCurrentIndex(0);
      f.CancelButton->click();
      return TModalResult::Cancel;
    });
    EXPECT_EQ(form.ShowModal(), 2);
    EXPECT_EQ(dialogs.ModalWindows.back(), "TRawImporterForm");
    EXPECT_EQ(name, "kept");
    EXPECT_EQ(mode, 2);
    ExpectUntouched(*map);
  }
  fs::remove_all(folder);
}

TEST(RawImporterForm, BottomPanelCentresTheButtons) {
  std::string name;
  TTileHeightMap map;
  TRawImporterForm form(nullptr, true, "", &map, nullptr, name);
  form.Panel2->resize(300, 36);
  form.Panel2Resize();
  EXPECT_EQ(form.OkButton->geometry().right() + 1, 146);
  EXPECT_EQ(form.CancelButton->x(), 154);
}

TEST(RawImporterForm, LoadsEveryListedWidth) {
  const fs::path folder = Folder();
  std::string name;
  TScopedScriptedDialogs dialogs;
  TTileHeightMap map;
  TRawImporterForm form(nullptr, true, "", &map, nullptr, name);
  for (int i = 0; i < form.RawWidth->count(); ++i) {
    const int width = form.RawWidth->itemText(i).toInt();
    SCOPED_TRACE(width);
    std::vector<int32_t> heights(size_t(width) * width);
    for (int y = 0; y < width; ++y)
      for (int x = 0; x < width; ++x) heights[size_t(y) * width + x] = (x * 31 + y * 17) % 30000 - 15000;
    const fs::path file = folder / ("w" + std::to_string(width) + ".raw");
    WriteFile(file, Samples(etInt16, heights.data(), int(heights.size())));
    map.SetElementType(etInt16);
    form.RawFilename->setText(QString::fromStdString(file.string()));
    form.RawWidth->setCurrentIndex(i);
    form.setResult(0);
    form.OkButtonClick();
    ASSERT_EQ(form.result(), 1);
    ASSERT_EQ(map.GetWidth(), width);
    ASSERT_EQ(map.GetHeight(), width);
    bool same = true;
    for (int y = 0; y < width && same; ++y)
      for (int x = 0; x < width && same; ++x) same = map.GetValue(x, y) == heights[size_t(y) * width + x];
    EXPECT_TRUE(same);
    fs::remove(file);
  }
  EXPECT_TRUE(dialogs.Messages.empty());
  fs::remove_all(folder);
}
