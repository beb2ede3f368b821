// The project tree on the real main window: built from a document with layers, texture layers,
// markers and nested inserts, read back as a text dump after changes and refreshes, renamed with
// F2, double-clicked, dragged with synthesized presses, moves and releases, and its context menus
// opened by right clicks and used.
#include <QAbstractButton>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>

#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "DocumentState.h"
#include "EditorFixture.h"
#include "TestScenes.h"
#include "engine/Camera.h"
#include "engine/KorTerrain.h"
#include "engine/views/WorldCanvasComponent.h"
#include "foundation/Streams.h"
#include "objects/KorInsert.h"
#include "objects/KorMarker.h"
#include "objects/KorvalenWorld.h"
#include "shell/editor/ProjectTreeMenus.h"
#include "shell/editor/ProjectTreeNodes.h"
#include "shell/editor/ProjectTreeView.h"
#include "texture/HeightMapLayer.h"
#include "texture/TextureLayer.h"
#include "texture/TextureLayerList.h"

namespace {

using namespace test_scenes;

// The sixteen elements, not the object's bytes: a matrix starts with its virtual table's address,
// whose bits may read as a NaN that never compares equal.
std::vector<float> Floats(const TMatrix& m) {
  return std::vector<float>(m.Elements(), m.Elements() + 16);
}

// The lines of a dump that lie below the line starting with `head`, one level deeper.
std::vector<std::string> Below(const std::string& dump, const std::string& head) {
  std::istringstream in(dump);
  std::string line;
  std::vector<std::string> out;
  size_t depth = std::string::npos;
  while (std::getline(in, line)) {
    const size_t indent = line.find_first_not_of(' ');
    if (depth == std::string::npos) {
      if (line.compare(indent, head.size(), head) == 0) depth = indent;
      continue;
    }
    if (indent <= depth) break;
    if (indent == depth + 2) out.push_back(line.substr(indent));
  }
  return out;
}

}  // namespace

class ProjectTree : public EditorFixture {
protected:
  void SetUp() override {
    EditorFixture::SetUp();
    Show();
    // The tree panel made tall enough for the whole document, as a user drags the splitter.
    auto* split = Form->findChild<QSplitter*>("Panel2");
    ASSERT_NE(split, nullptr);
    split->setSizes({100, 600});
    QApplication::processEvents();
  }
  TKorvalenWorld& World() { return *Form->GetWorld(); }
  TKorTerrain& Terrain() { return *Form->GetTerrain(); }
  THeightMapEditorTree& Tree() { return *Form->ProjectTree(); }
  THeightMapTreeView* View() { return Tree().View(); }
  int Steps() { return Form->GetUndoList().UndoCount(); }
  std::string Dump() { return Tree().Dump(); }
  // An item editor is open in the view.
  bool Editing() { return ItemEditor() != nullptr; }
  // The open item editor, found in the view rather than by focus: other programs' windows on the
  // shared test display may hold the focus.
  QLineEdit* ItemEditor() {
    for (QLineEdit* edit : View()->findChildren<QLineEdit*>())
      if (edit->isVisible()) return edit;
    return nullptr;
  }

  THeightMapLayer* AddLayer(const char* name, std::initializer_list<const char*> textures = {}) {
    auto* layer = new THeightMapLayer();
    layer->Name = TSimpleString(name);
    layer->SetHeightScale(Form->GetProjectSettings().HeightScale);
    layer->SetTileSize(Form->GetProjectSettings().TileSize);
    layer->SetMask(*Form->GetHeightMap());
    for (const char* texture : textures) {
      auto* t = new TTextureLayer();
      t->Name = TSimpleString(texture);
      layer->TextureLayers.Add(t);
    }
    Form->AddHeightMapLayer(layer);
    return layer;
  }
  TKorMarker* AddMarker(const char* name) {
    auto* marker = new TKorMarker(&World());
    marker->SetName(TSimpleString(name));
    Form->RebuildMarkerTreeNodes();
    return marker;
  }
  template <class T>
  T* AddInsert(T* insert, const char* name, const TMatrix& m, TInsert* parent = nullptr) {
    insert->SetName(TSimpleString(name));
    insert->SetLocalMatrix(m);
    if (parent) insert->SetParent(parent);
    Terrain().AddInsert(insert);
    Form->RebuildInsertTreeNodes();
    return insert;
  }

  // The document of most tests: three layers (the second with texture layers, one of them with a
  // child), two markers and a group holding an insert, beside a top-level insert.
  void MakeDocument() {
    // The main layer holds the project's scales, as in a saved project.
    THeightMapEditorSettings& record = Form->GetProjectSettings();
    THeightMapLayer* main = record.Layers.GetLayer(0);
    main->SetHeightScale(record.HeightScale);
    main->SetTileSize(record.TileSize);
    main->SetWaterHeight(record.WaterHeight);
    Rock = AddLayer("Rock", {"Grass", "Cliff"});
    auto* scree = new TTextureLayer();
    scree->Name = TSimpleString("Scree");
    Rock->TextureLayers.GetLayer(1)->AddChild(scree);
    Sand = AddLayer("Sand");
    Form->RebuildProjectTree();
    Beacon = AddMarker("Beacon");
    Flag = AddMarker("Flag");
    Yard = AddInsert(new TKorInsert(&World()), "Yard", Placed(30, 5, 40, 2, 0.7f));
    Crate = AddInsert(new TKorMeshInsert(&World(), Beacon), "Crate", Placed(3, 1, -2, 1.5f, 0.3f), Yard);
    Hut = AddInsert(new TKorMeshInsert(&World(), Flag), "Hut", Placed(60, 0, 20));
  }

