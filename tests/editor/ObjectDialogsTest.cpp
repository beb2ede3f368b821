// The object dialogs on the real main window: each opened by its routine, filled through the
// scripted modal answers with keys and clicks on its named controls, and checked against the
// world, the undo history and the settings file.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QLabel>
#include <QToolButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include "EditorFixture.h"
#include "TestScenes.h"
#include "components/ConvertEdit.h"
#include "components/NumberEdit.h"
#include "engine/Camera.h"
#include "engine/KorTerrain.h"
#include "engine/views/WorldCanvasComponent.h"
#include "foundation/Streams.h"
#include "foundation/heightmap/SelectionMask.h"
#include "objects/ui/DialogParts.h"
#include "objects/ui/KeyValueGrid.h"
#include "objects/KorInsert.h"
#include "objects/KorMarker.h"
#include "objects/KorMesh.h"
#include "objects/KorvalenWorld.h"
#include "objects/SelectedInsertsProperties.h"
#include "objects/UserDataTemplate.h"
#include "objects/ui/DialogParts.h"
#include "objects/ui/SelectedInsertsPropertiesForm.h"
#include "platform/Settings.h"
#include "ui/ProgressForm.h"
#include "project/HeightMapEditorSettings.h"
#include "texture/HeightMapLayer.h"
#include "tools/objects/MultiMeshTool.h"
#include "tools/undo/ReplaceHeightMapUndo.h"
#include "tools/undo/WindowUndo.h"
#include "engine/Camera.h"

namespace {

constexpr char kOutside[] =
    "The file is not contained in, or under the object repository directory; copy it into the repository and "
    "re-load it";

using namespace test_scenes;

template <class T>
T* Named(QObject& window, const char* name) {
  T* found = window.findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(found, nullptr) << name;
  return found;
}

// Shows the window (not modally) as the program would, so that keys and clicks reach it.
void Open(QObject& window) {
  auto& w = static_cast<QWidget&>(window);
  w.show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(&w, kMustComeMs));
}

void Type(QLineEdit* edit, const QString& text) {
  edit->setFocus();
  edit->selectAll();
  if (text.isEmpty())
    QTest::keyClick(edit, Qt::Key_Delete);
  else
    QTest::keyClicks(edit, text);
}
void Type(TConvertEdit* edit, const QString& text) { Type(edit->Editor()->Edit(), text); }
void Click(QAbstractButton* button) {
  // A check box is clicked on its box, where a user aims (a box without text answers only there).
  if (auto* box = qobject_cast<QCheckBox*>(button)) {
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, indicator.center());
    return;
  }
  QTest::mouseClick(button, Qt::LeftButton);
}

// The modal result the dialog closed with (a window still open counts as cancelled).
TModalResult Result(QObject& window) {
  auto& dialog = static_cast<QDialog&>(window);
  return dialog.isVisible() || dialog.result() != QDialog::Accepted ? TModalResult::Cancel : TModalResult::OK;
}

// Types a table of fields by name into the window: line edits, number and unit fields.
void Fill(QObject& window, const std::vector<std::pair<const char*, const char*>>& fields) {
  for (const auto& [name, text] : fields) {
    QObject* field = window.findChild<QObject*>(QString::fromLatin1(name));
    ASSERT_NE(field, nullptr) << name;
    if (auto* unit = qobject_cast<TConvertEdit*>(field))
      Type(unit, text);
    else if (auto* number = qobject_cast<TNumberEdit*>(field))
      Type(number->Edit(), text);
    else if (auto* line = qobject_cast<QLineEdit*>(field))
      Type(line, text);
    else
      ADD_FAILURE() << name << " is not a text field";
  }
}

// Picks an entry of a closed drop-down list with the keyboard, from no choice or the current one.
void Choose(QComboBox* combo, int index) {
  combo->setFocus();
  if (combo->currentIndex() < 0) {
    QTest::keyClick(combo, Qt::Key_Down);
    if (combo->currentIndex() < 0) combo->setCurrentIndex(0);
  }
  while (combo->currentIndex() < index) QTest::keyClick(combo, Qt::Key_Down);
  while (combo->currentIndex() > index) QTest::keyClick(combo, Qt::Key_Up);
}

std::string SettingsFile() {
  const char* path = std::getenv("LANDWEAVER_SETTINGS");
  return path ? path : "";
}

class ObjectDialogs : public EditorFixture {
protected:
  TKorvalenWorld& World() { return *Form->GetWorld(); }
  TKorTerrain& Terrain() { return *Form->GetTerrain(); }
  int Steps() { return Form->GetUndoList().UndoCount(); }
  std::vector<uint8_t> Bytes() { return ObjectBytes(World()); }

  TKorMesh* AddBox(const char* name, const TVector3d& low, const TVector3d& high) {
    auto* mesh = new TKorMesh(&World());
    mesh->SetName(TSimpleString(name));
    mesh->AddBox(low, high);
    return mesh;
  }
  template <class T>
  T* AddInsert(T* insert, const char* name, const TMatrix& m, TInsert* parent = nullptr) {
    insert->SetName(TSimpleString(name));
    insert->SetLocalMatrix(m);
    if (parent) insert->SetParent(parent);
    Terrain().AddInsert(insert);
    return insert;
  }
  void Answer(std::function<TModalResult(QObject&)> answer) { Dialogs.ModalAnswers.push_back(std::move(answer)); }
  // The values stored under a window's key, with their kinds, read by an independent reader.
  std::map<std::string, std::string> Stored(const char* window) {
    const std::string listing = Dir.File("values.txt");
    EXPECT_EQ(RunCommand("python3 " + TestSourceDir() + "/editor/form_values.py \"" + SettingsFile() + "\" " + window +
                         " > " + listing),
              0);
    std::map<std::string, std::string> values;
    std::ifstream in(listing);
    std::string line;
    while (std::getline(in, line))
      if (const size_t eq = line.find('='); eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
    return values;
  }
  // Add Insert under the parent (none: at the top level), its window answered as scripted.
  void AddInsertAnswered(TInsert* parent) {
    Form->AddInsert(parent);
    EXPECT_TRUE(Dialogs.ModalAnswers.empty()) << "the window was shown";
    Dialogs.ModalAnswers.clear();
  }
  // Add Insert with x and z typed: "Height At" shows the height expected and "^" puts it into Y.
  void ExpectAddInsertReads(const char* x, const char* z, float expected) {
    Answer([&](QObject& w) {
      Open(w);
      Fill(w, {{"XEdit", x}, {"ZEdit", z}});
      EXPECT_EQ(Named<QLabel>(w, "HeightLabel")->text(), FormatNumberG(expected));
      Click(Named<QToolButton>(w, "XPThemeSpeedButton1"));
      EXPECT_FLOAT_EQ(Named<TFloatEdit>(w, "YEdit")->GetValue(), expected);
      Click(Named<QPushButton>(w, "CancelButton"));
      return Result(w);
    });
    AddInsertAnswered(nullptr);
  }
  void Store(const char* window, const std::function<void(TRegistry&)>& write) {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(std::string("Software\\Amberlode Works\\Korvalen3d\\Forms\\") + window, true));
    write(registry);
  }
};

void ExpectNear(const TMatrix& a, const TMatrix& b, float tolerance, const char* what) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], tolerance) << what << " element " << i;
}

}  // namespace

// --- Insert properties ---

TEST_F(ObjectDialogs, InsertPropertiesShowWorldValuesAndSizesFollowTheScale) {
  TKorMesh* pillar = AddBox("Pillar", TVector3d(-0.5f, 0, -0.5f), TVector3d(0.5f, 3, 0.5f));
  auto* insert = AddInsert(new TKorMeshInsert(&World(), pillar), "Pillar1", Placed(10, 0, -5, 2));
  const std::vector<uint8_t> before = Bytes();
  const int steps = Steps();

  struct TRow {
    const char* field;
    const char* text;
    float scale, width, height, depth;
  };
  // Typed one after the other in the same dialog.
  const std::vector<TRow> rows = {
      {"InsertHeight", "12", 4, 4, 12, 4},
      {"InsertDepth", "4", 4, 4, 12, 4},
      {"InsertWidth", "1", 1, 1, 3, 1},
      {"Scale", "3", 3, 3, 9, 3},
  };
  Answer([&](QObject& w) {
    Open(w);
    EXPECT_EQ(static_cast<QWidget&>(w).windowTitle(), "Insert Properties");
    EXPECT_FLOAT_EQ(Named<TFloatEdit>(w, "XEdit")->GetValue(), 10);
    EXPECT_FLOAT_EQ(Named<TFloatEdit>(w, "YEdit")->GetValue(), 0);
    EXPECT_FLOAT_EQ(Named<TFloatEdit>(w, "ZEdit")->GetValue(), -5);
    for (const char* angle : {"PitchAngleEdit", "YawAngleEdit", "RollAngleEdit"})
      EXPECT_NEAR(Named<TFloatEdit>(w, angle)->GetValue(), 0, 1e-4) << angle;
    EXPECT_NEAR(Named<TConvertEdit>(w, "Scale")->GetValue(), 2, 1e-5);
    EXPECT_NEAR(Named<TConvertEdit>(w, "InsertWidth")->GetValue(), 2, 1e-4);
    EXPECT_NEAR(Named<TConvertEdit>(w, "InsertHeight")->GetValue(), 6, 1e-4);
    EXPECT_NEAR(Named<TConvertEdit>(w, "InsertDepth")->GetValue(), 2, 1e-4);
    auto* shadows = Named<QCheckBox>(w, "CastsShadows");
    EXPECT_FALSE(shadows->isEnabled());
    EXPECT_FALSE(shadows->isChecked());
    Named<QTabWidget>(w, "PageControl1")->setCurrentIndex(1);
    for (const TRow& row : rows) {
      Type(Named<TConvertEdit>(w, row.field), row.text);
      EXPECT_NEAR(Named<TConvertEdit>(w, "Scale")->GetValue(), row.scale, 1e-4) << row.field << " " << row.text;
      EXPECT_NEAR(Named<TConvertEdit>(w, "InsertWidth")->GetValue(), row.width, 1e-4) << row.field;
      EXPECT_NEAR(Named<TConvertEdit>(w, "InsertHeight")->GetValue(), row.height, 1e-4) << row.field;
      EXPECT_NEAR(Named<TConvertEdit>(w, "InsertDepth")->GetValue(), row.depth, 1e-4) << row.field;
    }
    Type(Named<TConvertEdit>(w, "InsertHeight"), "12");
    Click(Named<QPushButton>(w, "ApplyButton"));
    EXPECT_EQ(Steps(), steps + 1) << "Apply is one undo step";
    EXPECT_NEAR(insert->GetWorldTransform().GetMatrix().UniformScale(), 4, 1e-4);
    Fill(w, {{"NameEdit", "Tall pillar"}, {"TextLabel", "north gate"}, {"XEdit", "12"}, {"YawAngleEdit", "90"}});
    Click(Named<QCheckBox>(w, "FixToTerrain"));
    Click(Named<QPushButton>(w, "OkButton"));
    return Result(w);
  });
  Form->EditInsertProperties(insert);
  ASSERT_TRUE(Dialogs.ModalAnswers.empty());
  EXPECT_EQ(Steps(), steps + 2) << "Apply and OK: two steps";
  EXPECT_EQ(insert->GetName(), TSimpleString("Tall pillar"));
  EXPECT_EQ(insert->TextLabel, TSimpleString("north gate"));
  EXPECT_TRUE(insert->FixToTerrain);
  ExpectNear(insert->GetWorldTransform().GetMatrix(), Placed(12, 0, -5, 4, 90 * 0.0174533f), 1e-4, "placement");
  EXPECT_FALSE(Form->ObjectsSaved());
  // Each step undone gives the world back byte for byte.
  Form->UndoActionExecute();
  Form->UndoActionExecute();
  EXPECT_EQ(Bytes(), before);
  EXPECT_EQ(Steps(), steps);
}

TEST_F(ObjectDialogs, InsertPropertiesKeepAnUntouchedChildWhereItIsAndLeaveAFlatAxisAlone) {
  TKorMesh* tile = AddBox("Tile", TVector3d(-1, 0, -1), TVector3d(1, 0, 1));  // flat: no height
  auto* parent = AddInsert(new TKorInsert(&World()), "Yard", Placed(30, 5, 40, 2, 0.7f));
  auto* child = AddInsert(new TKorMeshInsert(&World(), tile), "Slab", Placed(3, 1, -2, 1.5f, 0.3f), parent);
  child->CastsShadows = true;
  const TMatrix local = child->GetLocalTransform().GetMatrix();
  const TMatrix world = child->GetWorldTransform().GetMatrix();
  Answer([&](QObject& w) {
    Open(w);
    // World values: 30 + the turned, doubled (3, 1, -2).
    EXPECT_NEAR(Named<TFloatEdit>(w, "XEdit")->GetValue(), world.GetTranslation().x, 1e-3);
    EXPECT_NEAR(Named<TConvertEdit>(w, "Scale")->GetValue(), 3, 1e-4);
    EXPECT_FALSE(Named<TConvertEdit>(w, "InsertHeight")->isEnabled()) << "a flat object's height cannot be typed";
    EXPECT_TRUE(Named<TConvertEdit>(w, "InsertWidth")->isEnabled());
    // The reference is the world box (turned, so wider than the tile): the scale follows its width.
    const double width = Named<TConvertEdit>(w, "InsertWidth")->GetValue();
    Type(Named<TConvertEdit>(w, "InsertWidth"), "12");
    EXPECT_NEAR(Named<TConvertEdit>(w, "Scale")->GetValue(), 3 * 12 / width, 1e-4);
    EXPECT_TRUE(std::isfinite(Named<TConvertEdit>(w, "InsertHeight")->GetValue()));
    Type(Named<TConvertEdit>(w, "Scale"), "3");
    Click(Named<QPushButton>(w, "OkButton"));
    return Result(w);
  });
  Form->EditInsertProperties(child);
  ExpectNear(child->GetLocalTransform().GetMatrix(), local, 1e-4, "the child's local matrix");
  ExpectNear(child->GetWorldTransform().GetMatrix(), world, 1e-3, "the child's place");
  EXPECT_TRUE(child->CastsShadows) << "the dialog hands back the insert's own flag";
}

// Whole angles come back whole in the fields, Ok without an edit leaves the matrix bit for bit
// (a top-level insert and a child alike), and an edited angle changes the turn alone.
TEST_F(ObjectDialogs, InsertPropertiesShowWholeAnglesWholeAndOkAloneKeepsTheMatrix) {
  TKorMesh* box = AddBox("Box", TVector3d(-1, 0, -1), TVector3d(1, 2, 1));
  auto* yard = AddInsert(new TKorInsert(&World()), "Yard", Placed(30, 5, 40, 2, 0.7f));
  struct TCase {
    float Pitch, Yaw, Roll;      // written, in degrees
    float SPitch, SYaw, SRoll;   // shown
    bool Child;
  };
  const TCase cases[] = {
      {0, 90, 0, 0, 90, 0, false},     {0, -90, 0, 0, -90, 0, false},  {30, 90, 0, 30, 90, 0, false},
      {45, 30, -60, 45, 30, -60, false}, {-120, 89, 170, -120, 89, 170, false}, {7, 0, 0, 7, 0, 0, false},
      {20, -15, 5, 0, 0, 0, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Pitch << ", " << c.Yaw << ", " << c.Roll << (c.Child ? " (child)" : ""));
    TMatrix m;
    m.RotateZ(c.Roll * kDegToRad);
    m.RotateY(c.Yaw * kDegToRad);
    m.RotateX(c.Pitch * kDegToRad);
    m.Scale(1.7f, 1.7f, 1.7f);
    m.Translate(12.345f, 3.21f, -7.89f);
    auto* insert = AddInsert(new TKorMeshInsert(&World(), box), "Turned", m, c.Child ? yard : nullptr);
    const TMatrix before = insert->GetLocalTransform().GetMatrix();
    Answer([&](QObject& w) {
      Open(w);
      if (!c.Child) {
        EXPECT_EQ(Named<TFloatEdit>(w, "PitchAngleEdit")->GetValue(), c.SPitch);
        EXPECT_EQ(Named<TFloatEdit>(w, "YawAngleEdit")->GetValue(), c.SYaw);
        EXPECT_EQ(Named<TFloatEdit>(w, "RollAngleEdit")->GetValue(), c.SRoll);
      }
      Click(Named<QPushButton>(w, "OkButton"));
      return Result(w);
    });
    Form->EditInsertProperties(insert);
    EXPECT_EQ(std::memcmp(insert->GetLocalTransform().GetMatrix().m, before.m, sizeof before.m), 0)
        << "Ok without an edit moved the insert";
    if (c.Child) continue;

    // The yaw typed anew: the turn follows the fields, the place stays to the bit.
    Answer([&](QObject& w) {
      Open(w);
      Fill(w, {{"YawAngleEdit", "12"}});
      Click(Named<QPushButton>(w, "OkButton"));
      return Result(w);
    });
    Form->EditInsertProperties(insert);
    TMatrix turned;
    turned.RotateZ(c.SRoll * kDegToRad);
    turned.RotateY(12 * kDegToRad);
    turned.RotateX(c.SPitch * kDegToRad);
    const TMatrix after = insert->GetLocalTransform().GetMatrix();
    const TMatrix rotation = after.RotationOnly();
    for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10}) EXPECT_NEAR(rotation.m[i], turned.m[i], 1e-5) << "element " << i;
    EXPECT_NEAR(after.UniformScale(), 1.7f, 1e-5);
    EXPECT_EQ(after.GetTranslation(), before.GetTranslation());
  }
}