  QTreeWidgetItem* Item(const std::string& path) {
    QTreeWidgetItem* at = nullptr;
    std::istringstream in(path);
    std::string part;
    while (std::getline(in, part, '/')) {
      QTreeWidgetItem* next = nullptr;
      const int n = at ? at->childCount() : View()->topLevelItemCount();
      for (int i = 0; i < n && !next; ++i) {
        QTreeWidgetItem* c = at ? at->child(i) : View()->topLevelItem(i);
        if (c->text(0).toStdString() == part) next = c;
      }
      if (!next) {
        ADD_FAILURE() << "no item " << path << "\n" << Dump();
        return nullptr;
      }
      at = next;
    }
    return at;
  }
  QPoint At(const std::string& path) {
    QTreeWidgetItem* item = Item(path);
    return item ? View()->visualItemRect(item).center() : QPoint();
  }
  void Click(const std::string& path) { QTest::mouseClick(View()->viewport(), Qt::LeftButton, {}, At(path)); }
  // The arrows follow the mouse to a view under it: the mouse rests on the tree, where a person
  // pressing keys for the tree has it.
  void Key(Qt::Key key) {
    PointAt(View()->mapToGlobal(View()->rect().center()));
    QTest::keyClick(View(), key);
  }
  // A right click as the window system gives it: the press and release, then the context-menu
  // request. Returns the menu that opened, or none.
  QMenu* RightClick(QPoint at) {
    QWidget* viewport = View()->viewport();
    QTest::mouseClick(viewport, Qt::RightButton, {}, at);
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &request);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu) {
      EXPECT_TRUE(QTest::qWaitForWindowExposed(menu, kMustComeMs));
    }
    return menu;
  }
  QMenu* RightClick(const std::string& path) { return RightClick(At(path)); }
  // Clicks a menu item as a user does; a disabled item leaves the menu open, which is closed then.
  void Choose(QMenu* menu, const char* item) {
    QAction* action = THMPopupMenuForm::Item(menu, item);
    ASSERT_NE(action, nullptr) << item;
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    if (menu->isVisible()) menu->close();
  }
  void Run(const std::string& path, const char* item) {
    QMenu* menu = RightClick(path);
    ASSERT_NE(menu, nullptr) << path;
    Choose(menu, item);
  }
  std::map<std::string, bool> Enabled(QMenu* menu) {
    std::map<std::string, bool> out;
    for (QAction* a : menu->actions())
      if (!a->isSeparator()) out[a->text().toStdString()] = a->isEnabled();
    return out;
  }

  // A drag with the left button from one point of the tree to a point of a widget (the tree's
  // viewport by default), in steps, as the mouse moves.
  void Drag(QPoint from, QWidget* target, QPoint to) {
    QWidget* viewport = View()->viewport();
    const QPoint end = viewport->mapFromGlobal(target->mapToGlobal(to));
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    for (int step = 1; step <= 4; ++step) {
      const QPoint p = from + (end - from) * step / 4;
      QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(viewport->mapToGlobal(p)), Qt::NoButton, Qt::LeftButton,
                       Qt::NoModifier);
      QApplication::sendEvent(viewport, &move);
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, end);
  }
  void Drag(const std::string& from, const std::string& to) { Drag(At(from), View()->viewport(), At(to)); }

  void Answer(std::function<TModalResult(QObject&)> answer) { Dialogs.ModalAnswers.push_back(std::move(answer)); }

  THeightMapLayer* Rock = nullptr;
  THeightMapLayer* Sand = nullptr;
  TKorMarker* Beacon = nullptr;
  TKorMarker* Flag = nullptr;
  TKorInsert* Yard = nullptr;
  TKorMeshInsert* Crate = nullptr;
  TKorMeshInsert* Hut = nullptr;
};

// --- The tree and its refreshes ------------------------------------------------------------------

TEST_F(ProjectTree, ShowsTheDocumentAndKeepsItThroughBranchRefreshes) {
  MakeDocument();
  EXPECT_EQ(Dump(),
            "Project [1] +\n"
            "  Height maps [2] +\n"
            "    Main Heightmap [3] *\n"
            "    Rock [3] -\n"
            "      Grass [4]\n"
            "      Cliff [4] +\n"
            "        Scree [4]\n"
            "    Sand [3]\n"
            "  Objects [11] +\n"
            "    Markers [7] +\n"
            "      Beacon [8]\n"
            "      Flag [8]\n"
            "  Object Inserts [9] +\n"
            "    Yard [10] +\n"
            "      Crate [10]\n"
            "    Hut [10]\n");

  // The middle of three layers deleted and one added: first, third, new; the mark follows the
  // current layer.
  THeightMapLayer* rock = Rock;
  Form->RemoveHeightMapLayer(rock);
  delete rock;
  AddLayer("Water");
  EXPECT_EQ(Below(Dump(), "Height maps"),
            (std::vector<std::string>{"Main Heightmap [3] *", "Sand [3]", "Water [3]"}));
  Form->SwitchToHeightMapLayer(Sand);
  EXPECT_EQ(Below(Dump(), "Height maps"),
            (std::vector<std::string>{"Main Heightmap [3]", "Sand [3] *", "Water [3]"}));

  // A texture layer that loses its first child keeps the second one's node.
  auto* water = Form->GetProjectSettings().Layers.GetLayer(2);
  for (const char* name : {"Foam", "Deep"}) {
    auto* t = new TTextureLayer();
    t->Name = TSimpleString(name);
    water->TextureLayers.Add(t);
  }
  Form->RebuildProjectTree();
  water->TextureLayers.Delete(water->TextureLayers.GetLayer(0));
  Form->RebuildProjectTree();
  EXPECT_EQ(Below(Dump(), "Water"), (std::vector<std::string>{"Deep [4]"}));

  // An insert that gets a parent leaves the top level and shows under its parent.
  Hut->SetParent(Yard);
  Form->RebuildInsertTreeNodes();
  EXPECT_EQ(Below(Dump(), "Object Inserts"), (std::vector<std::string>{"Yard [10] +"}));
  EXPECT_EQ(Below(Dump(), "Yard"), (std::vector<std::string>{"Crate [10]", "Hut [10]"}));

  // A marker's new name shows after the markers' refresh, not before.
  Flag->SetName(TSimpleString("Pennant"));
  EXPECT_EQ(Below(Dump(), "Markers"), (std::vector<std::string>{"Beacon [8]", "Flag [8]"}));
  Form->RebuildMarkerTreeNodes();
  EXPECT_EQ(Below(Dump(), "Markers"), (std::vector<std::string>{"Beacon [8]", "Pennant [8]"}));

  // Selecting an insert's node opens the way to it.
  Click("Project/Object Inserts/Yard");
  Key(Qt::Key_Left);
  ASSERT_EQ(Below(Dump(), "Object Inserts"), (std::vector<std::string>{"Yard [10] -"}));
  Form->UpdateInsertTreeNode(Hut);
  EXPECT_EQ(Below(Dump(), "Object Inserts"), (std::vector<std::string>{"Yard [10] +"}));
  EXPECT_EQ(View()->currentItem(), Item("Project/Object Inserts/Yard/Hut"));

  // A removed insert goes with its node; the tree never reads it again.
  Form->RemoveInsert(Crate);
  EXPECT_EQ(Below(Dump(), "Yard"), (std::vector<std::string>{"Hut [10]"}));
}

TEST_F(ProjectTree, InsertNodesFollowTheWorldsOrderThroughDeleteUndoAndRedo) {
  MakeDocument();
  auto* tent = AddInsert(new TKorMeshInsert(&World(), Flag), "Tent", Placed(70, 0, 20));
  auto* lamp = AddInsert(new TKorMeshInsert(&World(), Flag), "Lamp", Placed(0, 0, 0), Yard);
  const std::vector<std::string> tops = {"Yard [10] +", "Hut [10]", "Tent [10]"};
  const std::vector<std::string> inYard = {"Crate [10]", "Lamp [10]"};
  ASSERT_EQ(Below(Dump(), "Object Inserts"), tops);
  // The first of each list deleted and given back: it is first again, not last.
  for (TInsert* first : {static_cast<TInsert*>(Yard), static_cast<TInsert*>(Crate)}) {
    Form->RemoveInsert(first);
    Form->GetUndoList().Undo();
    EXPECT_EQ(Below(Dump(), "Object Inserts"), tops) << first->GetName().c_str();
    EXPECT_EQ(Below(Dump(), "Yard"), inYard) << first->GetName().c_str();
    Form->GetUndoList().Redo();
    Form->GetUndoList().Undo();
    EXPECT_EQ(Below(Dump(), "Object Inserts"), tops) << first->GetName().c_str();
  }
  // Clear Objects and its undo give every branch back in order.
  Form->Action("ClearObjectsAction")->trigger();
  EXPECT_EQ(Below(Dump(), "Object Inserts"), std::vector<std::string>{});
  Form->GetUndoList().Undo();
  EXPECT_EQ(Below(Dump(), "Object Inserts"), tops);
  EXPECT_EQ(Below(Dump(), "Yard"), inYard);
  (void)tent;
  (void)lamp;
}

// The items of the inserts that stay are the very items they had, in the world's order, after a
// delete and its undo; only a returning insert gets a new one. A change of many inserts at once
// goes through the view another way and keeps the same items, open states and current item.
TEST_F(ProjectTree, KeptInsertsKeepTheirItemsOpenStateAndSelectionThroughChanges) {
  MakeDocument();
  auto* tent = AddInsert(new TKorMeshInsert(&World(), Flag), "Tent", Placed(70, 0, 20));
  auto* lamp = AddInsert(new TKorMeshInsert(&World(), Flag), "Lamp", Placed(0, 0, 0), Yard);
  const std::map<std::string, std::string> paths = {{"Yard", "Project/Object Inserts/Yard"},
                                                    {"Crate", "Project/Object Inserts/Yard/Crate"},
                                                    {"Lamp", "Project/Object Inserts/Yard/Lamp"},
                                                    {"Hut", "Project/Object Inserts/Hut"},
                                                    {"Tent", "Project/Object Inserts/Tent"}};
  std::map<std::string, QTreeWidgetItem*> items;
  for (const auto& [name, path] : paths) items[name] = Item(path);
  // Every item of those names still there is the one it was.
  auto expectSameItems = [&](const std::set<std::string>& names, const char* when) {
    for (const std::string& name : names) EXPECT_EQ(Item(paths.at(name)), items[name]) << name << " " << when;
  };
  Click("Project/Object Inserts/Tent");
  ASSERT_EQ(Tree().GetSelectedInsert(), tent);

  Form->RemoveInsert(Hut);
  EXPECT_EQ(Below(Dump(), "Object Inserts"), (std::vector<std::string>{"Yard [10] +", "Tent [10]"}));
  expectSameItems({"Yard", "Crate", "Lamp", "Tent"}, "after the delete");
  Form->GetUndoList().Undo();
  EXPECT_EQ(Below(Dump(), "Object Inserts"), (std::vector<std::string>{"Yard [10] +", "Hut [10]", "Tent [10]"}));
  expectSameItems({"Yard", "Crate", "Lamp", "Tent"}, "after the undo");
  EXPECT_EQ(View()->currentItem(), items["Tent"]);
  items["Hut"] = Item(paths.at("Hut"));

  // The first child of a closed group out and back: first again, the group still closed.
  items["Yard"]->setExpanded(false);
  Form->RemoveInsert(Crate);
  Form->GetUndoList().Undo();
  EXPECT_EQ(Below(Dump(), "Object Inserts"), (std::vector<std::string>{"Yard [10] -", "Hut [10]", "Tent [10]"}));
  EXPECT_EQ(Below(Dump(), "Yard"), (std::vector<std::string>{"Crate [10]", "Lamp [10]"}));
  expectSameItems({"Yard", "Lamp", "Hut", "Tent"}, "after the child's undo");
  items["Yard"]->setExpanded(true);

  // Many at once: 150 more inserts, then every second one of them gone in one refresh.
  std::vector<TInsert*> posts;
  std::vector<std::string> tops = {"Yard [10] +", "Hut [10]", "Tent [10]"};
  for (int i = 0; i < 150; ++i) {
    const std::string name = "Post " + std::to_string(i);
    auto* post = new TKorMeshInsert(&World(), Beacon);
    post->SetName(TSimpleString(name.c_str()));
    Terrain().AddInsert(post);
    posts.push_back(post);
    if (i % 2 == 1) tops.push_back(name + " [10]");
  }
  Form->RebuildInsertTreeNodes();
  QTreeWidgetItem* lastPost = Item("Project/Object Inserts/Post 149");
  for (int i = 0; i < 150; i += 2) Terrain().RemoveInsert(posts[size_t(i)], true);
  Form->RebuildInsertTreeNodes();
  EXPECT_EQ(Below(Dump(), "Object Inserts"), tops);
  EXPECT_EQ(Below(Dump(), "Yard"), (std::vector<std::string>{"Crate [10]", "Lamp [10]"}));
  expectSameItems({"Yard", "Lamp", "Hut", "Tent"}, "after many went");
  EXPECT_EQ(Item("Project/Object Inserts/Post 149"), lastPost);
  EXPECT_EQ(View()->currentItem(), items["Tent"]);
  EXPECT_EQ(Tree().GetSelectedInsert(), tent);

  // A child put before its sibling takes its own item along.
  items["Crate"] = Item(paths.at("Crate"));
  lamp->SetParentAt(Yard, 0);
  Form->RebuildInsertTreeNodes();
  EXPECT_EQ(Below(Dump(), "Yard"), (std::vector<std::string>{"Lamp [10]", "Crate [10]"}));
  expectSameItems({"Yard", "Crate", "Lamp"}, "after the children's new order");
}