TEST_F(ObjectDialogs, ApplyTwiceThenCancelLeavesTwoStepsAndCancelAloneChangesNothing) {
  TKorMesh* box = AddBox("Box", TVector3d(-1, 0, -1), TVector3d(1, 2, 1));
  auto* insert = AddInsert(new TKorMeshInsert(&World(), box), "Box1", Placed(5, 0, 5));
  auto* group = AddInsert(new TKorInsert(&World()), "Camp", Placed(0, 0, 0));
  const std::vector<uint8_t> before = Bytes();
  const int steps = Steps();
  // Cancel alone: nothing.
  for (TInsert* which : {static_cast<TInsert*>(insert), static_cast<TInsert*>(group)}) {
    Answer([&](QObject& w) {
      Open(w);
      Fill(w, {{"NameEdit", "Renamed"}});
      Click(Named<QPushButton>(w, "CancelButton"));
      return Result(w);
    });
    Form->EditInsertProperties(which);
  }
  EXPECT_EQ(Bytes(), before);
  EXPECT_EQ(Steps(), steps);
  // Apply twice, then Cancel: two steps, each undone.
  Answer([&](QObject& w) {
    Open(w);
    Fill(w, {{"XEdit", "7"}});
    Click(Named<QPushButton>(w, "ApplyButton"));
    Fill(w, {{"XEdit", "9"}});
    Click(Named<QPushButton>(w, "ApplyButton"));
    Click(Named<QPushButton>(w, "CancelButton"));
    return Result(w);
  });
  Form->EditInsertProperties(insert);
  EXPECT_EQ(Steps(), steps + 2);
  EXPECT_NEAR(insert->GetWorldPosition().x, 9, 1e-4);
  Form->UndoActionExecute();
  EXPECT_NEAR(insert->GetWorldPosition().x, 7, 1e-4);
  Form->UndoActionExecute();
  EXPECT_EQ(Bytes(), before);
}

// --- Group properties ---

TEST_F(ObjectDialogs, GroupPropertiesShowOneEmptyRowAndHandBackNoEmptyItems) {
  auto* group = AddInsert(new TKorInsert(&World()), "Camp", Placed(0, 0, 0));
  const std::vector<uint8_t> before = Bytes();
  Answer([&](QObject& w) {
    Open(w);
    EXPECT_EQ(static_cast<QWidget&>(w).windowTitle(), "Group Properties");
    auto* grid = Named<QTableWidget>(w, "DrawGrid1");
    EXPECT_EQ(grid->rowCount(), 2) << "header and one empty row";
    grid->item(1, 0)->setText("kind");
    grid->item(1, 1)->setText("tents");
    Click(Named<QPushButton>(w, "AddUserData"));
    Click(Named<QPushButton>(w, "AddUserData"));
    grid->item(3, 1)->setText("only a value");
    Fill(w, {{"NameEdit", "Base camp"}});
    Click(Named<QPushButton>(w, "OkButton"));
    return Result(w);
  });
  Form->EditInsertProperties(group);
  EXPECT_EQ(group->GetName(), TSimpleString("Base camp"));
  ASSERT_EQ(group->UserData.Count(), 2) << "the row with neither key nor value is dropped";
  EXPECT_EQ(group->UserData.GetItem(0)->Key, TSimpleString("kind"));
  EXPECT_EQ(group->UserData.GetItem(1)->GetValueText(), TSimpleString("only a value"));
  Form->UndoActionExecute();
  EXPECT_EQ(Bytes(), before);
}

// --- Marker properties and the marker dialog ---

TEST_F(ObjectDialogs, MarkerPropertiesRefuseAFileOutsideTheRepositoryOnceAndStoreItRelative) {
  const std::string repository = Dir.File("Repo");
  Form->GetProjectSettings().ObjectRepositoryName = TSimpleString(repository.c_str());
  auto* marker = new TKorMarker(&World());
  marker->SetName(TSimpleString("Beacon"));
  marker->Info.FileName = TSimpleString("trees\\oak.x");
  const std::vector<uint8_t> before = Bytes();
  const int steps = Steps();
  Dialogs.ColourAnswers = {255u};
  Answer([&](QObject& w) {
    Open(w);
    EXPECT_EQ(static_cast<QWidget&>(w).windowTitle(), "Marker Properties");
    auto* file = Named<QLineEdit>(w, "Filename");
    EXPECT_EQ(file->text().toStdString(), repository + "/trees/oak.x") << "the folder, then the stored name";
    auto* ok = Named<QPushButton>(w, "OkButton");
    auto* apply = Named<QPushButton>(w, "ApplyButton");
    // A folder whose name only begins with the repository's is outside it.
    Type(file, QString::fromStdString(Dir.File("Repository2/x")));
    EXPECT_EQ(Dialogs.Messages.size(), 1u) << "the message comes once";
    EXPECT_EQ(LastMessage(), kOutside);
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_FALSE(apply->isEnabled());
    QTest::keyClicks(file, "yz");
    EXPECT_EQ(Dialogs.Messages.size(), 1u) << "no more while it stays outside";
    Click(ok);
    EXPECT_TRUE(static_cast<QWidget&>(w).isVisible()) << "OK cannot close it";
    Type(file, QString::fromStdString(Dir.File("REPO/rocks/Stone.x")));
    EXPECT_TRUE(ok->isEnabled()) << "case is ignored";
    EXPECT_TRUE(apply->isEnabled());
    Click(Named<QPushButton>(w, "ChangeColour"));
    EXPECT_EQ(Dialogs.ColourStarts.back(), 255u | 255u << 8 | 255u << 16) << "the marker's white";
    Choose(Named<QComboBox>(w, "Shape"), 2);
    Fill(w, {{"NameEdit", "Cairn"}, {"TextLabel", "pass"}, {"Size", "500"}, {"Alpha", "0"}});
    Click(apply);
    EXPECT_EQ(Steps(), steps + 1);
    Click(ok);
    return Result(w);
  });
  Form->EditMarkerProperties(marker);
  EXPECT_EQ(Steps(), steps + 2);
  EXPECT_EQ(marker->GetName(), TSimpleString("Cairn"));
  EXPECT_EQ(marker->Info.FileName, TSimpleString("rocks\\Stone.x"));
  EXPECT_EQ(marker->Info.TextLabel, TSimpleString("pass"));
  EXPECT_EQ(marker->GetShape(), MarkerCone);
  EXPECT_FLOAT_EQ(marker->GetSize(), 100) << "500 as the field corrects it";
  EXPECT_FLOAT_EQ(marker->GetColour()[0], 1);
  EXPECT_FLOAT_EQ(marker->GetColour()[1], 0);
  EXPECT_FLOAT_EQ(marker->GetColour()[2], 0);
  EXPECT_FLOAT_EQ(marker->GetColour()[3], 0.1f) << "0 as the field corrects it";
  Form->UndoActionExecute();
  Form->UndoActionExecute();
  EXPECT_EQ(Bytes(), before);
}

TEST_F(ObjectDialogs, TheMarkerDialogBuildsTheMarkerAndRemembersItsValues) {
  const std::string repository = Dir.File("Repo") + "/";
  Form->GetProjectSettings().ObjectRepositoryName = TSimpleString(repository.c_str());
  auto* templ = new TUserDataTemplate();
  templ->Name = TSimpleString("Signs");
  Form->UserDataTemplates().AddUnique(templ);
  const int steps = Steps();
  // Cancel: nothing made, nothing remembered.
  Answer([&](QObject& w) {
    Open(w);
    Fill(w, {{"NameEdit", "Forgotten"}});
    Click(Named<QPushButton>(w, "CancelButton"));
    return Result(w);
  });
  Form->AddMarker();
  EXPECT_EQ(World().GetMarkerCount(), 0);
  EXPECT_EQ(Steps(), steps);
  EXPECT_TRUE(Stored("KorMarkerForm").count("BaseName") == 0);

  Dialogs.ColourAnswers = {0x00FF00u};
  Dialogs.FileAnswers = {Dir.File("Repo/signs/post.x")};
  Answer([&](QObject& w) {
    Open(w);
    EXPECT_EQ(static_cast<QWidget&>(w).windowTitle(), "Korvalen3d Marker");
    EXPECT_FLOAT_EQ(Named<TFloatEdit>(w, "Size")->GetValue(), 5);
    EXPECT_FLOAT_EQ(Named<TFloatEdit>(w, "Alpha")->GetValue(), 1);
    EXPECT_EQ(Dialogs.ColourStarts.size(), 0u);
    Click(Named<QPushButton>(w, "ChangeColour"));
    EXPECT_EQ(Dialogs.ColourStarts.back(), 255u | 255u << 8) << "yellow to start";
    Click(Named<QPushButton>(w, "ChangeFileName"));
    EXPECT_EQ(Dialogs.FileRequests.back().Filter, "All Files(*.*)|*.*");
    Fill(w, {{"NameEdit", "Post"}, {"TextLabel", "trail"}, {"Size", "500"}, {"Alpha", "0.5"}});
    Choose(Named<QComboBox>(w, "Shape"), 3);
    Click(Named<QPushButton>(w, "OkButton"));
    return Result(w);
  });
  Form->AddMarker();
  ASSERT_EQ(World().GetMarkerCount(), 1);
  EXPECT_EQ(Steps(), steps + 1);
  TKorMarker* marker = World().GetMarker(0);
  EXPECT_EQ(marker->GetName(), TSimpleString("Post"));
  EXPECT_EQ(marker->Info.FileName, TSimpleString("signs\\post.x"));
  EXPECT_EQ(marker->Info.TemplateName, TSimpleString("Signs"));
  EXPECT_EQ(marker->Info.TextLabel, TSimpleString("trail"));
  EXPECT_EQ(marker->GetShape(), MarkerCylinder);
  EXPECT_FLOAT_EQ(marker->GetSize(), 100);
  const TMarkerColour green{0, 1, 0, 0.5f};
  EXPECT_EQ(marker->GetColour(), green);
  const auto v = Stored("KorMarkerForm");
  EXPECT_EQ(v.at("BaseName"), "str:Post");
  EXPECT_EQ(v.at("FileName"), "str:" + Dir.File("Repo/signs/post.x"));
  EXPECT_EQ(v.at("TemplateName"), "str:Signs");
  EXPECT_EQ(v.at("Size"), "dbl:100");
  EXPECT_EQ(v.at("Alpha"), "dbl:0.5");
  EXPECT_EQ(v.at("Shape"), "int:3");
  EXPECT_EQ(v.at("Colour"), "int:65280");

  // Reopened: the last values, the label empty; a stored colour of 255 is red.
  Store("KorMarkerForm", [](TRegistry& r) { r.WriteInteger("Colour", 255); });
  Answer([&](QObject& w) {
    Open(w);
    EXPECT_EQ(Named<QLineEdit>(w, "NameEdit")->text(), "Post");
    EXPECT_EQ(Named<QLineEdit>(w, "TextLabel")->text(), "");
    EXPECT_EQ(Named<QComboBox>(w, "Shape")->currentIndex(), 3);
    EXPECT_FLOAT_EQ(Named<TFloatEdit>(w, "Size")->GetValue(), 100);
    Click(Named<QPushButton>(w, "ChangeColour"));
    EXPECT_EQ(Dialogs.ColourStarts.back(), 255u);
    Click(Named<QPushButton>(w, "CancelButton"));
    return Result(w);
  });
  Form->AddMarker();
  EXPECT_EQ(World().GetMarkerCount(), 1);
}

// --- New inserts and groups ---

TEST_F(ObjectDialogs, AddInsertAsksForAMeshAndBuildsTheInsertAsTyped) {
  AddBox("Hut", TVector3d(-1, 0, -2), TVector3d(1, 3, 2));
  TKorMesh* box = AddBox("Crate", TVector3d(-1, 0, -1), TVector3d(1, 2, 1));
  box->Editor.Info.TextLabel = TSimpleString("supplies");
  const std::vector<uint8_t> before = Bytes();
  const int steps = Steps();
  Answer([&](QObject& w) {
    Open(w);
    EXPECT_EQ(static_cast<QWidget&>(w).windowTitle(), "Insert Object");
    EXPECT_EQ(Named<QLineEdit>(w, "NameEdit")->text(), "") << "the description's empty name";
    EXPECT_FALSE(Named<TConvertEdit>(w, "InsertDepth")->isEnabled());
    Click(Named<QPushButton>(w, "OkButton"));
    EXPECT_EQ(LastMessage(), "You must choose a mesh to insert");
    EXPECT_EQ(Dialogs.Messages.back().Type, TMsgDlgType::Error);
    EXPECT_TRUE(static_cast<QWidget&>(w).isVisible());
    auto* mesh = Named<QComboBox>(w, "MeshCombo");
    Choose(mesh, 0);
    EXPECT_EQ(Named<QLineEdit>(w, "NameEdit")->text(), "Insert of Hut");
    Choose(mesh, 1);
    EXPECT_EQ(Named<QLineEdit>(w, "NameEdit")->text(), "Insert of Crate") << "the generated name follows";
    EXPECT_EQ(Named<QLineEdit>(w, "TextLabel")->text(), "supplies");
    EXPECT_NEAR(Named<TConvertEdit>(w, "InsertDepth")->GetValue(), 2, 1e-4) << "its real size at scale 1";
    Type(Named<TConvertEdit>(w, "InsertDepth"), "6");
    EXPECT_NEAR(Named<TConvertEdit>(w, "Scale")->GetValue(), 3, 1e-4);
    EXPECT_NEAR(Named<TConvertEdit>(w, "InsertHeight")->GetValue(), 6, 1e-4);
    Fill(w, {{"NameEdit", "Crate stack"}, {"XEdit", "40"}, {"YEdit", "2"}, {"ZEdit", "60"}, {"YawAngleEdit", "90"}});
    Choose(mesh, 0);
    EXPECT_EQ(Named<QLineEdit>(w, "NameEdit")->text(), "Crate stack") << "a typed name stays";
    Choose(mesh, 1);
    auto* grid = Named<QTableWidget>(w, "DrawGrid1");
    grid->item(1, 0)->setText("owner");
    grid->item(1, 1)->setText("inn");
    Click(Named<QPushButton>(w, "AddUserData"));
    Click(Named<QCheckBox>(w, "FixToTerrain"));
    EXPECT_FALSE(Named<QCheckBox>(w, "CastsShadows")->isEnabled());
    Click(Named<QPushButton>(w, "OkButton"));
    return Result(w);
  });
  Form->AddInsert(nullptr);
  EXPECT_EQ(Steps(), steps + 1);
  auto* insert = dynamic_cast<TKorMeshInsert*>(Terrain().FindInsert(TSimpleString("Crate stack"), nullptr));
  ASSERT_NE(insert, nullptr);
  EXPECT_EQ(insert->GetObject(), box);
  ExpectNear(insert->GetLocalTransform().GetMatrix(), Placed(40, 2, 60, 3, 90 * 0.0174533f), 1e-4, "placement");
  EXPECT_FALSE(insert->FixToTerrain);
  EXPECT_FALSE(insert->CastsShadows) << "new inserts cast no shadows";
  EXPECT_EQ(insert->TextLabel, TSimpleString("supplies"));
  ASSERT_EQ(insert->UserData.Count(), 1) << "the empty row never reaches the insert";
  EXPECT_EQ(insert->UserData.GetItem(0)->GetValueText(), TSimpleString("inn"));
  EXPECT_EQ(Stored("KorAddInsertForm").at("CastsShadows"), "int:0");
  Form->UndoActionExecute();
  EXPECT_EQ(Bytes(), before);
}