TEST_F(ProjectTree, ALayerNodeKeepsTheStateTheUserGaveItThroughRefreshes) {
  MakeDocument();
  Click("Project/Height maps/Rock");
  Key(Qt::Key_Right);  // opens the node
  Form->RebuildProjectTree();
  EXPECT_EQ(Below(Dump(), "Height maps")[1], "Rock [3] +") << "an opened layer is opened again";
  Click("Project/Height maps/Rock");
  Key(Qt::Key_Left);  // closes it
  Form->RebuildProjectTree();
  AddLayer("Water");
  EXPECT_EQ(Below(Dump(), "Height maps")[1], "Rock [3] -") << "a closed layer stays closed";
  // A load brings the loaded layers in (the old ones are gone).
  ASSERT_TRUE(Form->SaveProject(Dir.File("four.kpj")));
  Form->NewProject(false);
  EXPECT_EQ(Below(Dump(), "Height maps").size(), 1u);
  ASSERT_TRUE(Form->LoadProject(Dir.File("four.kpj")));
  EXPECT_EQ(Below(Dump(), "Height maps").size(), 4u);
}

TEST_F(ProjectTree, ALoadListsTheLoadedObjectsAndNothingOfTheDocumentBefore) {
  MakeDocument();
  ASSERT_TRUE(Form->SaveProject(Dir.File("objects.kpj")));
  Form->NewProject(false);
  AddMarker("Pennant");
  AddInsert(new TKorInsert(&World()), "Shed", Placed(1, 0, 1));
  Click("Project/Object Inserts/Shed");
  ASSERT_TRUE(Form->LoadProject(Dir.File("objects.kpj")));
  EXPECT_EQ(Below(Dump(), "Markers"), (std::vector<std::string>{"Beacon [8]", "Flag [8]"}));
  const std::vector<std::string> tops = Below(Dump(), "Object Inserts");
  ASSERT_EQ(tops.size(), 2u) << Dump();
  EXPECT_EQ(tops[0].substr(0, 9), "Yard [10]");
  EXPECT_EQ(tops[1], "Hut [10]");
  EXPECT_EQ(Below(Dump(), "Yard"), (std::vector<std::string>{"Crate [10]"}));
  EXPECT_EQ(Dump().find("Shed"), std::string::npos) << Dump();
  EXPECT_EQ(Dump().find("Pennant"), std::string::npos) << Dump();
  // The loaded objects' nodes lead to the world's objects.
  Click("Project/Objects/Markers/Beacon");
  ASSERT_NE(Tree().GetSelectedMarker(), nullptr);
  EXPECT_EQ(Tree().GetSelectedMarker()->GetName(), TSimpleString("Beacon"));
  Click("Project/Object Inserts/Hut");
  ASSERT_NE(Tree().GetSelectedInsert(), nullptr);
  EXPECT_EQ(Tree().GetSelectedInsert()->GetName(), TSimpleString("Hut"));
}

// --- Rename in place -----------------------------------------------------------------------------

TEST_F(ProjectTree, F2RenamesOnlyLayersRefusingTakenAndEmptyNamesAndMarksTheDocumentModified) {
  MakeDocument();
  const int steps = Steps();
  auto rename = [&](const std::string& path, const QString& text) -> bool {
    if (View()->currentItem() != Item(path)) Click(path);
    Key(Qt::Key_F2);
    QLineEdit* editor = ItemEditor();
    if (!editor) return false;
    editor->selectAll();
    if (text.isEmpty())
      QTest::keyClick(editor, Qt::Key_Delete);
    else
      QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The editor hands its text over once the key has been handled.
    return QTest::qWaitFor([&] { return !Editing(); }, kMustComeMs);
  };
  ASSERT_TRUE(Form->TerrainSaved());
  ASSERT_TRUE(rename("Project/Height maps/Rock", "Granite"));
  EXPECT_EQ(Rock->Name, TSimpleString("Granite"));
  EXPECT_FALSE(Form->TerrainSaved()) << "closing now asks to save";
  // Another layer's name and an empty one are refused with the object windows' messages, the old
  // name shown again; outer spaces are dropped.
  Dialogs.Messages.clear();
  ASSERT_TRUE(rename("Project/Height maps/Granite", "Sand"));
  EXPECT_EQ(Rock->Name, TSimpleString("Granite"));
  EXPECT_EQ(Item("Project/Height maps/Granite")->text(0), "Granite");
  ASSERT_TRUE(rename("Project/Height maps/Main Heightmap", "  "));
  EXPECT_EQ(Form->GetProjectSettings().Layers.GetLayer(0)->Name, TSimpleString("Main Heightmap"));
  ASSERT_EQ(Dialogs.Messages.size(), 2u);
  EXPECT_EQ(Dialogs.Messages[0].Text, "Another layer is already named \"Sand\". Choose a name of its own.");
  EXPECT_EQ(Dialogs.Messages[1].Text, "The name cannot be empty. Type a name for it.");
  ASSERT_TRUE(rename("Project/Height maps/Granite", " Sand_1 "));
  EXPECT_EQ(Rock->Name, TSimpleString("Sand_1"));
  EXPECT_EQ(Item("Project/Height maps/Sand_1")->text(0), "Sand_1");
  EXPECT_EQ(Steps(), steps + 2) << "each rename taken is an undo step, a refused one none";

  for (const char* path : {"Project/Height maps", "Project/Height maps/Sand_1/Grass", "Project/Object Inserts/Hut",
                           "Project/Objects/Markers/Beacon"}) {
    if (std::string(path).find("Grass") != std::string::npos) {
      Click("Project/Height maps/Sand_1");
      Key(Qt::Key_Right);
    }
    EXPECT_FALSE(rename(path, "x")) << path << " offers no editor";
  }
  EXPECT_EQ(Hut->GetName(), TSimpleString("Hut"));

  // A click on the selected layer opens the editor too (once no double click can follow).
  Click("Project/Height maps/Sand");
  QTest::qWait(QApplication::doubleClickInterval() + 50);
  Click("Project/Height maps/Sand");
  EXPECT_TRUE(QTest::qWaitFor([&] { return Editing(); }, kMustComeMs));
  if (QLineEdit* editor = ItemEditor()) QTest::keyClick(editor, Qt::Key_Escape);
  EXPECT_EQ(Sand->Name, TSimpleString("Sand"));

  // Closing now offers to save the renamed layers.
  Dialogs.MessageAnswers.push_back(TModalResult::No);
  Form->close();
  EXPECT_EQ(LastMessage().rfind("Do you want to save the changes to the terrain file", 0), 0u) << LastMessage();
}

// --- Double click --------------------------------------------------------------------------------

TEST_F(ProjectTree, DoubleClickMakesTheLayerCurrentAsOneStepAndNeverEdits) {
  MakeDocument();
  PaintHeights(3);
  Click("Project/Height maps/Rock");
  Key(Qt::Key_Right);
  const TDocumentState before = DocumentState(*Form);
  const int steps = Steps();
  QTest::mouseDClick(View()->viewport(), Qt::LeftButton, {}, At("Project/Height maps/Rock/Cliff"));
  EXPECT_EQ(Form->GetCurrentHeightMapLayer(), Rock);
  EXPECT_EQ(Steps(), steps + 1);
  EXPECT_FALSE(Editing());
  EXPECT_EQ(Below(Dump(), "Height maps")[1].back(), '*');
  const TDocumentState after = DocumentState(*Form);
  Form->UndoActionExecute();
  EXPECT_EQ(Diff(DocumentState(*Form), before), "");
  EXPECT_EQ(Below(Dump(), "Height maps")[0], "Main Heightmap [3] *");
  Form->RedoActionExecute();
  EXPECT_EQ(Diff(DocumentState(*Form), after), "");

  // On a selected layer the double click's first click would start a rename; it does not.
  Click("Project/Height maps/Sand");
  QTest::mouseDClick(View()->viewport(), Qt::LeftButton, {}, At("Project/Height maps/Sand"));
  QTest::qWait(QApplication::doubleClickInterval() + 100);
  EXPECT_FALSE(Editing());
  EXPECT_EQ(Form->GetCurrentHeightMapLayer(), Sand);

  const int now = Steps();
  QTest::mouseDClick(View()->viewport(), Qt::LeftButton, {}, At("Project/Height maps"));
  EXPECT_EQ(Steps(), now) << "\"Height maps\" is no layer";
  EXPECT_EQ(Form->GetCurrentHeightMapLayer(), Sand);
}

// --- Drags ---------------------------------------------------------------------------------------