TEST_F(ObjectDialogs, AddGroupMovesTheSelectedInsertsInOneStep) {
  TKorMesh* box = AddBox("Box", TVector3d(-1, 0, -1), TVector3d(1, 2, 1));
  auto* a = AddInsert(new TKorMeshInsert(&World(), box), "A", Placed(10, 0, 10));
  auto* b = AddInsert(new TKorMeshInsert(&World(), box), "B", Placed(20, 0, 10));
  auto* child = AddInsert(new TKorMeshInsert(&World(), box), "C", Placed(1, 0, 0), b);
  a->Selected = b->Selected = child->Selected = true;
  const std::vector<uint8_t> before = Bytes();
  const TMatrix childWorld = child->GetWorldTransform().GetMatrix();
  const int steps = Steps();
  Answer([&](QObject& w) {
    Open(w);
    EXPECT_EQ(static_cast<QWidget&>(w).windowTitle(), "Add Group");
    EXPECT_EQ(Named<QLineEdit>(w, "NameEdit")->text(), "Group");
    EXPECT_EQ(Named<QTableWidget>(w, "DrawGrid1")->rowCount(), 2);
    Click(Named<QCheckBox>(w, "MoveSelectedInserts"));
    Click(Named<QPushButton>(w, "OkButton"));
    return Result(w);
  });
  Form->AddGroup(nullptr);
  EXPECT_EQ(Steps(), steps + 1);
  auto* group = dynamic_cast<TKorInsert*>(Terrain().FindInsert(TSimpleString("Group"), nullptr));
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->UserData.Count(), 0);
  EXPECT_EQ(a->GetParent(), group);
  EXPECT_EQ(b->GetParent(), group);
  EXPECT_EQ(child->GetParent(), b) << "a child of a selected insert comes along with it";
  ExpectNear(child->GetWorldTransform().GetMatrix(), childWorld, 1e-4, "the child's place");
  EXPECT_EQ(Stored("KorAddGroupForm").at("MoveSelectedInserts"), "int:1");
  Form->UndoActionExecute();
  EXPECT_EQ(Bytes(), before);
  // The move choice is remembered.
  Answer([&](QObject& w) {
    EXPECT_TRUE(Named<QCheckBox>(w, "MoveSelectedInserts")->isChecked());
    return TModalResult::Cancel;
  });
  Form->AddGroup(nullptr);
}

// --- Selected inserts ---

TEST_F(ObjectDialogs, SelectedInsertsPropertiesSizeAMeshAndKeepWhatWasNotTicked) {
  TKorMesh* box = AddBox("Box", TVector3d(-1, 0, -1), TVector3d(1, 4, 1));
  auto* a = AddInsert(new TKorMeshInsert(&World(), box), "A", Placed(10, 0, 10));
  auto* b = AddInsert(new TKorMeshInsert(&World(), box), "B", Placed(20, 0, 10));
  a->CastsShadows = true;
  TKorInsert* both[] = {a, b};
  TSelectedInsertsProperties record;
  record.Gather(both, 2);
  int applied = 0;
  Answer([&](QObject& w) {
    Open(w);
    EXPECT_EQ(static_cast<QWidget&>(w).windowTitle(), "Selected Inserts Properties ");
    EXPECT_FALSE(Named<QCheckBox>(w, "NameChange")->isChecked()) << "two names";
    EXPECT_FALSE(Named<QLineEdit>(w, "NameEdit")->isEnabled());
    EXPECT_TRUE(Named<QCheckBox>(w, "PosZChange")->isChecked());
    EXPECT_FALSE(Named<TFloatEdit>(w, "XEdit")->isEnabled());
    EXPECT_FALSE(Named<QCheckBox>(w, "CastsShadows")->isEnabled());
    EXPECT_TRUE(Named<QCheckBox>(w, "RotYChange")->isChecked()) << "both turned alike";
    Fill(w, {{"YawAngleEdit", "90"}});
    EXPECT_NEAR(record.Rotation.y, 1.5708f, 1e-4);
    EXPECT_TRUE(Named<QCheckBox>(w, "ScaleChanged")->isChecked());
    EXPECT_NEAR(Named<TConvertEdit>(w, "InsertDepth")->GetValue(), 2, 1e-4);
    Type(Named<TConvertEdit>(w, "InsertDepth"), "6");
    EXPECT_NEAR(Named<TConvertEdit>(w, "Scale")->GetValue(), 3, 1e-4);
    EXPECT_NEAR(Named<TConvertEdit>(w, "InsertWidth")->GetValue(), 6, 1e-4);
    EXPECT_NEAR(Named<TConvertEdit>(w, "InsertHeight")->GetValue(), 12, 1e-4);
    // A ticked name is refused empty or of spaces only, and taken without its outer spaces.
    Click(Named<QCheckBox>(w, "NameChange"));
    for (const char* typed : {"", "   "}) {
      const size_t said = Dialogs.Messages.size();
      Fill(w, {{"NameEdit", typed}});
      for (const char* button : {"ApplyButton", "OkButton"}) {
        Click(Named<QPushButton>(w, button));
        EXPECT_EQ(LastMessage(), "The name cannot be empty. Type a name for it.") << "'" << typed << "' " << button;
        EXPECT_TRUE(static_cast<QWidget&>(w).isVisible());
      }
      EXPECT_EQ(Dialogs.Messages.size(), said + 2);
      EXPECT_EQ(applied, 0);
    }
    Fill(w, {{"NameEdit", "  Post "}});
    Click(Named<QPushButton>(w, "ApplyButton"));
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(record.Name, TSimpleString("Post"));
    Click(Named<QCheckBox>(w, "NameChange"));
    Click(Named<QPushButton>(w, "OkButton"));
    return Result(w);
  });
  EXPECT_TRUE(RunSelectedInsertsProperties(Form.get(), record, &World(), [&] { ++applied; }));
  EXPECT_EQ(applied, 2) << "Apply, then Ok";
  EXPECT_FALSE(record.NameChange);
  EXPECT_FALSE(record.CastsShadowsChange) << "each insert keeps its own shadows";
  EXPECT_TRUE(record.RotYChange);
  EXPECT_NEAR(record.Scale, 3, 1e-4);
  EXPECT_TRUE(record.ScaleChanged);
}

// --- Multiple object placement ---

namespace {

// The 15-bit generator, written out again: the scatter's draws are checked against it.
class TOwnRand {
public:
  explicit TOwnRand(uint32_t seed) : FState(seed) {}
  int Next() {
    FState = FState * 214013u + 2531011u;
    return int((FState >> 16) & 0x7FFF);
  }

private:
  uint32_t FState;
};
float Factor(int r) { return (float(r) / 32767.0f - 0.5f) * 2.0f; }
float Radians(float degrees) { return degrees * 3.14159265f / 180.0f; }

}  // namespace

class Scatter : public ObjectDialogs {
protected:
  // A hilly 129 x 129 map; a selection of its left three quarters with a hole in it.
  // The terrain is drawn with square cells: a map of worldDepth / worldWidth as many rows as
  // columns covers the depth given.
  void MakeMap(float worldWidth, float worldDepth, bool withMask) {
    const int rows = int(129 * worldDepth / worldWidth + 0.5f);
    auto map = std::make_unique<TTerrainHeightMap>(129, rows);
    map->SetExtents(worldWidth, worldDepth, 0.01f);
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < 129; ++x)
        map->SetValue(x, y, int16_t(3000.0 * std::sin(x * 0.07) * std::cos(y * 0.05) + 800.0 * std::sin(y * 0.21)));
    map->RecalcMinMax();
    std::unique_ptr<TSelectionMask> mask;
    if (withMask) {
      mask = std::make_unique<TSelectionMask>(129, rows);
      mask->SelectRect(0, 0, 96, rows, true);
      for (int y = 40; y < 60; ++y)
        for (int x = 30; x < 50; ++x) mask->DeselectCell(x, y);
    }
    std::unique_ptr<TSelectionMask> old;
    Form->ReplaceHeightMap(std::move(map), std::move(mask), old);
    Box = AddBox("Rock", TVector3d(-1, 0, -1), TVector3d(1, 2, 1));
  }
  // Opens "Multiple Object Placement", chooses the rock, types the fields and ticks the boxes
  // named, then presses OK.
  void Run(const std::vector<std::pair<const char*, const char*>>& fields, const std::vector<const char*>& ticks,
           TInsert* parent = nullptr) {
    Answer([&](QObject& w) {
      Open(w);
      Choose(Named<QComboBox>(w, "MeshCombo"), 0);
      // Ticked first: a constraint's fields take keys only while its group is on.
      for (const char* name : ticks) {
        if (auto* group = w.findChild<QGroupBox*>(name))
          group->setChecked(true);
        else if (auto* box = Named<QCheckBox>(w, name); box && !box->isChecked())
          Click(box);
      }
      Fill(w, fields);
      Click(Named<QPushButton>(w, "OkButton"));
      return Result(w);
    });
    Form->ScatterMeshes(parent);
    EXPECT_TRUE(Dialogs.ModalAnswers.empty());
  }
  std::vector<TKorMeshInsert*> Inserts() {
    std::vector<TKorMeshInsert*> list;
    for (int32_t i = 0; i < Terrain().GetInsertCount(); ++i)
      if (auto* insert = dynamic_cast<TKorMeshInsert*>(Terrain().GetInsert(i))) list.push_back(insert);
    return list;
  }
  TKorMesh* Box = nullptr;
};

TEST_F(Scatter, EveryPlacedInsertKeepsToTheMapTheSelectionAndTheBands) {
  MakeMap(256, 256, true);
  const TTerrainHeightMap& map = *Form->GetHeightMap();
  const TSelectionMask& mask = *Form->GetSelectionMask();
  const float extreme = float(std::max(std::abs(map.Minimum), std::abs(map.Maximum)));
  struct TRow {
    const char* name;
    std::vector<std::pair<const char*, const char*>> fields;
    std::vector<const char*> ticks;
    float scaleLow, scaleHigh;
    bool altitude, slope, aspect, collisions;
  };
  const std::vector<TRow> rows = {
      {"plain", {{"Seed", "3"}, {"SpacingX", "8"}, {"SpacingZ", "8"}, {"SpacingVarianceX", "3"},
                 {"SpacingVarianceZ", "3"}, {"Scale", "1"}, {"ScaleVariance", "0.5"}, {"RotYawVariance", "180"}},
       {}, 0.5f, 1.5f, false, false, false, false},
      {"bands", {{"Seed", "5"}, {"SpacingX", "5"}, {"SpacingZ", "5"}, {"SpacingVarianceX", "2"},
                 {"SpacingVarianceZ", "2"}, {"AltitudeMin", "-0.2"}, {"AltitudeMax", "0.6"}, {"SlopeMin", "5"},
                 {"SlopeMax", "40"}, {"AspectDir", "0"}, {"AspectRange", "180"}, {"RotRoll", "-20"},
                 {"RotRollVariance", "-10"}},
       {"UseAltitude", "UseSlope", "UseAspect", "AlignToSlope"}, 1, 1, true, true, true, false},
      {"collisions", {{"Seed", "9"}, {"SpacingX", "3"}, {"SpacingZ", "3"}, {"SpacingVarianceX", "3"},
                      {"SpacingVarianceZ", "3"}, {"Scale", "1.5"}, {"ScaleVariance", "0.5"}},
       {"CheckForCollisions"}, 1, 2, false, false, false, true},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row from the defaults, not from what the row before it left in the settings.
    TRegistry().DeleteKey("Software\\Amberlode Works\\Korvalen3d\\Forms\\KorMultiMeshInsertForm");
    const std::vector<uint8_t> before = Bytes();
    const int steps = Steps();
    Run(row.fields, row.ticks);
    EXPECT_EQ(Steps(), steps + 1) << "one undo step";
    const std::vector<TKorMeshInsert*> placed = Inserts();
    ASSERT_GT(placed.size(), 10u);
    int n = 0;
    std::vector<TBoundingSphere> spheres;
    for (TKorMeshInsert* insert : placed) {
      ++n;
      EXPECT_EQ(insert->GetName(), TSimpleString(("Insert" + std::to_string(n)).c_str()));
      EXPECT_EQ(insert->GetObject(), Box);
      EXPECT_FALSE(insert->CastsShadows);
      const TMatrix m = insert->GetWorldTransform().GetMatrix();
      const TVector3d p = m.GetTranslation();
      ASSERT_TRUE(p.x >= 0 && p.x <= 256 && p.z >= 0 && p.z <= 256) << p.x << " " << p.z;
      const float u = p.x / 256, v = p.z / 256;
      EXPECT_TRUE(mask.IsSelected(int(std::floor(129 * u)), int(std::floor(129 * v)))) << p.x << " " << p.z;
      // The ground as drawn: cell (i, j) at (i, j) x the cell size.
      const float fx = p.x / map.CellSize(), fz = p.z / map.CellSize();
      const float h = map.HeightAtCell(fx, fz);
      const TVector3d normal = map.InterpolateNormal(fx / float(map.GetWidth() - 1), fz / float(map.GetHeight() - 1));
      if (row.altitude) {
        const float a = h / 0.01f / extreme;
        EXPECT_TRUE(a >= -0.2f - 1e-5f && a <= 0.6f + 1e-5f) << a;
      }
      if (row.slope) {
        const float s = std::acos(std::clamp(normal.y, -1.0f, 1.0f)) * 57.29578f;
        EXPECT_TRUE(s >= 5 - 1e-3f && s <= 40 + 1e-3f) << s;
      }
      if (row.aspect && normal.y < 0.99f) {
        float d = std::atan2(-normal.x, normal.z) * 57.29578f + 180.0f;
        if (d >= 360) d -= 360;
        EXPECT_TRUE(d >= 270 - 1e-3f || d <= 90 + 1e-3f) << d;
      }
      const float scale = m.UniformScale();
      EXPECT_TRUE(scale >= row.scaleLow - 1e-4f && scale <= row.scaleHigh + 1e-4f) << scale;
      spheres.push_back(insert->GetBoundingSphere());
    }
    if (row.collisions)
      for (size_t i = 0; i < spheres.size(); ++i)
        for (size_t k = i + 1; k < spheres.size(); ++k) {
          const TVector3d d = spheres[i].Centre - spheres[k].Centre;
          ASSERT_GT(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), spheres[i].Radius + spheres[k].Radius - 1e-3f)
              << placed[i]->GetName().str() << " and " << placed[k]->GetName().str() << " overlap";
        }
    // Undone in one step, redone to the same bytes.
    const std::vector<uint8_t> after = Bytes();
    Form->UndoActionExecute();
    EXPECT_EQ(Bytes(), before);
    Form->RedoActionExecute();
    EXPECT_EQ(Bytes(), after);
    Form->UndoActionExecute();
  }
}