TEST_F(ProjectTree, DraggingAnInsertReparentsItAsOneStepKeepingItsPlace) {
  MakeDocument();
  Form->SetObjectsSaved(true);
  const std::vector<uint8_t> before = ObjectBytes(World());
  const std::vector<float> hutLocal = Floats(Hut->GetLocalTransform().GetMatrix());
  const TVector3d hutWorld = Hut->GetWorldPosition();
  const int steps = Steps();

  Drag("Project/Object Inserts/Hut", "Project/Object Inserts/Yard/Crate");
  ASSERT_EQ(Hut->GetParent(), Crate);
  EXPECT_EQ(Steps(), steps + 1);
  EXPECT_FALSE(Form->ObjectsSaved()) << "the change is offered for saving";
  const TVector3d moved = Hut->GetWorldPosition();
  EXPECT_NEAR(moved.x, hutWorld.x, 1e-3);
  EXPECT_NEAR(moved.y, hutWorld.y, 1e-3);
  EXPECT_NEAR(moved.z, hutWorld.z, 1e-3);
  EXPECT_EQ(Below(Dump(), "Crate"), (std::vector<std::string>{"Hut [10]"}));
  const std::vector<uint8_t> after = ObjectBytes(World());
  Form->UndoActionExecute();
  EXPECT_EQ(Hut->GetParent(), nullptr);
  EXPECT_EQ(Floats(Hut->GetLocalTransform().GetMatrix()), hutLocal);
  EXPECT_EQ(ObjectBytes(World()), before);
  Form->RedoActionExecute();
  EXPECT_EQ(ObjectBytes(World()), after);
  Form->UndoActionExecute();

  // Onto "Object Inserts": top-level, one step; its node stands where the insert stands in the
  // world's list (Crate was added before Hut).
  Drag("Project/Object Inserts/Yard/Crate", "Project/Object Inserts");
  EXPECT_EQ(Crate->GetParent(), nullptr);
  EXPECT_EQ(Steps(), steps + 1);
  EXPECT_EQ(Below(Dump(), "Object Inserts"),
            (std::vector<std::string>{"Yard [10]", "Crate [10]", "Hut [10]"}));
  Form->UndoActionExecute();
  EXPECT_EQ(Crate->GetParent(), Yard);

  // Onto its own child, onto itself, onto a marker: nothing, no step.
  const int now = Steps();
  const std::vector<uint8_t> kept = ObjectBytes(World());
  Drag("Project/Object Inserts/Yard", "Project/Object Inserts/Yard/Crate");
  Drag("Project/Object Inserts/Yard", "Project/Object Inserts/Yard");
  Drag("Project/Object Inserts/Hut", "Project/Objects/Markers/Beacon");
  EXPECT_EQ(Steps(), now);
  EXPECT_EQ(ObjectBytes(World()), kept);
  // Layers are not dragged.
  Drag("Project/Height maps/Sand", "Project/Object Inserts");
  EXPECT_EQ(Steps(), now);

  // A drag of another widget is not taken by the tree.
  QWidget other;
  QMimeData data;
  data.setText("Hut");
  const QPoint at = At("Project/Object Inserts/Yard");
  QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(View()->viewport(), &enter);
  EXPECT_FALSE(enter.isAccepted());
  QDropEvent drop(QPointF(at), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(View()->viewport(), &drop);
  EXPECT_FALSE(drop.isAccepted());
  EXPECT_EQ(Steps(), now);
  EXPECT_FALSE(Form->Canvas3dDragOver(&other)) << "the 3D view takes nodes of the project tree only";

  // An insert the world no longer holds, its node not yet refreshed: dragged or dropped on,
  // nothing happens.
  Terrain().RemoveInsert(Hut, false);
  Drag("Project/Object Inserts/Hut", "Project/Object Inserts/Yard");
  Drag("Project/Object Inserts/Yard/Crate", "Project/Object Inserts/Hut");
  EXPECT_EQ(Steps(), now);
  EXPECT_EQ(Hut->GetParent(), nullptr);
  EXPECT_EQ(Crate->GetParent(), Yard);
  Terrain().AddInsert(Hut);
}

TEST_F(ProjectTree, AMarkerDroppedOnThe3DViewIsPlacedThereThroughTheInsertDialog) {
  MakeDocument();
  QWidget* canvas = Form->Canvas3d();
  const QPoint spot(canvas->width() / 2, canvas->height() * 2 / 3);
  const TVector3d expected = Form->RemoveSceneOffset(Form->ScreenToWorld(spot.x(), spot.y()));
  const int steps = Steps();
  std::string name;
  Answer([&](QObject& w) {
    auto& dialog = static_cast<QDialog&>(w);
    dialog.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog, kMustComeMs));
    if (auto* edit = w.findChild<QLineEdit*>("NameEdit")) name = edit->text().toStdString();
    QTest::mouseClick(w.findChild<QPushButton*>("OkButton"), Qt::LeftButton);
    return dialog.result() == QDialog::Accepted ? TModalResult::OK : TModalResult::Cancel;
  });
  Drag(At("Project/Objects/Markers/Flag"), canvas, spot);
  EXPECT_TRUE(Dialogs.ModalAnswers.empty()) << "the add-insert dialog opened";
  EXPECT_EQ(name, "Insert of Flag");
  ASSERT_EQ(Steps(), steps + 1);
  TInsert* placed = Terrain().FindInsert(TSimpleString("Insert of Flag"), nullptr);
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placed->GetObject(), Flag);
  EXPECT_NEAR(placed->GetPosition().x, expected.x, 1e-2);
  EXPECT_NEAR(placed->GetPosition().z, expected.z, 1e-2);
  EXPECT_EQ(Below(Dump(), "Object Inserts").back(), "Insert of Flag [10]");

  // An insert dropped on the 3D view, and a marker whose dialog is cancelled: nothing.
  Drag(At("Project/Object Inserts/Hut"), canvas, spot);
  Drag(At("Project/Objects/Markers/Beacon"), canvas, spot);
  EXPECT_EQ(Steps(), steps + 1);
}

// --- Menus ---------------------------------------------------------------------------------------