TEST_F(Scatter, ASeedGivesTheSameLayoutAndTheDrawsFollowTheGenerator) {
  MakeMap(120, 80, false);
  const std::vector<std::pair<const char*, const char*>> fields = {
      {"Seed", "11"},          {"SpacingX", "40"},         {"SpacingZ", "40"},        {"SpacingVarianceX", "10"},
      {"SpacingVarianceZ", "10"}, {"RotPitch", "10"},      {"RotYaw", "20"},          {"RotRoll", "30"},
      {"RotPitchVariance", "30"}, {"RotYawVariance", "60"}, {"RotRollVariance", "90"}, {"Scale", "2"},
      {"ScaleVariance", "1"}};
  const std::vector<uint8_t> empty = Bytes();
  Run(fields, {});
  const std::vector<uint8_t> first = Bytes();
  const std::vector<TKorMeshInsert*> placed = Inserts();
  ASSERT_EQ(placed.size(), 6u) << "3 x 2 cells, none dropped";

  TOwnRand rand(11);
  size_t i = 0;
  float z = 20;
  for (int row = 0; row < 2; ++row, z += 40) {
    float x = 20;
    for (int column = 0; column < 3; ++column, x += 40, ++i) {
      const int r1 = rand.Next(), r2 = rand.Next();
      const float xj = x + 10 * Factor(r1), zj = z + 10 * Factor(r2);
      float s = 2 + 1 * Factor(rand.Next());
      if (!(s >= 0.0001f)) s = 0.0001f;
      const int rx = rand.Next(), ry = rand.Next(), rz = rand.Next();
      TMatrix expected;
      expected.Scale(s, s, s);
      expected.RotateZ(Radians(30) + Radians(90) * Factor(rz));
      expected.RotateY(Radians(20) + Radians(60) * Factor(ry));
      expected.RotateX(Radians(10) + Radians(30) * Factor(rx));
      const TMatrix actual = placed[i]->GetWorldTransform().GetMatrix();
      SCOPED_TRACE(placed[i]->GetName().str());
      // The placement dialog hands its rows over as they are: the one empty row included.
      ASSERT_EQ(placed[i]->UserData.Count(), 1);
      EXPECT_EQ(placed[i]->UserData.GetItem(0)->Key, TSimpleString(""));
      EXPECT_FLOAT_EQ(actual.m[12], xj);
      EXPECT_FLOAT_EQ(actual.m[14], zj);
      for (int e : {0, 1, 2, 4, 5, 6, 8, 9, 10}) EXPECT_NEAR(actual.m[e], expected.m[e], 1e-5) << e;
    }
  }
  // The same seed again: the same bytes.
  Form->UndoActionExecute();
  EXPECT_EQ(Bytes(), empty);
  Answer([&](QObject& w) {
    Open(w);
    EXPECT_EQ(Named<TIntegerEdit>(w, "Seed")->GetIntValue(), 11) << "remembered";
    Choose(Named<QComboBox>(w, "MeshCombo"), 0);
    Click(Named<QPushButton>(w, "OkButton"));
    return Result(w);
  });
  Form->ScatterMeshes(nullptr);
  EXPECT_EQ(Bytes(), first);
}

TEST_F(Scatter, AbortInTheFirstRowPlacesNothing) {
  MakeMap(256, 256, false);
  const std::vector<uint8_t> before = Bytes();
  const int steps = Steps();
  bool pressed = false;
  QTimer press;
  press.setInterval(0);
  QObject::connect(&press, &QTimer::timeout, [&] {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* progress = qobject_cast<TProgressForm*>(top); progress && progress->isVisible()) {
        Click(progress->AbortButton);
        pressed = true;
        press.stop();
      }
  });
  press.start();
  Run({{"SpacingX", "1"}, {"SpacingZ", "1"}}, {});
  EXPECT_TRUE(pressed);
  EXPECT_EQ(Bytes(), before) << "nothing placed";
  EXPECT_EQ(Steps(), steps) << "the history is unchanged";
}

TEST_F(Scatter, CollisionsUnderAMovedParentAreFoundWhereTheInsertsStandInTheWorld) {
  // Four candidates (a 2 x 2 grid over the map, no jitter) scattered under a group moved 128 along
  // z: the grid lies over the map in the world wherever the group stands, so the candidate at
  // (64, 192) meets the box already standing there and the other three are kept, every one on the
  // map, in the group's frame.
  MakeMap(256, 256, false);
  TRegistry().DeleteKey("Software\\Amberlode Works\\Korvalen3d\\Forms\\KorMultiMeshInsertForm");
  TMatrix shift;
  shift.SetIdentity();
  shift.Translate(0, 0, 128);
  auto* yard = AddInsert(new TKorInsert(&World()), "Yard", shift);
  TMatrix there;
  there.SetIdentity();
  there.Translate(64, Terrain().GetInsertGroundHeight(TVector3d(64, 0, 192)), 192);
  AddInsert(new TKorMeshInsert(&World(), Box), "Standing", there);
  Run({{"SpacingX", "128"}, {"SpacingZ", "128"}, {"Scale", "1"}, {"ScaleVariance", "0"}}, {"CheckForCollisions"}, yard);
  std::vector<std::pair<int, int>> placed;
  for (int32_t i = 0; i < yard->GetChildCount(); ++i) {
    const TVector3d p = yard->GetChild(i)->GetWorldPosition();
    placed.emplace_back(int(std::lround(p.x)), int(std::lround(p.z)));
  }
  std::sort(placed.begin(), placed.end());
  const std::vector<std::pair<int, int>> expected = {{64, 64}, {192, 64}, {192, 192}};
  EXPECT_EQ(placed, expected);
}

TEST_F(Scatter, ThePlacementDialogRefusesWhatCannotRunAndRemembersTwentyNineValues) {
  MakeMap(256, 256, false);
  // Without an object, or with a spacing not above 0, OK is not offered.
  Answer([&](QObject& w) {
    Open(w);
    EXPECT_EQ(static_cast<QWidget&>(w).windowTitle(), "Multiple Object Placement");
    auto* ok = Named<QPushButton>(w, "OkButton");
    EXPECT_FALSE(ok->isEnabled()) << "no object";
    EXPECT_NEAR(Named<TFloatEdit>(w, "AspectDir")->GetValue(), 180, 1e-4) << "the defaults 90..270";
    EXPECT_NEAR(Named<TConvertEdit>(w, "AspectRange")->GetValue(), 180, 1e-4);
    EXPECT_FALSE(Named<QCheckBox>(w, "CastsShadows")->isEnabled());
    Choose(Named<QComboBox>(w, "MeshCombo"), 0);
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_NEAR(Named<TConvertEdit>(w, "InsertHeight")->GetValue(), 2, 1e-4);
    Fill(w, {{"InsertDepth", "8"}});
    EXPECT_NEAR(Named<TConvertEdit>(w, "Scale")->GetValue(), 4, 1e-4);
    EXPECT_NEAR(Named<TConvertEdit>(w, "InsertHeight")->GetValue(), 8, 1e-4);
    for (const char* spacing : {"0", "-5"}) {
      Fill(w, {{"SpacingX", spacing}});
      EXPECT_FALSE(ok->isEnabled()) << spacing;
    }
    Fill(w, {{"SpacingX", "300"}, {"SpacingZ", "300"}});
    EXPECT_TRUE(ok->isEnabled());
    // Roll takes negative angles; the aspect band 0 +- 45 is stored as 315..45.
    Named<QGroupBox>(w, "UseAspect")->setChecked(true);
    Fill(w, {{"RotRoll", "-30"}, {"RotRollVariance", "-15"}, {"AspectDir", "0"}, {"AspectRange", "90"},
             {"BaseName", "Stone"}, {"TextLabel", "scree"}});
    Click(ok);
    return Result(w);
  });
  const int steps = Steps();
  Form->SetObjectsSaved(true);
  Form->ScatterMeshes(nullptr);
  EXPECT_EQ(Steps(), steps) << "a spacing wider than the map places nothing and leaves no step";
  EXPECT_TRUE(Form->ObjectsSaved()) << "nothing placed, nothing to save";
  EXPECT_EQ(Inserts().size(), 0u);
  const auto v = Stored("KorMultiMeshInsertForm");
  const std::map<std::string, std::string> expected = {
      {"BaseName", "str:Stone"}, {"UserDataTemplate", "str:"}, {"TextLabel", "str:scree"}, {"Seed", "int:0"},
      {"SpacingX", "dbl:300"}, {"SpacingZ", "dbl:300"}, {"SpacingVarianceX", "dbl:0"}, {"SpacingVarianceZ", "dbl:0"},
      {"RotationX", "dbl:0"}, {"RotationY", "dbl:0"}, {"RotationZ", "dbl:-0.523599"}, {"RotationVarianceX", "dbl:0"},
      {"RotationVarianceY", "dbl:0"}, {"RotationVarianceZ", "dbl:-0.261799"}, {"AlignToSlope", "int:0"},
      {"CastShadows", "int:0"}, {"Scale", "dbl:4"}, {"ScaleVariance", "dbl:0"}, {"FixToTerrain", "int:1"},
      {"CheckCollisions", "int:0"}, {"AltitudeConstraint", "int:0"}, {"SlopeConstraint", "int:0"},
      {"AspectConstraint", "int:1"}, {"AltitudeMin", "dbl:0"}, {"AltitudeMax", "dbl:1"}, {"SlopeMin", "dbl:0"},
      {"SlopeMax", "dbl:90"}, {"AspectMin", "dbl:315"}, {"AspectMax", "dbl:45"}};
  std::map<std::string, std::string> values;
  for (const auto& [name, value] : v)
    if (name != "Top" && name != "Left" && name != "FormState" && name != "Width" && name != "Height" &&
        name.rfind("PageControl", 0) != 0)
      values[name] = value;
  EXPECT_EQ(values, expected);

  // Reopened: direction 0 and range 90 again; a range typed as 0 is held at its least.
  Answer([&](QObject& w) {
    EXPECT_NEAR(Named<TFloatEdit>(w, "AspectDir")->GetValue(), 0, 1e-3);
    EXPECT_NEAR(Named<TConvertEdit>(w, "AspectRange")->GetValue(), 90, 1e-3);
    EXPECT_NEAR(Named<TFloatEdit>(w, "RotRoll")->GetValue(), -30, 1e-3);
    Open(w);
    Choose(Named<QComboBox>(w, "MeshCombo"), 0);
    Fill(w, {{"AspectDir", "180"}, {"AspectRange", "0"}});
    Click(Named<QPushButton>(w, "OkButton"));
    return Result(w);
  });
  Form->ScatterMeshes(nullptr);
  {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey("Software\\Amberlode Works\\Korvalen3d\\Forms\\KorMultiMeshInsertForm", false));
    double low = 0, high = 0;
    ASSERT_TRUE(registry.ReadFloat("AspectMin", low));
    ASSERT_TRUE(registry.ReadFloat("AspectMax", high));
    EXPECT_LT(float(low), float(high)) << "equal bounds would accept every direction";
    EXPECT_NEAR(low, 180, 1e-3);
  }
  // Cancel writes nothing.
  Answer([&](QObject& w) {
    Open(w);
    Fill(w, {{"BaseName", "Forgotten"}});
    Click(Named<QPushButton>(w, "CancelButton"));
    return Result(w);
  });
  Form->ScatterMeshes(nullptr);
  EXPECT_EQ(Stored("KorMultiMeshInsertForm").at("BaseName"), "str:Stone");
}

// --- Mesh properties and the repository test ---

TEST_F(ObjectDialogs, MeshPropertiesShowAnUnknownTemplateAsItIsAndApplyAsOneStep) {
  for (const char* name : {"Rocks", "Trees"}) {
    auto* templ = new TUserDataTemplate();
    templ->Name = TSimpleString(name);
    Form->UserDataTemplates().AddUnique(templ);
  }
  TKorMesh* hut = AddBox("Hut", TVector3d(-1, 0, -1), TVector3d(1, 2, 1));
  hut->Editor.Info.TemplateName = TSimpleString("Gone");
  hut->Editor.Info.TextLabel = TSimpleString("old");
  const std::vector<uint8_t> before = Bytes();
  const int steps = Steps();
  Answer([&](QObject& w) {
    Open(w);
    EXPECT_EQ(static_cast<QWidget&>(w).windowTitle(), "Mesh Properties");
    EXPECT_EQ(Named<QComboBox>(w, "TemplateCombo")->currentText(), "Gone") << "no template of that name, kept";
    EXPECT_EQ(Named<QLineEdit>(w, "TextLabel")->text(), "old");
    Fill(w, {{"NameEdit", "Cabin"}, {"TextLabel", "new"}});
    Choose(Named<QComboBox>(w, "TemplateCombo"), 1);
    Click(Named<QPushButton>(w, "OkButton"));
    return Result(w);
  });
  Form->EditMeshProperties(hut);
  EXPECT_EQ(Steps(), steps + 1);
  EXPECT_EQ(hut->GetName(), TSimpleString("Cabin"));
  EXPECT_EQ(hut->Editor.Info.TemplateName, TSimpleString("Trees"));
  EXPECT_EQ(hut->Editor.Info.TextLabel, TSimpleString("new"));
  Form->UndoActionExecute();
  EXPECT_EQ(Bytes(), before);
}

TEST(ObjectRepository, FilesCountAsInsideOnlyBelowTheFolderWithItsSeparator) {
  struct TCase {
    const char* file;
    const char* folder;
    bool inside;
    const char* relative;
  };
  const TCase cases[] = {
      {"/data/Repo/trees/oak.x", "/data/Repo/", true, "trees\\oak.x"},
      {"/DATA/REPO/trees/oak.x", "/data/Repo", true, "trees\\oak.x"},
      {"/data/Repository2/x", "/data/Repo", false, "/data/Repository2/x"},
      {"/data/Repo/", "/data/Repo/", false, "/data/Repo/"},
      {"/data/Repo", "/data/Repo", false, "/data/Repo"},
      {"", "/data/Repo", false, ""},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(IsInRepository(c.file, c.folder), c.inside) << c.file << " in " << c.folder;
    EXPECT_EQ(RepositoryRelative(c.file, c.folder), c.relative) << c.file;
  }
  EXPECT_EQ(RepositoryPath("trees\\oak.x", "/data/Repo"), "/data/Repo/trees/oak.x");
}

TEST_F(ObjectDialogs, AltEnterOpensTheSelectedInsertsPropertiesAndEachApplyIsOneStep) {
  TKorMesh* box = AddBox("Box", TVector3d(-1, 0, -1), TVector3d(1, 2, 1));
  auto* parent = AddInsert(new TKorInsert(&World()), "Yard", Placed(50, 3, 50, 2, 0.5f));
  auto* a = AddInsert(new TKorMeshInsert(&World(), box), "A", Placed(10, 0, 10));
  auto* b = AddInsert(new TKorMeshInsert(&World(), box), "B", Placed(2, 0, 1), parent);
  a->Selected = b->Selected = true;
  a->CastsShadows = true;
  b->CastsShadows = false;
  const std::vector<uint8_t> before = Bytes();
  const TVector3d whereB = b->GetWorldPosition();
  const int steps = Steps();
  Show();
  Answer([&](QObject& w) {
    Open(w);
    EXPECT_EQ(static_cast<QWidget&>(w).windowTitle(), "Selected Inserts Properties ");
    EXPECT_FALSE(Named<QCheckBox>(w, "NameChange")->isChecked());
    Click(Named<QCheckBox>(w, "RotYChange"));
    EXPECT_TRUE(Named<TFloatEdit>(w, "YawAngleEdit")->isEnabled());
    Fill(w, {{"YawAngleEdit", "90"}});
    Click(Named<QPushButton>(w, "ApplyButton"));
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_TRUE(Named<QCheckBox>(w, "TextChange")->isChecked()) << "both labels are empty";
    EXPECT_TRUE(Named<QLineEdit>(w, "TextLabel")->isEnabled());
    Fill(w, {{"TextLabel", "crate"}});
    EXPECT_EQ(Named<QLineEdit>(w, "TextLabel")->text(), "crate");
    Click(Named<QPushButton>(w, "OkButton"));
    return Result(w);
  });
  QTest::keyClick(Form.get(), Qt::Key_Return, Qt::AltModifier);
  ASSERT_TRUE(Dialogs.ModalAnswers.empty()) << "Alt+Enter did not open the dialog";
  EXPECT_EQ(Steps(), steps + 2) << "Apply and OK";
  for (TKorMeshInsert* insert : {a, b}) {
    const TInsertPlacement p = PlacementOf(insert->GetWorldTransform().GetMatrix());
    EXPECT_NEAR(p.Rotation.y, 1.5708f, 1e-3) << insert->GetName().str();
    EXPECT_EQ(insert->TextLabel, TSimpleString("crate"));
  }
  EXPECT_NEAR(b->GetWorldPosition().x, whereB.x, 1e-3) << "the child stays where it stood";
  EXPECT_NEAR(b->GetWorldPosition().z, whereB.z, 1e-3);
  EXPECT_TRUE(a->CastsShadows) << "each keeps its own shadows";
  EXPECT_FALSE(b->CastsShadows);
  Form->UndoActionExecute();
  Form->UndoActionExecute();
  EXPECT_EQ(Bytes(), before);
}