TEST_F(ProjectTree, EachNodeKindOpensItsMenuWithTheItemsItAllows) {
  MakeDocument();
  const std::vector<std::pair<std::string, std::string>> menus = {
      {"Project", "ProjectRootMenu"},
      {"Project/Height maps", "HeightMapsRootMenu"},
      {"Project/Height maps/Rock", "HeightMapMenu"},
      {"Project/Objects", "ObjectsRootMenu"},
      {"Project/Objects/Markers", "MarkersRootMenu"},
      {"Project/Objects/Markers/Beacon", "MarkerMenu"},
      {"Project/Object Inserts", "InsertsRootMenu"},
      {"Project/Object Inserts/Yard", "InsertMeshMenu"},
  };
  for (const auto& [path, menu] : menus) {
    if (menu == "ProjectRootMenu") {
      // An empty menu does not open; the right click still installs it.
      EXPECT_EQ(RightClick(path), nullptr);
      ASSERT_NE(View()->PopupMenu, nullptr);
      EXPECT_EQ(View()->PopupMenu->objectName().toStdString(), menu);
      continue;
    }
    QMenu* open = RightClick(path);
    ASSERT_NE(open, nullptr) << path;
    EXPECT_EQ(open->objectName().toStdString(), menu) << path;
    open->close();
  }
  // After a right click on empty space the menu stays as it was.
  QMenu* marker = RightClick("Project/Objects/Markers/Beacon");
  marker->close();
  RightClick(QPoint(5, View()->viewport()->height() - 3));
  EXPECT_EQ(View()->PopupMenu, marker);
  if (QWidget* popup = QApplication::activePopupWidget()) popup->close();

  using E = std::map<std::string, bool>;
  const E mainLayer{{"Make Current", true}, {"Create Mask", true}, {"Erosion...", true}, {"Merge...", true},
                    {"Resize...", true},    {"Copy", true},        {"Delete", false},    {"Options...", false},
                    {"View Paint...", false}};
  QMenu* menu = RightClick("Project/Height maps/Main Heightmap");
  EXPECT_EQ(Enabled(menu), mainLayer);
  menu->close();
  // Another layer: Delete and Options; Merge and Resize only for the current layer.
  E other = mainLayer;
  other["Delete"] = other["Options..."] = true;
  other["Merge..."] = other["Resize..."] = false;
  menu = RightClick("Project/Height maps/Rock");
  EXPECT_EQ(Enabled(menu), other);
  menu->close();
  // "View Paint..." once the layer has a hand painting.
  Rock->GetOrCreatePaintBitmap(16, 16);
  menu = RightClick("Project/Height maps/Rock");
  EXPECT_TRUE(THMPopupMenuForm::Item(menu, "ViewPaint1")->isEnabled());
  menu->close();
  // In windowed editing Merge and Resize are off for every layer.
  Form->findChild<QAbstractButton*>("WindowMode")->click();
  ASSERT_TRUE(Form->IsWindowed());
  menu = RightClick("Project/Height maps/Main Heightmap");
  EXPECT_FALSE(THMPopupMenuForm::Item(menu, "Merge1")->isEnabled());
  EXPECT_FALSE(THMPopupMenuForm::Item(menu, "Resize1")->isEnabled());
  menu->close();

  // "Toggle Show" reads what it will do.
  Hut->Visible = false;
  menu = RightClick("Project/Object Inserts/Yard");
  EXPECT_EQ(THMPopupMenuForm::Item(menu, "ToggleShow")->text(), "Hide");
  menu->close();
  menu = RightClick("Project/Object Inserts/Hut");
  EXPECT_EQ(THMPopupMenuForm::Item(menu, "ToggleShow")->text(), "Show");
  menu->close();
  // A texture layer offers its own menu.
  Click("Project/Height maps/Rock");
  Key(Qt::Key_Right);
  menu = RightClick("Project/Height maps/Rock/Grass");
  EXPECT_EQ(menu->objectName(), "TextureLayerMenu");
  EXPECT_NE(THMPopupMenuForm::Item(menu, "Edit1"), nullptr);
  menu->close();
}

// One table of commands run from the menus: the document after each, and for the undoable ones
// Undo back to the state before and Redo to the state after, exactly.
TEST_F(ProjectTree, MenuCommandsChangeTheDocumentAndUndoExactly) {
  struct TCase {
    std::string Name, Node;
    const char* Item;
    std::function<void()> Prepare;  // answers for the dialogs
    std::function<void()> Check;    // the document after the command
    int StepsAdded;
  };
  MakeDocument();
  PaintHeights(5);
  auto layers = [&] { return int(Form->GetProjectSettings().Layers.Count()); };
  auto yes = [&] { Dialogs.MessageAnswers.push_back(TModalResult::Yes); };
  auto no = [&] { Dialogs.MessageAnswers.push_back(TModalResult::No); };
  auto okDialog = [&](std::function<void(QObject&)> fill = nullptr) {
    Answer([fill](QObject& w) {
      auto& dialog = static_cast<QDialog&>(w);
      dialog.show();
      EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog, kMustComeMs));
      if (fill) fill(w);
      if (auto* ok = w.findChild<QPushButton*>("OkButton"))
        QTest::mouseClick(ok, Qt::LeftButton);
      else
        dialog.accept();
      return dialog.result() == QDialog::Accepted ? TModalResult::OK : TModalResult::Cancel;
    });
  };
  TVector3d eye;
  TKorMeshInsert* barrel = nullptr;
  auto lastModal = [&] { return Dialogs.ModalWindows.empty() ? std::string() : Dialogs.ModalWindows.back(); };
  std::vector<TCase> cases = {
      {"Make Current", "Project/Height maps/Sand", "MakeCurrent1", nullptr,
       [&] { EXPECT_EQ(Form->GetCurrentHeightMapLayer(), Sand); }, 1},
      {"Make Current on the current layer", "Project/Height maps/Sand", "MakeCurrent1", nullptr,
       [&] { EXPECT_EQ(Form->GetCurrentHeightMapLayer(), Sand); }, 1},
      {"Add Mask Layer", "Project/Height maps", "Add1", nullptr,
       [&] {
         EXPECT_EQ(layers(), 4);
         EXPECT_EQ(Below(Dump(), "Height maps").back(), "Mask [3] *");
       },
       1},
      {"Copy", "Project/Height maps/Rock", "Copy1", nullptr, [&] { EXPECT_EQ(layers(), 4); }, 1},
      {"Delete answered No", "Project/Height maps/Rock", "Delete1", no, [&] { EXPECT_EQ(layers(), 3); }, 0},
      {"Delete answered Yes", "Project/Height maps/Rock", "Delete1", yes,
       [&] {
         EXPECT_EQ(layers(), 2);
         EXPECT_EQ(LastMessage(), "Are you sure you wish to delete this heightmap layer?");
         EXPECT_EQ(Below(Dump(), "Height maps"), (std::vector<std::string>{"Main Heightmap [3] *", "Sand [3]"}));
       },
       1},
      {"Erosion...", "Project/Height maps/Main Heightmap", "Erosion1", nullptr,
       [&] { EXPECT_EQ(lastModal(), "TErosionForm"); }, 0},
      {"Merge...", "Project/Height maps/Main Heightmap", "Merge1", [&] { okDialog(); },
       [&] { EXPECT_EQ(lastModal(), "THeightmapMergeForm"); }, 1},
      {"Resize...", "Project/Height maps/Main Heightmap", "Resize1", nullptr,
       [&] { EXPECT_EQ(lastModal(), "THeightmapResizeForm"); }, 0},
      {"Create Mask", "Project/Height maps/Rock", "CreateMask1", nullptr,
       [&] { EXPECT_FALSE(lastModal().empty()) << "the mask generator opened"; }, 0},
      {"Options...", "Project/Height maps/Rock", "Options1", nullptr,
       [&] { EXPECT_EQ(lastModal(), "THeightMapLayerEditForm"); }, 0},
      {"Add Multiple Inserts", "Project/Object Inserts", "AddMultipleInserts", nullptr,
       [&] { EXPECT_EQ(lastModal(), "TKorMultiMeshInsertForm"); }, 0},
      {"Group Properties...", "Project/Object Inserts/Yard", "Properties1", nullptr,
       [&] { EXPECT_EQ(lastModal(), "TKorGroupPropertiesForm"); }, 0},
      {"Insert Properties...", "Project/Object Inserts/Hut", "Properties1", nullptr,
       [&] { EXPECT_EQ(lastModal(), "TKorInsertPropertiesForm"); }, 0},
      {"Add Marker", "Project/Objects/Markers", "AddMarker1", nullptr,
       [&] { EXPECT_EQ(lastModal(), "TKorMarkerForm"); }, 0},
      {"Remove marker", "Project/Objects/Markers/Beacon", "Remove1", nullptr,
       [&] { EXPECT_EQ(World().GetMarkerCount(), 2) << "the world refuses: Crate shows the marker"; }, 0},
      {"Marker Properties...", "Project/Objects/Markers/Beacon", "Properties2", nullptr,
       [&] { EXPECT_EQ(lastModal(), "TKorMarkerPropertiesForm"); }, 0},
      {"Add Insert", "Project/Object Inserts", "AddInsert", nullptr,
       [&] { EXPECT_EQ(lastModal(), "TKorAddInsertForm"); }, 0},
      {"Add Group moving the selected", "Project/Object Inserts", "NewGroup",
       [&] {
         Crate->Selected = false;
         Hut->Selected = true;
         okDialog([](QObject& w) {
           auto* box = w.findChild<QCheckBox*>("MoveSelectedInserts");
           ASSERT_NE(box, nullptr);
           box->click();
         });
       },
       [&] {
         TInsert* group = Terrain().FindInsert(TSimpleString("Group"), nullptr);
         ASSERT_NE(group, nullptr);
         EXPECT_EQ(Hut->GetParent(), group);
         EXPECT_EQ(Below(Dump(), "Group"), (std::vector<std::string>{"Hut [10]"}));
       },
       1},
      {"Copy insert", "Project/Object Inserts/Yard", "Copy2", nullptr,
       [&] {
         EXPECT_EQ(Terrain().GetInsertCount(), 5);
         EXPECT_FALSE(Form->ObjectsSaved());
       },
       1},
      {"Remove insert", "Project/Object Inserts/Yard", "RemoveInsert", nullptr,
       [&] { EXPECT_EQ(Below(Dump(), "Object Inserts"), (std::vector<std::string>{"Hut [10]"})); }, 1},
      {"Toggle Select", "Project/Object Inserts/Hut", "ToggleSelect1", [&] { Hut->Selected = false; },
       [&] { EXPECT_TRUE(Hut->Selected); }, 0},
      {"Select Children", "Project/Object Inserts/Yard", "SelectChildren1",
       [&] {
         barrel = AddInsert(new TKorMeshInsert(&World(), Beacon), "Barrel", Placed(1, 0, 1), Yard);
         Crate->Selected = true;
         barrel->Selected = false;
       },
       [&] {
         EXPECT_FALSE(Crate->Selected);
         EXPECT_TRUE(barrel->Selected);
       },
       0},
      {"Goto insert", "Project/Object Inserts/Hut", "GotoInsert",
       [&] { eye = Form->GetWorld()->GetCamera()->GetPosition(); },
       [&] {
         const TVector3d now = Form->GetWorld()->GetCamera()->GetPosition();
         EXPECT_TRUE(now.x != eye.x || now.y != eye.y || now.z != eye.z) << "the camera moved to the insert";
       },
       0},
      {"Toggle Show", "Project/Object Inserts/Hut", "ToggleShow", [&] { Hut->Visible = true; },
       [&] { EXPECT_FALSE(Hut->Visible); }, 0},
      {"Hide All", "Project/Object Inserts", "HideAll1", nullptr,
       [&] { EXPECT_FALSE(Yard->Visible || Crate->Visible || Hut->Visible); }, 0},
      {"Show All", "Project/Object Inserts", "ShowAll1", [&] { Yard->Visible = Hut->Visible = false; },
       [&] { EXPECT_TRUE(Yard->Visible && Crate->Visible && Hut->Visible); }, 0},
      {"Remove marker in no use", "Project/Objects/Markers/Flag", "Remove1",
       [&] { Form->RemoveInsert(Hut); },  // the marker's only user
       [&] {
         EXPECT_EQ(World().GetMarkerCount(), 1);
         EXPECT_EQ(Below(Dump(), "Markers"), (std::vector<std::string>{"Beacon [8]"}));
       },
       1},
  };
  // The main layer is never deleted: not even the question is asked.
  Click("Project/Height maps/Main Heightmap");
  const size_t asked = Dialogs.Messages.size();
  Tree().DeleteLayer();
  EXPECT_EQ(Dialogs.Messages.size(), asked);
  EXPECT_EQ(layers(), 3);
  for (TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.Prepare) c.Prepare();
    const TDocumentState before = DocumentState(*Form);
    const std::vector<uint8_t> objectsBefore = ObjectBytes(World());
    const int steps = Steps();
    Run(c.Node, c.Item);
    c.Check();
    EXPECT_EQ(Steps(), steps + c.StepsAdded);
    if (c.StepsAdded == 0) continue;
    const TDocumentState after = DocumentState(*Form);
    const std::vector<uint8_t> objectsAfter = ObjectBytes(World());
    Form->UndoActionExecute();
    EXPECT_EQ(Diff(DocumentState(*Form), before), "");
    EXPECT_EQ(ObjectBytes(World()), objectsBefore);
    Form->RedoActionExecute();
    EXPECT_EQ(Diff(DocumentState(*Form), after), "");
    EXPECT_EQ(ObjectBytes(World()), objectsAfter);
    Form->UndoActionExecute();
  }
}