TEST_F(ObjectDialogs, AGroupUnderAnInsertTakesNeitherItNorItsAncestors) {
  TKorMesh* box = AddBox("Box", TVector3d(-1, 0, -1), TVector3d(1, 2, 1));
  auto* top = AddInsert(new TKorMeshInsert(&World(), box), "Top", Placed(10, 0, 10));
  auto* middle = AddInsert(new TKorMeshInsert(&World(), box), "Middle", Placed(1, 0, 0), top);
  auto* other = AddInsert(new TKorMeshInsert(&World(), box), "Other", Placed(40, 0, 40));
  top->Selected = middle->Selected = other->Selected = true;
  Store("KorAddGroupForm", [](TRegistry& r) { r.WriteBool("MoveSelectedInserts", true); });
  Answer([&](QObject& w) {
    Open(w);
    EXPECT_TRUE(Named<QCheckBox>(w, "MoveSelectedInserts")->isChecked()) << "remembered";
    Fill(w, {{"NameEdit", "Pen"}});
    Click(Named<QPushButton>(w, "OkButton"));
    return Result(w);
  });
  Form->AddGroup(middle);
  auto* group = Terrain().FindInsert(TSimpleString("Pen"), nullptr);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->GetParent(), middle);
  EXPECT_EQ(top->GetParent(), nullptr);
  EXPECT_EQ(middle->GetParent(), top);
  EXPECT_EQ(other->GetParent(), group);
}

// Insert Properties comes back on the page last shown; Insert Object always opens on General.
TEST_F(ObjectDialogs, TheInsertDialogReopensOnThePageLastShown) {
  TKorMesh* box = AddBox("Box", TVector3d(-1, 0, -1), TVector3d(1, 2, 1));
  auto* insert = AddInsert(new TKorMeshInsert(&World(), box), "Box1", Placed(5, 0, 5));
  Answer([&](QObject& w) {
    Open(w);
    auto* pages = Named<QTabWidget>(w, "PageControl1");
    EXPECT_EQ(pages->currentIndex(), 0) << "the first page without a stored one";
    pages->setCurrentIndex(2);
    Click(Named<QPushButton>(w, "CancelButton"));
    return Result(w);
  });
  Form->EditInsertProperties(insert);
  Answer([&](QObject& w) {
    EXPECT_EQ(Named<QTabWidget>(w, "PageControl1")->currentIndex(), 2);
    return TModalResult::Cancel;
  });
  Form->EditInsertProperties(insert);
  EXPECT_EQ(Stored("KorInsertPropertiesForm").at("PageIndex"), "int:2");

  for (int opening = 0; opening < 2; ++opening) {
    Answer([&](QObject& w) {
      Open(w);
      auto* pages = Named<QTabWidget>(w, "PageControl1");
      EXPECT_EQ(pages->currentIndex(), 0) << "General, opening " << opening;
      pages->setCurrentIndex(2);
      Click(Named<QPushButton>(w, "CancelButton"));
      return Result(w);
    });
    Form->AddInsert(nullptr);
  }
}

// A child's X and Z are in its parent's frame: "Height At" reads the ground under the point the
// child will stand at, and "^" stands it there whatever the parent's place, turn and scale.
TEST_F(ObjectDialogs, TheInsertDialogReadsTheTerrainHeightUnderItsPosition) {
  PaintHeights();
  TKorMesh* box = AddBox("Box", TVector3d(-1, 0, -1), TVector3d(1, 2, 1));
  const float expected = Terrain().GetHeightMapHeight(TVector3d(30, 0, 20));
  ASSERT_NE(expected, 0);
  ExpectAddInsertReads("30", "20", expected);
  struct TCase {
    const char* name;
    TMatrix parent;
  };
  const std::vector<TCase> cases = {
      {"moved", Placed(200, 80, 100)},
      {"moved, turned and scaled", Placed(150, -40, 260, 2, 0.6f)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto* parent = AddInsert(new TKorMeshInsert(&World(), box), c.name, c.parent);
    TVector3d stands;
    c.parent.TransformPoint(TVector3d(30, 0, 20), stands);
    const float ground = Terrain().GetInsertGroundHeight(stands);
    ASSERT_NE(ground, 0) << "real ground under " << stands.x << " " << stands.z;
    Answer([&](QObject& w) {
      Open(w);
      Choose(Named<QComboBox>(w, "MeshCombo"), 0);
      Fill(w, {{"NameEdit", "Keep"}, {"XEdit", "30"}, {"ZEdit", "20"}});
      EXPECT_EQ(Named<QLabel>(w, "HeightLabel")->text(), FormatNumberG(ground));
      Click(Named<QToolButton>(w, "XPThemeSpeedButton1"));
      Click(Named<QPushButton>(w, "OkButton"));
      return Result(w);
    });
    AddInsertAnswered(parent);
    TInsert* child = Terrain().FindInsert(TSimpleString("Keep"), nullptr);
    ASSERT_NE(child, nullptr);
    ASSERT_EQ(child->GetParent(), parent);
    const TVector3d at = child->GetWorldPosition();
    EXPECT_NEAR(at.x, stands.x, 0.01f);
    EXPECT_NEAR(at.z, stands.z, 0.01f);
    EXPECT_NEAR(at.y, ground, 0.01f) << "the child's base on the ground";
    Form->UndoActionExecute();
  }

  // Where the ground needs a value beyond a field's range, "^" says so and changes no field: a
  // parent scaled 0.01 whose origin stands 150 above the ground needs Y near -15000; a parent
  // pitched 30 degrees, 100 above the ground, needs Z moved 500 past a Z typed near the range's end
  // (the end the move heads for).
  struct TRefused {
    const char* name;
    float scale, pitch, rise;
    const char* field;
  };
  for (const TRefused& c :
       {TRefused{"scaled 0.01", 0.01f, 0, 150, "Y"}, TRefused{"pitched 30 degrees", 0.1f, Radians(30), 100, "Z"}}) {
    SCOPED_TRACE(c.name);
    TMatrix m;
    m.SetIdentity();
    m.Scale(c.scale, c.scale, c.scale);
    m.RotateX(c.pitch);
    m.Translate(1000, 0, 1000);
    auto* parent = AddInsert(new TKorInsert(&World()), c.name, m);
    // Straight up in the world, in the parent's frame: the child moves down along it.
    TVector3d origin, up;
    parent->GetWorldTransform().GetInverseMatrix().TransformPoint(TVector3d(0, 0, 0), origin);
    parent->GetWorldTransform().GetInverseMatrix().TransformPoint(TVector3d(0, 1, 0), up);
    const TVector3d typed(30, 0, c.field[0] == 'Z' ? std::copysign(9950.0f, origin.z - up.z) : 20.0f);
    TVector3d stands;
    parent->GetWorldTransform().GetMatrix().TransformPoint(typed, stands);
    // The parent raised so that the typed point stands `rise` above the ground under it.
    m.Translate(0, Terrain().GetInsertGroundHeight(stands) + c.rise - stands.y, 0);
    parent->SetLocalMatrix(m);
    const TVector3d needed = Terrain().PutOnInsertGround(typed, parent);
    const float neededValue = c.field[0] == 'Y' ? needed.y : needed.z;
    ASSERT_GT(std::fabs(neededValue), 10000);
    if (c.field[0] == 'Z') { ASSERT_LE(std::fabs(needed.y), 10000) << "only Z is out of range"; }
    const size_t messages = Dialogs.Messages.size();
    Answer([&](QObject& w) {
      Open(w);
      Choose(Named<QComboBox>(w, "MeshCombo"), 0);
      Named<TFloatEdit>(w, "XEdit")->SetValue(typed.x);
      Named<TFloatEdit>(w, "YEdit")->SetValue(typed.y);
      Named<TFloatEdit>(w, "ZEdit")->SetValue(typed.z);
      Click(Named<QToolButton>(w, "XPThemeSpeedButton1"));
      EXPECT_EQ(Named<TFloatEdit>(w, "XEdit")->GetValue(), typed.x) << "no field changed";
      EXPECT_EQ(Named<TFloatEdit>(w, "YEdit")->GetValue(), typed.y);
      EXPECT_EQ(Named<TFloatEdit>(w, "ZEdit")->GetValue(), typed.z);
      return TModalResult::Cancel;
    });
    Form->AddInsert(parent);
    ASSERT_EQ(Dialogs.Messages.size(), messages + 1) << "one message says why";
    const std::string said = LastMessage();
    EXPECT_NE(said.find(std::string(c.field) + " = " + FormatNumberG(neededValue).toStdString()), std::string::npos)
        << said;
    EXPECT_NE(said.find("-10000 to 10000"), std::string::npos) << said;
  }

  // Where no ground lies under the place the insert would stand (a height of 0 there is none),
  // "^" says so and changes no field: past the map's far edge, before its near one, and a child
  // whose parent's frame carries the typed point off the map.
  const float pastX = Form->GetHeightMap()->CellSize() * float(Form->GetHeightMap()->GetWidth());
  struct TOffMap {
    const char* name;
    TVector3d typed;
    bool child;
  };
  auto* moved = AddInsert(new TKorInsert(&World()), "carries off", Placed(pastX - 20, 0, 100));
  for (const TOffMap& c : {TOffMap{"past the far edge", {pastX + 10, 50, 200}, false},
                           TOffMap{"before the near edge", {-12, 50, 200}, false},
                           TOffMap{"a child carried off the map", {40, 50, 0}, true}}) {
    SCOPED_TRACE(c.name);
    const size_t messages = Dialogs.Messages.size();
    Answer([&](QObject& w) {
      Open(w);
      Choose(Named<QComboBox>(w, "MeshCombo"), 0);
      Named<TFloatEdit>(w, "XEdit")->SetValue(c.typed.x);
      Named<TFloatEdit>(w, "YEdit")->SetValue(c.typed.y);
      Named<TFloatEdit>(w, "ZEdit")->SetValue(c.typed.z);
      Click(Named<QToolButton>(w, "XPThemeSpeedButton1"));
      EXPECT_EQ(Named<TFloatEdit>(w, "XEdit")->GetValue(), c.typed.x) << "no field changed";
      EXPECT_EQ(Named<TFloatEdit>(w, "YEdit")->GetValue(), c.typed.y);
      EXPECT_EQ(Named<TFloatEdit>(w, "ZEdit")->GetValue(), c.typed.z);
      return TModalResult::Cancel;
    });
    Form->AddInsert(c.child ? moved : nullptr);
    ASSERT_EQ(Dialogs.Messages.size(), messages + 1) << "one message says why";
    EXPECT_NE(LastMessage().find("no ground under"), std::string::npos) << LastMessage();
  }
}

// Add Insert opens under the camera; a camera beyond the ground's edge or past its last sample
// opens it held on the drawn ground, where "Height At" reads the main ground, whichever layer is
// edited.
TEST_F(ObjectDialogs, AddInsertOpensOnTheDrawnGroundWhereverTheCameraStands) {
  PaintHeights();
  AddBox("Box", TVector3d(-1, 0, -1), TVector3d(1, 2, 1));
  const TTerrainHeightMap& map = *Form->GetHeightMap();
  const float cell = map.CellSize();
  const float lastX = cell * float(map.GetWidth() - 1), lastZ = cell * float(map.GetHeight() - 1);
  ASSERT_GT(lastX, 0);
  Form->AddEmptyMaskLayer();
  auto& layers = Form->GetProjectSettings().Layers;
  ASSERT_EQ(layers.Count(), 2);
  struct TCase {
    TVector3d camera, opens;
  };
  const std::vector<TCase> cases = {
      {{lastX / 3, 300, lastZ / 2}, {lastX / 3, 300, lastZ / 2}},  // over the ground: where it stands
      {{lastX + cell / 2, 300, lastZ + cell / 2}, {lastX, 300, lastZ}},  // past the last sample
      {{-500, 300, lastZ + 2000}, {0, 300, lastZ}},
      {{lastX + 2000, 300, -40}, {lastX, 300, 0}},
  };
  for (const bool maskCurrent : {false, true}) {
    Form->SwitchToHeightMapLayer(layers.GetLayer(maskCurrent ? 1 : 0));
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(maskCurrent ? "mask current, " : "main current, ") + "camera at " +
                   std::to_string(c.camera.x) + " " + std::to_string(c.camera.z));
      World().GetCamera()->SetPosition(Form->TerrainToSceneCoords(c.camera));
      Answer([&](QObject& w) {
        const float x = Named<TFloatEdit>(w, "XEdit")->GetValue(), z = Named<TFloatEdit>(w, "ZEdit")->GetValue();
        EXPECT_NEAR(x, c.opens.x, 0.01f);
        EXPECT_NEAR(Named<TFloatEdit>(w, "YEdit")->GetValue(), c.opens.y, 0.01f) << "the camera's height";
        EXPECT_NEAR(z, c.opens.z, 0.01f);
        const float ground = Terrain().GetInsertGroundHeight(TVector3d(x, 0, z));
        EXPECT_NE(ground, 0) << "real ground";
        EXPECT_EQ(Named<QLabel>(w, "HeightLabel")->text(), FormatNumberG(ground));
        return TModalResult::Cancel;
      });
      Form->AddInsert(nullptr);
    }
  }

  // Under a parent scaled 0.01 standing 5000 high the camera's place lies far beyond the fields'
  // range in the parent's frame: the dialog opens at the parent's origin, not at a place cut to
  // the range.
  World().GetCamera()->SetPosition(Form->TerrainToSceneCoords(TVector3d(lastX / 3, 300, lastZ / 2)));
  TMatrix small;
  small.SetIdentity();
  small.Scale(0.01f, 0.01f, 0.01f);
  small.Translate(lastX / 2, 5000, lastZ / 2);
  auto* parent = AddInsert(new TKorInsert(&World()), "small", small);
  Answer([&](QObject& w) {
    for (const char* field : {"XEdit", "YEdit", "ZEdit"}) EXPECT_EQ(Named<TFloatEdit>(w, field)->GetValue(), 0) << field;
    return TModalResult::Cancel;
  });
  Form->AddInsert(parent);
}

// "Height At" and "^" read the main heightmap's ground after every change of the layers: a new mask
// made current, another added and removed, an undo and a redo, the project saved and opened
// again with the mask current, the mask removed.
TEST_F(ObjectDialogs, AddInsertReadsTheMainGroundAfterEveryChangeOfTheLayers) {
  PaintHeights();
  AddBox("Box", TVector3d(-1, 0, -1), TVector3d(1, 2, 1));
  const TVector3d at(1333.3f, 0, 2517.7f);
  const float main = Terrain().GetHeightMapHeight(at);
  ASSERT_NE(main, 0);
  // Taken afresh: opening a project gives the window another record.
  auto layers = [&]() -> THeightMapLayerList& { return Form->GetProjectSettings().Layers; };
  const std::string project = Dir.File("layers().kpj");
  struct TStep {
    const char* what;
    std::function<void()> act;
    int32_t current;  // the layer edited after it
  };
  const std::vector<TStep> steps = {
      {"a new mask", [&] { Form->AddEmptyMaskLayer(); }, 1},
      {"a second mask", [&] { Form->AddEmptyMaskLayer(); }, 2},
      {"back on the first", [&] { Form->SwitchToHeightMapLayer(layers().GetLayer(1)); }, 1},
      {"the second removed", [&] { Form->RemoveLayer(layers().GetLayer(2)); }, 1},
      {"its removal undone", [&] { Form->UndoActionExecute(); }, 1},
      {"and redone", [&] { Form->RedoActionExecute(); }, 1},
      {"saved and opened again", [&] {
         ASSERT_TRUE(Form->SaveProject(project));
         ASSERT_TRUE(Form->LoadProject(project));
       }, 1},
      {"the mask removed", [&] { Form->RemoveLayer(layers().GetLayer(1)); }, 0},
      {"its removal undone", [&] { Form->UndoActionExecute(); }, 1},
  };
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    ASSERT_EQ(layers().IndexOf(Form->GetCurrentHeightMapLayer()), step.current);
    ExpectAddInsertReads("1333.3", "2517.7", main);
  }
}

TEST_F(ObjectDialogs, AScaleTypedBeforeTheObjectIsChosenCountsOnceAndTheTemplateFillsTheRows) {
  auto* templ = new TUserDataTemplate();
  templ->Name = TSimpleString("Crates");
  templ->Add(std::make_unique<TUserString>(TSimpleString("owner"), TSimpleString("nobody")));
  Form->UserDataTemplates().AddUnique(templ);
  TKorMesh* box = AddBox("Crate", TVector3d(-1, 0, -1), TVector3d(1, 2, 1));
  box->Editor.Info.TemplateName = TSimpleString("Crates");
  Answer([&](QObject& w) {
    Open(w);
    Fill(w, {{"Scale", "2"}});
    Choose(Named<QComboBox>(w, "MeshCombo"), 0);
    EXPECT_NEAR(Named<TConvertEdit>(w, "InsertWidth")->GetValue(), 4, 1e-4) << "the box times the scale, once";
    EXPECT_NEAR(Named<TConvertEdit>(w, "InsertHeight")->GetValue(), 4, 1e-4);
    auto* grid = Named<QTableWidget>(w, "DrawGrid1");
    EXPECT_EQ(grid->item(1, 0)->text(), "owner");
    EXPECT_EQ(grid->item(1, 1)->text(), "nobody");
    Click(Named<QPushButton>(w, "OkButton"));
    return Result(w);
  });
  Form->AddInsert(nullptr);
  auto* insert = dynamic_cast<TKorMeshInsert*>(Terrain().FindInsert(TSimpleString("Insert of Crate"), nullptr));
  ASSERT_NE(insert, nullptr);
  EXPECT_NEAR(insert->GetWorldTransform().GetMatrix().UniformScale(), 2, 1e-5);
  ASSERT_EQ(insert->UserData.Count(), 1);
  EXPECT_EQ(insert->UserData.GetItem(0)->Key, TSimpleString("owner"));
}

TEST_F(Scatter, AWrappedAspectBandAcceptsThroughNorthAndALevelPointAlways) {
  TMultiMeshTool tool(Form.get());
  tool.Data.AspectConstraint = true;
  tool.Data.AspectMin = 270;
  tool.Data.AspectMax = 90;
  // A normal tilted towards the direction d (degrees, measured as the placement measures it).
  auto tilted = [](float d) {
    const float r = (d - 180.0f) * 3.14159265f / 180.0f;
    return TVector3d(-std::sin(r) * 0.5f, 0.8660254f, std::cos(r) * 0.5f);
  };
  struct TCase {
    float direction;
    bool accepted;
  };
  for (const TCase& c : {TCase{270.5f, true}, TCase{359, true}, TCase{1, true}, TCase{89.5f, true},
                         TCase{180, false}, TCase{100, false}, TCase{260, false}})
    EXPECT_EQ(tool.PassesConstraints(0.5f, 0.5f, 0, tilted(c.direction)), c.accepted) << c.direction;
  EXPECT_TRUE(tool.PassesConstraints(0.5f, 0.5f, 0, TVector3d(0, 1, 0))) << "a level point has no aspect";
  tool.Data.AspectMin = tool.Data.AspectMax = 180;
  EXPECT_TRUE(tool.PassesConstraints(0.5f, 0.5f, 0, tilted(10))) << "equal bounds accept every direction";
  // A map whose stored cells are all 0 measures altitudes against 1.
  EXPECT_FLOAT_EQ(tool.ComputeAltitudeFactor(), 1);
}

// The altitude band measures heights against the main ground's largest height as it stands: in
// windowed editing the window's cells as edited since it was cut, the rest of the map as it was.
// The window covers the map's highest cell; lowered, the largest height is found outside it,
// raised, inside.
TEST_F(Scatter, TheAltitudeBandMeasuresAgainstTheWindowAsEdited) {
  MakeMap(1290, 1290, false);
  const TTerrainHeightMap& whole = *Form->GetHeightMap();
  int32_t peakX = 0, peakY = 0;
  for (int32_t y = 0; y < whole.GetHeight(); ++y)
    for (int32_t x = 0; x < whole.GetWidth(); ++x)
      if (std::abs(whole.GetValue(x, y)) > std::abs(whole.GetValue(peakX, peakY))) peakX = x, peakY = y;
  const int32_t left = std::clamp(peakX - 16, 0, whole.GetWidth() - 32);
  const int32_t top = std::clamp(peakY - 16, 0, whole.GetHeight() - 32);
  std::vector<int32_t> cells;
  for (int32_t y = 0; y < whole.GetHeight(); ++y)
    for (int32_t x = 0; x < whole.GetWidth(); ++x) cells.push_back(whole.GetValue(x, y));
  const int32_t side = whole.GetWidth();
  auto* size = Form->findChild<QComboBox*>("WindowSize");
  size->setCurrentIndex(0);  // 32 x 32
  emit size->activated(0);
  if (!Form->IsWindowed()) Form->findChild<QToolButton*>("WindowMode")->click();
  auto move = std::make_unique<TChangeWindowUndo>(Form.get(), Form->GetEditWindowRect(), true,
                                                  TAreaRect(left, top, left + 32, top + 32), true);
  move->Redo();
  Form->PushUndo(move.release());
  ASSERT_TRUE(Form->IsWindowed());
  ASSERT_EQ(Form->GetHeightMap()->GetWidth(), 32);
  TTerrainHeightMap& window = *Form->GetHeightMap();
  TMultiMeshTool tool(Form.get());
  for (const int16_t edited : {int16_t(0), int16_t(20000)}) {
    SCOPED_TRACE("the window's cells set to " + std::to_string(edited));
    float largest = 0;
    for (int32_t y = 0; y < 32; ++y)
      for (int32_t x = 0; x < 32; ++x) {
        window.SetValue(x, y, edited);
        cells[size_t((top + y) * side + left + x)] = edited;
      }
    for (const int32_t v : cells) largest = std::max(largest, std::fabs(float(v)));
    EXPECT_FLOAT_EQ(tool.ComputeAltitudeFactor(), 1.0f / largest);
  }
}

// Every kind's Properties refuses an empty name and the name of another object of its kind, with a
// message, on Ok and on Apply alike; the window stays open and nothing changes.
TEST_F(ObjectDialogs, EveryPropertiesWindowRefusesAnEmptyNameAndAnotherObjectsName) {
  TKorMesh* box = AddBox("Box", TVector3d(-1, 0, -1), TVector3d(1, 2, 1));
  AddBox("Crate", TVector3d(-1, 0, -1), TVector3d(1, 2, 1));
  auto* marker = new TKorMarker(&World());
  marker->SetName(TSimpleString("Beacon"));
  auto* insert = AddInsert(new TKorMeshInsert(&World(), box), "Tower", Placed(5, 0, 5));
  auto* group = AddInsert(new TKorInsert(&World()), "Camp", Placed(0, 0, 0));
  struct TCase {
    const char* kind;
    std::function<void()> edit;
    const char* taken;  // another object's name of the same kind
    const char* another;
  };
  const std::vector<TCase> cases = {
      {"marker", [&] { Form->EditMarkerProperties(marker); }, "Crate", "Another object"},
      {"mesh", [&] { Form->EditMeshProperties(box); }, "Beacon", "Another object"},
      {"insert", [&] { Form->EditInsertProperties(insert); }, "Camp", "Another insert"},
      {"group", [&] { Form->EditInsertProperties(group); }, "Tower", "Another insert"},
  };
  const std::vector<uint8_t> before = Bytes();
  const int steps = Steps();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.kind);
    Answer([&](QObject& w) {
      Open(w);
      // Spaces around a name are not part of it: spaces alone are no name, "Crate " is "Crate".
      const std::string spaced = std::string(" ") + c.taken + "  ";
      for (const std::string& typed : {std::string(), std::string("   "), std::string(c.taken), spaced}) {
        for (const char* button : {"OkButton", "ApplyButton"}) {
          const size_t said = Dialogs.Messages.size();
          Fill(w, {{"NameEdit", typed.c_str()}});
          Click(Named<QPushButton>(w, button));
          EXPECT_EQ(Dialogs.Messages.size(), said + 1) << "'" << typed << "' " << button;
          EXPECT_EQ(LastMessage(), typed.find_first_not_of(' ') != std::string::npos
                                       ? std::string(c.another) + " is already named \"" + c.taken +
                                             "\". Choose a name of its own."
                                       : std::string("The name cannot be empty. Type a name for it."));
          EXPECT_TRUE(static_cast<QWidget&>(w).isVisible()) << "'" << typed << "' " << button;
        }
      }
      Click(Named<QPushButton>(w, "CancelButton"));
      return Result(w);
    });
    c.edit();
    EXPECT_TRUE(Dialogs.ModalAnswers.empty());
    Dialogs.ModalAnswers.clear();
  }
  EXPECT_EQ(Steps(), steps);
  EXPECT_EQ(Bytes(), before);
  EXPECT_EQ(marker->GetName(), TSimpleString("Beacon"));
  EXPECT_EQ(insert->GetName(), TSimpleString("Tower"));
}

// The windows that add a marker, a group or an insert refuse an empty name (or spaces only) as the
// Properties do; a name typed then is taken, without the spaces around it.
TEST_F(ObjectDialogs, TheAddWindowsRefuseAnEmptyName) {
  AddBox("Box", TVector3d(-1, 0, -1), TVector3d(1, 2, 1));
  struct TCase {
    const char* kind;
    std::function<void()> add;
    bool chooseMesh;
  };
  const std::vector<TCase> cases = {
      {"marker", [&] { Form->AddMarker(); }, false},
      {"group", [&] { Form->AddGroup(nullptr); }, false},
      {"insert", [&] { Form->AddInsert(nullptr); }, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.kind);
    const int steps = Steps();
    Answer([&](QObject& w) {
      Open(w);
      if (c.chooseMesh) Choose(Named<QComboBox>(w, "MeshCombo"), 0);
      for (const char* typed : {"", "   "}) {
        const size_t said = Dialogs.Messages.size();
        Fill(w, {{"NameEdit", typed}});
        Click(Named<QPushButton>(w, "OkButton"));
        EXPECT_EQ(Dialogs.Messages.size(), said + 1) << "'" << typed << "'";
        EXPECT_EQ(LastMessage(), "The name cannot be empty. Type a name for it.");
        EXPECT_TRUE(static_cast<QWidget&>(w).isVisible());
        EXPECT_EQ(Steps(), steps) << "nothing added";
      }
      // Taken without the spaces around it.
      Fill(w, {{"NameEdit", (std::string("  ") + c.kind + " ").c_str()}});
      Click(Named<QPushButton>(w, "OkButton"));
      return Result(w);
    });
    c.add();
    EXPECT_TRUE(Dialogs.ModalAnswers.empty());
    Dialogs.ModalAnswers.clear();
    EXPECT_EQ(Steps(), steps + 1) << "added once named";
  }
  EXPECT_NE(World().FindObject(1, TSimpleString("marker"), nullptr), nullptr);
  EXPECT_NE(Terrain().FindInsert(TSimpleString("group"), nullptr), nullptr);
  EXPECT_NE(Terrain().FindInsert(TSimpleString("insert"), nullptr), nullptr);
}

// Every window that names an object or an insert from what a person typed takes the name as names
// are held (without outer spaces, without what shows nothing inside, composed) and compares it so:
// a name that only looks like another's is that name. Add Marker, Add Insert and Add Group give a
// taken name "_" and a counter, as adding always did; every Properties window refuses it with the
// message naming the name, and accepts the object's own name left as it stands.
TEST_F(ObjectDialogs, EveryWindowThatNamesAnObjectTakesTheNameAsHeldAndComparesItSo) {
  TKorMesh* box = AddBox("Box", TVector3d(-1, 0, -1), TVector3d(1, 2, 1));
  for (const char* name : {"Rock", "Caf\u00E9", "Beacon"}) (new TKorMarker(&World()))->SetName(TSimpleString(name));
  auto* beacon = World().GetMarker(World().GetMarkerCount() - 1);
  AddInsert(new TKorMeshInsert(&World(), box), "Rock", Placed(5, 0, 5));
  AddInsert(new TKorInsert(&World()), "Caf\u00E9", Placed(0, 0, 0));
  auto* tower = AddInsert(new TKorMeshInsert(&World(), box), "Tower", Placed(9, 0, 9));
  auto* camp = AddInsert(new TKorInsert(&World()), "Camp", Placed(1, 0, 1));
  const auto objectNames = [&] {
    std::multiset<std::string> names;
    for (int32_t i = 0; i < World().GetMeshCount(); ++i) names.insert(World().GetMesh(i)->GetName().str());
    return names;
  };
  const auto insertNames = [&] {
    std::multiset<std::string> names;
    for (int32_t i = 0; i < Terrain().GetInsertCount(); ++i) names.insert(Terrain().GetInsert(i)->GetName().str());
    return names;
  };
  struct TPath {
    const char* Name;
    bool Adds;     // a new object or insert under the name; else the target is renamed
    bool Insert;   // among the inserts' names; else among the markers' and meshes'
    TWorldObject* Target;
    std::function<void()> Open;
    bool ChooseMesh = false;
  };
  const std::vector<TPath> paths = {
      {"Add Marker", true, false, nullptr, [&] { Form->AddMarker(); }},
      {"Add Insert", true, true, nullptr, [&] { Form->AddInsert(nullptr); }, true},
      {"Add Group", true, true, nullptr, [&] { Form->AddGroup(nullptr); }},
      {"Marker Properties", false, false, beacon, [&] { Form->EditMarkerProperties(beacon); }},
      {"Mesh Properties", false, false, box, [&] { Form->EditMeshProperties(box); }},
      {"Insert Properties", false, true, tower, [&] { Form->EditInsertProperties(tower); }},
      {"Group Properties", false, true, camp, [&] { Form->EditInsertProperties(camp); }},
  };
  const std::string empty = "The name cannot be empty. Type a name for it.";
  const struct {
    const char* Case;
    const char* Typed;  // none: the target's own name as it stands
    // The name added (Add windows) or given (Properties); none: refused with the message.
    const char* Added;
    const char* Renamed;
    const char* TakenName;  // the name the refusal names, when taken
  } cases[] = {
      {"a taken name", "Rock", "Rock_1", nullptr, "Rock"},
      {"a taken name with outer spaces", " Rock\u00A0", "Rock_1", nullptr, "Rock"},
      {"a taken name with a zero-width space inside", "Ro\u200Bck", "Rock_1", nullptr, "Rock"},
      {"a taken name with a grapheme joiner inside", "Caf\u034Fe\u0301", "Caf\u00E9_1", nullptr, "Caf\u00E9"},
      {"a taken name decomposed", "Cafe\u0301", "Caf\u00E9_1", nullptr, "Caf\u00E9"},
      {"spaces only", " \u00A0 ", nullptr, nullptr, nullptr},
      {"empty", "", nullptr, nullptr, nullptr},
      {"a free name with outer spaces", "\u2003Cliff\u2060 ", "Cliff", "Cliff", nullptr},
      {"a free name with an invisible character inside", "Cl\u200Biff", "Cliff", "Cliff", nullptr},
      {"a free name decomposed", "Cre\u0300me", "Cr\u00E8me", "Cr\u00E8me", nullptr},
      {"the own name left as it stands", nullptr, nullptr, "", nullptr},
  };
  for (const TPath& path : paths) {
    for (const auto& c : cases) {
      if (path.Adds && !c.Typed) continue;
      SCOPED_TRACE(std::string(path.Name) + ", " + c.Case);
      const int steps = Steps();
      const std::string own = path.Target ? path.Target->GetName().str() : std::string();
      const std::multiset<std::string> objectsBefore = objectNames(), insertsBefore = insertNames();
      const size_t said = Dialogs.Messages.size();
      Answer([&](QObject& w) {
        Open(w);
        if (path.ChooseMesh) Choose(Named<QComboBox>(w, "MeshCombo"), 0);
        // Set rather than typed: the test's key presses know no letters beyond ASCII.
        if (c.Typed) Named<QLineEdit>(w, "NameEdit")->setText(QString::fromUtf8(c.Typed));
        Click(Named<QPushButton>(w, "OkButton"));
        if (static_cast<QWidget&>(w).isVisible()) Click(Named<QPushButton>(w, "CancelButton"));
        return Result(w);
      });
      path.Open();
      EXPECT_TRUE(Dialogs.ModalAnswers.empty()) << "the window was shown";
      Dialogs.ModalAnswers.clear();
      const char* expected = path.Adds ? c.Added : c.Renamed;
      if (expected && !*expected) expected = own.c_str();
      // What was added or renamed, read from the lists.
      const std::multiset<std::string> now = path.Insert ? insertNames() : objectNames();
      EXPECT_EQ(std::set<std::string>(now.begin(), now.end()).size(), now.size()) << "every name once";
      if (expected) {
        std::multiset<std::string> wanted = path.Insert ? insertsBefore : objectsBefore;
        if (!path.Adds) wanted.erase(wanted.find(own));
        wanted.insert(expected);
        EXPECT_EQ(now, wanted);
        EXPECT_EQ(Dialogs.Messages.size(), said) << LastMessage();
        EXPECT_GT(Steps(), steps);
      } else {
        EXPECT_EQ(now, path.Insert ? insertsBefore : objectsBefore);
        EXPECT_EQ(Steps(), steps);
        ASSERT_EQ(Dialogs.Messages.size(), said + 1);
        EXPECT_EQ(LastMessage(), c.TakenName ? std::string(path.Insert ? "Another insert" : "Another object") +
                                                   " is already named \"" + c.TakenName +
                                                   "\". Choose a name of its own."
                                             : empty);
      }
      // Each case starts from the same names.
      while (Steps() > steps) Form->Action("UndoAction")->trigger();
      EXPECT_EQ(path.Insert ? insertNames() : objectNames(), path.Insert ? insertsBefore : objectsBefore);
    }
  }
}

// An object naming a template the list no longer holds keeps it through its Properties' Ok (the
// window shows the name as its own entry) unless a template is picked, and Add Insert fills no
// other template's rows for an object so named.
TEST_F(ObjectDialogs, AnObjectsTemplateGoneFromTheListIsKeptUnlessAnotherIsPicked) {
  for (const char* name : {"Rocks", "Trees"}) {
    auto* t = new TUserDataTemplate();
    t->Name = TSimpleString(name);
    t->Add(std::make_unique<TUserString>(TSimpleString("kind"), TSimpleString(name)));
    Form->UserDataTemplates().AddUnique(t);
  }
  TKorMesh* box = AddBox("Box", TVector3d(-1, 0, -1), TVector3d(1, 2, 1));
  auto* marker = new TKorMarker(&World());
  marker->SetName(TSimpleString("Beacon"));
  struct TCase {
    const char* kind;
    std::function<void()> edit;
    TSimpleString& templateName;
  };
  const std::vector<TCase> cases = {
      {"marker", [&] { Form->EditMarkerProperties(marker); }, marker->Info.TemplateName},
      {"mesh", [&] { Form->EditMeshProperties(box); }, box->Editor.Info.TemplateName},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.kind);
    for (const int pick : {-1, 1}) {
      c.templateName = TSimpleString("Gone");
      Answer([&](QObject& w) {
        Open(w);
        auto* combo = Named<QComboBox>(w, "TemplateCombo");
        EXPECT_EQ(combo->currentText(), "Gone");
        if (pick >= 0) Choose(combo, pick);
        if (std::string(c.kind) == "marker") Fill(w, {{"Size", "7"}});
        Click(Named<QPushButton>(w, "OkButton"));
        return Result(w);
      });
      c.edit();
      EXPECT_EQ(c.templateName, pick < 0 ? "Gone" : "Trees") << pick;
    }
  }

  box->Editor.Info.TemplateName = TSimpleString("Gone");
  Answer([&](QObject& w) {
    Open(w);
    Choose(Named<QComboBox>(w, "MeshCombo"), 0);
    EXPECT_EQ(Named<QComboBox>(w, "TemplateCombo")->currentText(), "Gone");
    Click(Named<QPushButton>(w, "OkButton"));
    return Result(w);
  });
  Form->AddInsert(nullptr);
  auto* insert = dynamic_cast<TKorMeshInsert*>(Terrain().FindInsert(TSimpleString("Insert of Box"), nullptr));
  ASSERT_NE(insert, nullptr);
  EXPECT_EQ(insert->UserData.Count(), 0) << "no rows of a template the object does not name";
}

// Add Insert and multiple placement show the rows of the template their list shows, whatever chose
// it: the opening, an object naming a template, one naming a template the list no longer holds (no
// rows then), and a template picked by hand, the gone name's entry included.
TEST_F(ObjectDialogs, TheInsertWindowsShowTheChosenTemplatesRowsAtEveryStep) {
  for (const char* name : {"Rocks", "Trees"}) {
    auto* t = new TUserDataTemplate();
    t->Name = TSimpleString(name);
    t->Add(std::make_unique<TUserString>(TSimpleString("kind"), TSimpleString(name)));
    t->Add(std::make_unique<TUserString>(TSimpleString(name), TSimpleString("yes")));
    Form->UserDataTemplates().AddUnique(t);
  }
  AddBox("Pine", TVector3d(-1, 0, -1), TVector3d(1, 2, 1))->Editor.Info.TemplateName = TSimpleString("Trees");
  AddBox("Ruin", TVector3d(-1, 0, -1), TVector3d(1, 2, 1))->Editor.Info.TemplateName = TSimpleString("Gone");
  // The rows shown are those of the template the list shows, by its text: none for a name the
  // templates no longer hold, but for the empty row to type into.
  auto expectChosenRows = [this](QObject& w, const char* step) {
    SCOPED_TRACE(step);
    const QString shown = Named<QComboBox>(w, "TemplateCombo")->currentText();
    const TUserDataTemplate* chosen = Form->UserDataTemplates().Find(FromQt(shown));
    TUserDataList expected;
    if (chosen) expected.Assign(*chosen);
    expected.EnsureEditRow();
    const TUserDataList& rows = Named<TKeyValueGrid>(w, "DrawGrid1")->Items();
    EXPECT_TRUE(rows.Equals(expected)) << "the template shown: " << shown.toStdString() << "; rows: " << rows.Count();
  };
  struct TWindow {
    const char* Name;
    std::function<void()> Open;
  };
  const TWindow windows[] = {{"Add Insert", [this] { Form->AddInsert(nullptr); }},
                             {"multiple placement", [this] { Form->ScatterMeshes(nullptr); }}};
  for (const TWindow& window : windows) {
    SCOPED_TRACE(window.Name);
    Answer([&](QObject& w) {
      Open(w);
      auto* templates = Named<QComboBox>(w, "TemplateCombo");
      auto* objects = Named<QComboBox>(w, "MeshCombo");
      expectChosenRows(w, "opened");
      Choose(objects, 0);
      EXPECT_EQ(templates->currentText(), "Trees");
      expectChosenRows(w, "an object naming a template");
      Choose(objects, 1);
      EXPECT_EQ(templates->currentText(), "Gone");
      expectChosenRows(w, "an object naming a gone template");
      Choose(templates, 0);
      expectChosenRows(w, "a template picked");
      Choose(templates, templates->count() - 1);
      EXPECT_EQ(templates->currentText(), "Gone");
      expectChosenRows(w, "the gone name picked again");
      Choose(objects, 0);
      Choose(templates, 0);
      expectChosenRows(w, "a template picked after an object");
      Click(Named<QPushButton>(w, "CancelButton"));
      return Result(w);
    });
    window.Open();
    EXPECT_TRUE(Dialogs.ModalAnswers.empty()) << "the window was shown";
    Dialogs.ModalAnswers.clear();
  }
}

// An object of no template keeps none in every window that shows its template: Marker and Mesh
// Properties show none and their Ok leaves it so; Add Insert and multiple placement, after another
// object's template (or the first template, which placement opens on) filled the rows, show none
// for it and place an insert without those rows.
TEST_F(Scatter, AnObjectOfNoTemplateIsGivenNone) {
  MakeMap(256, 256, false);  // Box, "Rock", names no template
  for (const char* name : {"Rocks", "Trees"}) {
    auto* t = new TUserDataTemplate();
    t->Name = TSimpleString(name);
    t->Add(std::make_unique<TUserString>(TSimpleString("kind"), TSimpleString(name)));
    Form->UserDataTemplates().AddUnique(t);
  }
  TKorMesh* tree = AddBox("Tree", TVector3d(-1, 0, -1), TVector3d(1, 4, 1));
  tree->Editor.Info.TemplateName = TSimpleString("Trees");
  auto* marker = new TKorMarker(&World());
  marker->SetName(TSimpleString("Beacon"));
  // Something was placed, and no insert holds a template's rows.
  auto noTemplateRows = [this](int32_t before) {
    ASSERT_GT(Terrain().GetInsertCount(), before) << "something placed";
    for (int32_t i = 0; i < Terrain().GetInsertCount(); ++i)
      if (auto* insert = dynamic_cast<TKorMeshInsert*>(Terrain().GetInsert(i))) {
        EXPECT_EQ(insert->UserData.FindKey(TSimpleString("kind")), nullptr) << insert->GetName().str();
      }
  };
  struct TCase {
    const char* window;
    bool choosesObject;  // the Rock is chosen in the window, after the Tree
    std::function<void()> open;
    std::function<void(int32_t)> check;
  };
  const std::vector<TCase> cases = {
      {"Marker Properties", false, [&] { Form->EditMarkerProperties(marker); },
       [&](int32_t) { EXPECT_TRUE(marker->Info.TemplateName.IsEmpty()); }},
      {"Mesh Properties", false, [&] { Form->EditMeshProperties(Box); },
       [&](int32_t) { EXPECT_TRUE(Box->Editor.Info.TemplateName.IsEmpty()); }},
      {"Add Insert", true, [&] { Form->AddInsert(nullptr); }, noTemplateRows},
      {"Multiple Object Placement", true, [&] { Form->ScatterMeshes(nullptr); }, noTemplateRows},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.window);
    const int32_t inserts = Terrain().GetInsertCount();
    Answer([&](QObject& w) {
      Open(w);
      auto* combo = Named<QComboBox>(w, "TemplateCombo");
      if (c.choosesObject) {
        Choose(Named<QComboBox>(w, "MeshCombo"), 1);
        EXPECT_EQ(combo->currentText(), "Trees");
        Choose(Named<QComboBox>(w, "MeshCombo"), 0);
      }
      EXPECT_EQ(combo->currentText(), "") << "none, not the first template";
      if (std::string(c.window) == "Marker Properties") Fill(w, {{"Size", "7"}});
      if (std::string(c.window) == "Multiple Object Placement") Fill(w, {{"SpacingX", "40"}, {"SpacingZ", "40"}});
      Click(Named<QPushButton>(w, "OkButton"));
      return Result(w);
    });
    c.open();
    EXPECT_TRUE(Dialogs.ModalAnswers.empty());
    c.check(inserts);
  }
}

// --- Every way of placing on a ramp ---

// A ramp, rising 400 steps a cell across and 100 down, 65 x 65 cells: every placement's base
// stands on the main heightmap's ground as drawn at its own point, whichever layer is edited; a
// scatter judged by the ramp's slope places the same inserts with a flat mask of either size
// current.
TEST_F(Scatter, EveryPlacementStandsOnTheMainGroundAsDrawnWhicheverLayerIsCurrent) {
  Show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Form->Renderer() && Form->FramesPainted() > 0; }, kMustComeMs));
  constexpr int kSide = 65;
  {
    auto map = std::make_unique<TTerrainHeightMap>(kSide, kSide);
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) map->SetValue(x, y, int16_t(x * 400 + y * 100));
    map->RecalcMinMax();
    std::unique_ptr<TSelectionMask> old;
    Form->ReplaceHeightMap(std::move(map), nullptr, old);
  }
  // Room in the history to take every row's placements back.
  Form->GetUndoList().SetLimit(1000);
  auto* marker = new TKorMarker(&World());
  marker->SetName(TSimpleString("Cube"));
  marker->SetShape(MarkerCube, 20);
  Form->RebuildMarkerTreeNodes();
  // Flat mask layers, one of the map's size and one of another, made current for the rows that ask.
  Form->AddEmptyMaskLayer();
  auto& layers = Form->GetProjectSettings().Layers;
  Form->AddMaskLayerFromMap(*layers.GetLayer(0), TTileHeightMap(33, 17));
  ASSERT_EQ(layers.Count(), 3);
  Form->SwitchToHeightMapLayer(layers.GetLayer(0));
  // Bounds about the ramp's own slope: a flat map would refuse every point.
  const TVector3d normal = Form->GetHeightMap()->InterpolateNormal(0.5f, 0.5f);
  const float slope = std::acos(normal.y) * 180.0f / 3.14159265f;
  ASSERT_GT(slope, 2) << "a ramp";
  const std::string slopeMin = std::to_string(int(slope / 2)), slopeMax = std::to_string(int(slope * 2) + 1);
  std::vector<TVector3d> scattered;  // the first scatter's inserts, where they stand
  // The ramp's own formula, in the cells and height scale the project gave the map: the drawn ground
  // is bilinear between samples, so exact on a plane.
  const float cell = Form->GetHeightMap()->CellSize(), scale = Form->GetHeightMap()->HeightScale;
  ASSERT_GT(cell, 0);
  const float last = (kSide - 1) * cell;
  auto ramp = [&](float x, float z) { return (400.0f * x / cell + 100.0f * z / cell) * scale; };

  // The camera looks straight down at the middle of the ramp.
  TCamera& camera = *World().GetCamera();
  const TVector3d middle(last / 2, ramp(last / 2, last / 2), last / 2);
  camera.SetRotation(TVector3d(0, 1.5707963f, 0));
  camera.SetPosition(middle);
  camera.SetPosition(middle + camera.GetViewDirection() * 600.0f);
  Form->Repaint3DView();
  Form->Canvas3d()->grabFramebuffer();

  struct TRow {
    const char* way;
    int32_t layer;  // current: the main one, the flat mask, the flat mask of another size
  };
  for (const TRow& row : {TRow{"drop", 0}, TRow{"drop", 1}, TRow{"add insert", 0}, TRow{"add insert", 1},
                          TRow{"add insert", 2}, TRow{"scatter", 0}, TRow{"scatter", 1}, TRow{"scatter", 2}}) {
    SCOPED_TRACE(std::string(row.way) + " with layer " + std::to_string(row.layer) + " current");
    Form->SwitchToHeightMapLayer(layers.GetLayer(row.layer));
    const int steps = Steps();
    const std::string way = row.way;
    if (way == "drop") {
      const QPoint centre = Form->Canvas3d()->rect().center();
      for (const QPoint at : {centre, centre + QPoint(37, -23), centre + QPoint(-41, 29), centre + QPoint(13, 51)}) {
        Answer([&](QObject& w) {
          Click(Named<QPushButton>(w, "OkButton"));
          return Result(w);
        });
        EXPECT_TRUE(DropMarkerFromTree(marker, at));
      }
    } else if (way == "add insert") {
      for (const auto& [x, z] : std::vector<std::pair<const char*, const char*>>{{"1333.3", "2517.7"}, {"3010", "90.5"}}) {
        Answer([&](QObject& w) {
          Open(w);
          Choose(Named<QComboBox>(w, "MeshCombo"), 0);
          Fill(w, {{"XEdit", x}, {"ZEdit", z}});
          const float expected = ramp(std::stof(x), std::stof(z));
          EXPECT_NEAR(Named<QLabel>(w, "HeightLabel")->text().toFloat(), expected, 0.01f) << "Height At";
          Click(Named<QToolButton>(w, "XPThemeSpeedButton1"));
          EXPECT_NEAR(Named<TFloatEdit>(w, "YEdit")->GetValue(), expected, 0.01f) << "^";
          Click(Named<QPushButton>(w, "OkButton"));
          return Result(w);
        });
        Form->AddInsert(nullptr);
      }
    } else {
      Run({{"Seed", "7"}, {"SpacingX", "40"}, {"SpacingZ", "40"}, {"SpacingVarianceX", "20"}, {"SpacingVarianceZ", "20"},
           {"SlopeMin", slopeMin.c_str()}, {"SlopeMax", slopeMax.c_str()}},
          {"UseSlope"});
      std::vector<TVector3d> placed;
      for (int32_t i = 0; i < Terrain().GetInsertCount(); ++i) placed.push_back(Terrain().GetInsert(i)->GetWorldPosition());
      if (scattered.empty()) scattered = placed;
      ASSERT_EQ(placed.size(), scattered.size()) << "the same inserts";
      for (size_t i = 0; i < placed.size(); ++i) {
        EXPECT_NEAR(placed[i].x, scattered[i].x, 0.01f) << i;
        EXPECT_NEAR(placed[i].y, scattered[i].y, 0.02f) << i;
        EXPECT_NEAR(placed[i].z, scattered[i].z, 0.01f) << i;
      }
    }
    EXPECT_TRUE(Dialogs.ModalAnswers.empty());
    Dialogs.ModalAnswers.clear();
    EXPECT_GT(Steps(), steps) << "something was placed";
    ASSERT_GT(Terrain().GetInsertCount(), 0);
    for (int32_t i = 0; i < Terrain().GetInsertCount(); ++i) {
      TInsert* insert = Terrain().GetInsert(i);
      const TBoundingBox box = insert->GetWorldBoundingBox();
      const TVector3d base((box.Min.x + box.Max.x) / 2, box.Min.y, (box.Min.z + box.Max.z) / 2);
      EXPECT_TRUE(base.x >= -0.01f && base.x <= last + 0.01f && base.z >= -0.01f && base.z <= last + 0.01f)
          << insert->GetName().str() << " stands off the ground at " << base.x << " " << base.z;
      const float ground = ramp(std::clamp(base.x, 0.0f, last), std::clamp(base.z, 0.0f, last));
      EXPECT_NEAR(base.y, ground, 0.02f) << insert->GetName().str() << " at " << base.x << " " << base.z;
    }
    while (Steps() > steps) Form->UndoActionExecute();
    ASSERT_EQ(Terrain().GetInsertCount(), 0);
  }
}

// --- Every way of placing, in every frame ---

// A ramp over the whole map, 129 x 129 cells of 10 units, rising 40 steps a cell across and 10
// down: the ground as drawn is exact between samples, so every placement's base can be checked
// against the ramp's own formula at its world point. The table runs every way of placing (a drop
// from the tree, Add Insert with "^", a scatter over the ground and over a selection, Copy Selected,
// Snap To Terrain) with the whole map drawn and with a 32 x 32 edit window at three places, at the
// top level and under a parent moved, turned about Y, pitched 30 degrees and scaled. Points are
// chosen on the map both inside and outside the edit window.
TEST_F(Scatter, EveryPlacementInEveryFrameStandsOnTheMainGroundUnderItsWorldPoint) {
  Show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Form->Renderer() && Form->FramesPainted() > 0; }, kMustComeMs));
  constexpr int kSide = 129;
  // The project's scales: a window takes its extents and heights from them.
  Form->GetProjectSettings().TileSize = 1290;
  const float scale = Form->GetProjectSettings().HeightScale;
  {
    auto map = std::make_unique<TTerrainHeightMap>(kSide, kSide);
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) map->SetValue(x, y, int16_t(x * 40 + y * 10));
    map->SetExtents(1290, 1290, scale);
    auto step = std::make_unique<TReplaceHeightMapUndo>(Form.get(), std::move(map));
    step->Redo();
    Form->PushUndo(step.release());
  }
  Form->GetUndoList().Clear();
  Form->GetUndoList().SetLimit(1000);
  ASSERT_FLOAT_EQ(Form->GetHeightMap()->CellSize(), 10);
  constexpr float kCell = 10, kLast = 1280;
  auto ramp = [&](float x, float z) { return (40.0f * x / kCell + 10.0f * z / kCell) * scale; };
  auto* marker = new TKorMarker(&World());
  marker->SetName(TSimpleString("Cube"));
  marker->SetShape(MarkerCube, 20);
  Form->RebuildMarkerTreeNodes();
  // Small, so that a tilted parent's turn does not lower its box's bottom below its pivot.
  Box = AddBox("Pebble", TVector3d(-0.01f, 0, -0.01f), TVector3d(0.01f, 0.02f, 0.01f));

  struct TFrame {
    const char* name;
    bool underParent;
    TMatrix matrix;
  };
  auto frame = [](float pitch, float yaw, float s, TVector3d at) {
    TMatrix m;
    m.SetIdentity();
    m.Scale(s, s, s);
    m.RotateY(yaw);
    m.RotateX(pitch);
    m.Translate(at);
    return m;
  };
  const std::vector<TFrame> frames = {
      {"top level", false, frame(0, 0, 1, {0, 0, 0})},
      {"moved", true, frame(0, 0, 1, {310, 40, 205})},
      {"turned about Y", true, frame(0, 0.7f, 1, {620, -30, 330})},
      {"pitched 30 degrees", true, frame(Radians(30), 0, 1, {410, 60, 520})},
      {"scaled", true, frame(0, 0, 2, {105, 10, 95})},
  };
  // Where Add Insert and Snap To Terrain put things, on the map; the windows below leave most of
  // them outside.
  const std::vector<TVector3d> spots = {{1103.5f, 0, 152.5f}, {301, 0, 905}, {640, 0, 640}};
  struct TWindow {
    const char* name;
    int32_t left, top;  // -1: the whole map drawn
  };
  const std::vector<TWindow> windows = {{"whole map", -1, -1}, {"window at the corner", 0, 0},
                                        {"window in the middle", 48, 40}, {"window at the far corner", 97, 97}};
  // The first scatter's inserts where they stand: every other frame and window gives the same.
  std::vector<std::pair<int, int>> scatteredGround;

  auto allMeshInserts = [&] {
    std::vector<TKorMeshInsert*> list;
    std::function<void(TInsert*)> walk = [&](TInsert* insert) {
      if (auto* mesh = dynamic_cast<TKorMeshInsert*>(insert)) list.push_back(mesh);
      for (int32_t i = 0; i < insert->GetChildCount(); ++i) walk(insert->GetChild(i));
    };
    for (int32_t i = 0; i < Terrain().GetInsertCount(); ++i)
      if (!Terrain().GetInsert(i)->GetParent()) walk(Terrain().GetInsert(i));
    return list;
  };
  auto expectOnGround = [&](const std::vector<TKorMeshInsert*>& placed) {
    ASSERT_FALSE(placed.empty()) << "something was placed";
    for (TKorMeshInsert* insert : placed) {
      const TBoundingBox box = insert->GetWorldBoundingBox();
      const TVector3d base((box.Min.x + box.Max.x) / 2, box.Min.y, (box.Min.z + box.Max.z) / 2);
      ASSERT_TRUE(base.x >= -0.01f && base.x <= kLast + 0.01f && base.z >= -0.01f && base.z <= kLast + 0.01f)
          << insert->GetName().str() << " stands off the map at " << base.x << " " << base.z;
      EXPECT_NEAR(base.y, ramp(base.x, base.z), 0.02f) << insert->GetName().str() << " at " << base.x << " " << base.z;
    }
  };
  auto select = [&](const std::vector<TKorMeshInsert*>& inserts) {
    for (TKorMeshInsert* insert : allMeshInserts()) insert->Selected = false;
    for (TKorMeshInsert* insert : inserts) insert->Selected = true;
    Form->Action("MeshShiftAction")->trigger();
  };
  auto findIndex = [](QComboBox* combo, const char* text) {
    const int i = combo->findText(QString::fromLatin1(text));
    EXPECT_GE(i, 0) << text;
    return i;
  };

  for (const TWindow& window : windows) {
    SCOPED_TRACE(window.name);
    if (window.left >= 0) {
      auto* size = Form->findChild<QComboBox*>("WindowSize");
      size->setCurrentIndex(0);  // 32 x 32
      emit size->activated(0);
      if (!Form->IsWindowed()) Form->findChild<QToolButton*>("WindowMode")->click();
      auto move = std::make_unique<TChangeWindowUndo>(Form.get(), Form->GetEditWindowRect(), true,
                                                      TAreaRect(window.left, window.top, window.left + 32, window.top + 32),
                                                      true);
      move->Redo();
      Form->PushUndo(move.release());
      ASSERT_TRUE(Form->IsWindowed());
      ASSERT_EQ(Form->GetEditWindowRect().Left, window.left);
      ASSERT_EQ(Form->GetHeightMap()->GetWidth(), 32);
    }
    const int32_t left = std::max(window.left, 0), top = std::max(window.top, 0);
    const int windowSteps = Steps();

    // A drop from the tree makes a top-level insert where the view shows the ground: the camera
    // looks straight down at the middle of what is drawn.
    {
      SCOPED_TRACE("drop");
      const float mx = (float(left) + (window.left >= 0 ? 16.0f : 64.0f)) * kCell;
      const float mz = (float(top) + (window.left >= 0 ? 16.0f : 64.0f)) * kCell;
      TCamera& camera = *World().GetCamera();
      const TVector3d middle = Form->TerrainToSceneCoords(TVector3d(mx, ramp(mx, mz), mz));
      camera.SetRotation(TVector3d(0, 1.5707963f, 0));
      camera.SetPosition(middle);
      camera.SetPosition(middle + camera.GetViewDirection() * 600.0f);
      Form->Repaint3DView();
      Form->Canvas3d()->grabFramebuffer();
      const QPoint centre = Form->Canvas3d()->rect().center();
      for (const QPoint at : {centre, centre + QPoint(37, -23), centre + QPoint(-41, 29)}) {
        Answer([&](QObject& w) {
          Click(Named<QPushButton>(w, "OkButton"));
          return Result(w);
        });
        EXPECT_TRUE(DropMarkerFromTree(marker, at));
      }
      EXPECT_TRUE(Dialogs.ModalAnswers.empty());
      Dialogs.ModalAnswers.clear();
      expectOnGround(allMeshInserts());
      while (Steps() > windowSteps) Form->UndoActionExecute();
    }

    for (const TFrame& f : frames) {
      SCOPED_TRACE(f.name);
      TInsert* parent = nullptr;
      if (f.underParent) {
        auto* group = new TKorInsert(&World());
        group->SetName(TSimpleString("Parent"));
        group->SetLocalMatrix(f.matrix);
        Terrain().AddInsert(group);
        parent = group;
      }
      const int steps = Steps();
      // Add Insert: the fields in the parent's frame naming the spot's world point; "Height At"
      // reads the ground there and "^" stands the insert on it.
      std::vector<TKorMeshInsert*> added;
      for (const TVector3d& spot : spots) {
        TVector3d local = spot;
        if (parent) parent->GetWorldTransform().GetInverseMatrix().TransformPoint(spot, local);
        const std::string name = "Added" + std::to_string(added.size());
        Answer([&](QObject& w) {
          Open(w);
          Choose(Named<QComboBox>(w, "MeshCombo"), findIndex(Named<QComboBox>(w, "MeshCombo"), "Pebble"));
          Fill(w, {{"NameEdit", name.c_str()}});
          Named<TFloatEdit>(w, "XEdit")->SetValue(local.x);
          Named<TFloatEdit>(w, "YEdit")->SetValue(local.y);
          Named<TFloatEdit>(w, "ZEdit")->SetValue(local.z);
          EXPECT_NEAR(Named<QLabel>(w, "HeightLabel")->text().toFloat(), ramp(spot.x, spot.z), 0.01f) << "Height At";
          Click(Named<QToolButton>(w, "XPThemeSpeedButton1"));
          Click(Named<QPushButton>(w, "OkButton"));
          return Result(w);
        });
        AddInsertAnswered(parent);
        auto* insert = dynamic_cast<TKorMeshInsert*>(Terrain().FindInsert(TSimpleString(name.c_str()), nullptr));
        ASSERT_NE(insert, nullptr) << name;
        ASSERT_EQ(insert->GetParent(), parent);
        const TVector3d at = insert->GetWorldPosition();
        EXPECT_NEAR(at.x, spot.x, 0.01f) << name << " stands where its fields said";
        EXPECT_NEAR(at.z, spot.z, 0.01f) << name;
        added.push_back(insert);
      }
      expectOnGround(added);
      // Copy Selected: the copies stand where the originals do, on the ground.
      select(added);
      Form->Action("MeshCopySelectedAction")->trigger();
      ASSERT_EQ(allMeshInserts().size(), added.size() * 2);
      expectOnGround(allMeshInserts());
      // Snap To Terrain: lifted 50 straight up in the world, each comes down onto the ground under it.
      for (TKorMeshInsert* insert : added) {
        TMatrix world = insert->GetWorldTransform().GetMatrix();
        world.Translate(0, 50, 0);
        if (parent) world.Multiply(parent->GetWorldTransform().GetInverseMatrix());
        insert->SetLocalMatrix(world);
      }
      select(added);
      Form->Action("MeshSnapTerrainAction")->trigger();
      expectOnGround(added);
      for (size_t i = 0; i < added.size(); ++i) {
        EXPECT_NEAR(added[i]->GetWorldPosition().x, spots[i].x, 0.01f) << "snapped straight down";
        EXPECT_NEAR(added[i]->GetWorldPosition().z, spots[i].z, 0.01f);
      }
      select({});
      while (Steps() > steps) Form->UndoActionExecute();
      ASSERT_TRUE(allMeshInserts().empty());

      // A scatter over the ground covers the whole map wherever the parent stands and whatever
      // window is drawn: the same world points every time.
      {
        SCOPED_TRACE("scatter over the ground");
        TRegistry().DeleteKey("Software\\Amberlode Works\\Korvalen3d\\Forms\\KorMultiMeshInsertForm");
        Run({{"Seed", "4"}, {"SpacingX", "200"}, {"SpacingZ", "200"}, {"SpacingVarianceX", "90"},
             {"SpacingVarianceZ", "90"}, {"Scale", "1"}, {"ScaleVariance", "0"}},
            {}, parent);
        const std::vector<TKorMeshInsert*> placed = allMeshInserts();
        expectOnGround(placed);
        std::vector<std::pair<int, int>> points;
        for (TKorMeshInsert* insert : placed) {
          EXPECT_EQ(insert->GetParent(), parent);
          const TVector3d p = insert->GetWorldPosition();
          points.emplace_back(int(std::lround(p.x * 10)), int(std::lround(p.z * 10)));
        }
        if (scatteredGround.empty()) scatteredGround = points;
        EXPECT_EQ(points, scatteredGround) << "the same ground covered";
        while (Steps() > steps) Form->UndoActionExecute();
      }
      // A scatter over a selection of the drawn map's cells 8..23 both ways: every insert stands
      // inside it, at its place on the map.
      {
        SCOPED_TRACE("scatter over a selection");
        const TTerrainHeightMap& drawn = *Form->GetHeightMap();
        auto mask = std::make_unique<TSelectionMask>(drawn.GetWidth(), drawn.GetHeight());
        mask->SelectRect(8, 8, 24, 24, true);
        const std::unique_ptr<TSelectionMask> none = Form->SetSelectionMask(std::move(mask));
        const TSelectionMask& held = *Form->GetSelectionMask();
        Run({{"Seed", "4"}, {"SpacingX", "20"}, {"SpacingZ", "20"}, {"SpacingVarianceX", "9"},
             {"SpacingVarianceZ", "9"}, {"Scale", "1"}, {"ScaleVariance", "0"}},
            {}, parent);
        const std::vector<TKorMeshInsert*> placed = allMeshInserts();
        EXPECT_GE(placed.size(), 30u) << "about 64 in a selection of 160 x 160 at a spacing of 20";
        expectOnGround(placed);
        for (TKorMeshInsert* insert : placed) {
          const TVector3d p = insert->GetWorldPosition();
          const int cx = int(std::floor(p.x / kCell)) - left, cz = int(std::floor(p.z / kCell)) - top;
          EXPECT_TRUE(held.IsSelected(cx, cz)) << p.x << " " << p.z << " is not in the selection";
        }
        while (Steps() > steps) Form->UndoActionExecute();
        Form->SetSelectionMask(nullptr);
      }
    }
    while (Steps() > windowSteps) Form->UndoActionExecute();
  }
}
