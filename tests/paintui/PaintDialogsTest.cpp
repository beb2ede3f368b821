// The paint settings of the main window as a user meets them: read at set-up, rewritten at close
// only when "Paint Brush Setup..." changed them; the paint tool's option bar with its stored
// choices; the settings dialog with its item and group dialogs; the hand-paint view.
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QTreeWidget>

#include <cstring>
#include <functional>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "components/ConvertEdit.h"
#include "components/NumberEdit.h"
#include "editor/EditorFixture.h"
#include "foundation/Paths.h"
#include "foundation/image/Bitmap32.h"
#include "foundation/image/DibBitmap.h"
#include "platform/Settings.h"
#include "project/HeightMapEditorSettings.h"
#include "texture/HeightMapLayer.h"
#include "texture/TextureLayer.h"
#include "texture/TextureLayerList.h"
#include "texture/ui/TerrainTextureGeneratorForm.h"
#include "tools/BrushTools.h"
#include "tools/HeightMapViewer.h"
#include "tools/bars/ToolBuildForm.h"
#include "tools/bars/ToolPaintForm.h"
#include "tools/paint/HandPaintTextureViewForm.h"
#include "tools/paint/PaintGroupForms.h"
#include "tools/paint/PaintItemForms.h"
#include "tools/paint/PaintToolSettings.h"
#include "tools/paint/PaintToolSettingsForm.h"
#include "tools/paint/TerrainPaintTool.h"

namespace {

std::unique_ptr<TBitmap32> Picture(int32_t w, int32_t h, uint32_t colour) {
  auto image = std::make_unique<TBitmap32>();
  image->SetSize(w, h);
  image->Fill(colour);
  return image;
}

TPaintBrushBitmap* Brush(const char* name) {
  auto* b = new TPaintBrushBitmap;
  b->Name = name;
  b->SetImage(Picture(4, 4, 0xFFFFFFFFu));
  return b;
}

std::vector<std::string> Names(const QTreeWidget* list) {
  std::vector<std::string> names;
  for (int i = 0; i < list->topLevelItemCount(); ++i) names.push_back(list->topLevelItem(i)->text(0).toStdString());
  return names;
}

template <class List>
std::vector<std::string> ItemNames(const List& list) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < list.Count(); ++i) names.push_back(list[i]->Name.c_str());
  return names;
}

using V = std::vector<std::string>;

TModalResult ResultOf(QDialog& d) { return d.result() == QDialog::Accepted ? TModalResult::OK : TModalResult::Cancel; }

// A settings file with one brush group "Stones" (Stone) written before the window starts.
class PaintSettingsFixture : public EditorFixture {
protected:
  void SetUp() override {
    TPaintToolSettings s;
    s.FirstBrushGroup()->Name = "Stones";
    s.FirstBrushGroup()->Add(Brush("Stone"));
    ASSERT_TRUE(s.SaveToFile(Dir.File("paintSettings.kbs").c_str()));
    Original = ReadFileBytes(Dir.File("paintSettings.kbs"));
    // The window reads the file from the program's folder at set-up; it stays there only while
    // the window starts, and the window then works in the test's folder.
    const std::string shipped = ProgramFolder() + "/paintSettings.kbs";
    WriteFileBytes(shipped, Original);
    EditorFixture::SetUp();
    std::filesystem::remove(shipped);
    Form->GetProjectSettings().RepositoryName = TSimpleString((Dir.Path().string() + "/").c_str());
  }
  bool Close() {
    QCloseEvent event;
    QApplication::sendEvent(Form.get(), &event);
    return event.isAccepted();
  }
  TPaintToolSettings& Settings() { return *Form->GetPaintToolSettings(); }
  std::vector<unsigned char> Original;
};

TEST_F(PaintSettingsFixture, ReadAtSetUpAndWrittenAtCloseOnlyWhenChanged) {
  EXPECT_EQ(ItemNames(Settings().BrushGroups), V{"Stones"});
  // Unchanged: the file stays untouched, no backup.
  ASSERT_TRUE(Close());
  EXPECT_EQ(ReadFileBytes(Dir.File("paintSettings.kbs")), Original);
  EXPECT_FALSE(std::filesystem::exists(Dir.File("paintSettings.old")));

  // Adding a brush and cancelling the settings dialog writes nothing either.
  Dialogs.ModalAnswers.push_back([](QObject& w) {
    auto& form = dynamic_cast<TPaintToolSettingsForm&>(w);
    form.AddBrushButton->click();
    EXPECT_EQ(Names(form.BrushesListView), (V{"Stone", "Stone_1"}));
    form.CancelButton->click();
    return ResultOf(form);
  });
  Dialogs.ModalAnswers.push_back([](QObject& w) {
    auto& brush = dynamic_cast<TPaintBrushForm&>(w);
    brush.OkButton->click();
    return ResultOf(brush);
  });
  Form->Action("PaintBrushSettingsAction")->trigger();
  EXPECT_EQ(ItemNames(*Settings().FirstBrushGroup()), V{"Stone"});
  ASSERT_TRUE(Close());
  EXPECT_EQ(ReadFileBytes(Dir.File("paintSettings.kbs")), Original);
  EXPECT_FALSE(std::filesystem::exists(Dir.File("paintSettings.old")));

  // Adding a brush while Stone is selected proposes a copy named Stone_1, since the dialog refuses
  // a name the group holds; after OK it is at the end, and the close rewrites the file, keeping the old bytes as the backup.
  Dialogs.ModalAnswers.push_back([](QObject& w) {
    auto& form = dynamic_cast<TPaintToolSettingsForm&>(w);
    form.AddBrushButton->click();
    form.OkButton->click();
    return ResultOf(form);
  });
  Dialogs.ModalAnswers.push_back([](QObject& w) {
    auto& brush = dynamic_cast<TPaintBrushForm&>(w);
    EXPECT_EQ(brush.Name->text(), "Stone_1");
    EXPECT_TRUE(brush.OkButton->isEnabled());
    brush.OkButton->click();
    return ResultOf(brush);
  });
  Form->Action("PaintBrushSettingsAction")->trigger();
  EXPECT_EQ(ItemNames(*Settings().FirstBrushGroup()), (V{"Stone", "Stone_1"}));
  ASSERT_TRUE(Close());
  EXPECT_EQ(ReadFileBytes(Dir.File("paintSettings.old")), Original);
  TPaintToolSettings reread;
  ASSERT_TRUE(reread.LoadFromFile(Dir.File("paintSettings.kbs").c_str()));
  EXPECT_EQ(ItemNames(*reread.FirstBrushGroup()), (V{"Stone", "Stone_1"}));
}

TEST_F(PaintSettingsFixture, SettingsDialogEditsAndChoosing) {
  TPaintBrushBitmapList& group = *Settings().FirstBrushGroup();
  for (const char* n : {"a", "c", "z"}) group.Add(Brush(n));
  group.Delete(group.Find("Stone"));
  TPaintToolSettingsForm form(Form.get(), Settings());
  EXPECT_EQ(form.windowTitle(), "Paint Tool Setttings");
  // Renaming z to b re-sorts it.
  form.BrushesListView->setCurrentItem(form.BrushesListView->topLevelItem(2));
  Dialogs.ModalAnswers.push_back([](QObject& w) {
    auto& brush = dynamic_cast<TPaintBrushForm&>(w);
    brush.Name->setText("b");
    brush.OkButton->click();
    return ResultOf(brush);
  });
  form.ChangeBrushButton->click();
  EXPECT_EQ(Names(form.BrushesListView), (V{"a", "b", "c"}));
  EXPECT_EQ(form.BrushesListView->currentItem()->text(0), "b");
  // Deleting asks first.
  Dialogs.MessageAnswers.push_back(TModalResult::No);
  form.DeleteBrushButton->click();
  EXPECT_EQ(LastMessage(), "Are you sure you wish to delete this brush?");
  EXPECT_EQ(Names(form.BrushesListView).size(), 3u);
  // The target is untouched until OK.
  EXPECT_EQ(ItemNames(group), (V{"a", "c", "z"}));

  // Choosing: a stale group name falls back to the first group and its first brush; an empty
  // group keeps OK refused, and the refusal writes nothing back.
  form.SelectForTexture("No such group", "nope", "", "");
  EXPECT_EQ(form.BrushGroups->currentText(), "Stones");
  EXPECT_EQ(form.BrushesListView->currentItem()->text(0), "a");
  auto* empty = new TPaintBrushBitmapList;
  empty->Name = "Empty";
  Settings().BrushGroups.Add(empty);
  auto* grass = new TTextureLayer;
  grass->Name = "Grass";
  Form->GetCurrentHeightMapLayer()->TextureLayers.Add(grass);
  Settings().UpdateLayerTextures(Form->GetCurrentHeightMapLayer());
  TPaintToolSettingsForm chooser(Form.get(), Settings());
  const float red[3] = {1, 0, 0};
  chooser.SelectForColour("Empty", "", red);
  EXPECT_FALSE(chooser.ShowsTextures());
  chooser.OkButton->click();
  EXPECT_NE(chooser.result(), QDialog::Accepted);
  chooser.BrushGroups->setCurrentIndex(0);
  // The colour question starts at the shown colour and its answer is taken.
  Dialogs.ColourAnswers.push_back(127u + 63u * 256u + 255u * 65536u);
  chooser.Button1->click();
  EXPECT_EQ(Dialogs.ColourStarts.back(), 255u);
  chooser.OkButton->click();
  EXPECT_EQ(chooser.result(), QDialog::Accepted);
  TSimpleString g, b;
  float colour[3] = {};
  chooser.GetColourSelection(g, b, colour);
  EXPECT_EQ(g, "Stones");
  EXPECT_NEAR(colour[2], 1.0f, 1e-6);
  EXPECT_NEAR(colour[1], 63 / 255.0f, 1e-6);

  // A double click on the texture groups edits them, never showing the derived group.
  Dialogs.ModalAnswers.push_back([](QObject& w) {
    auto& groups = dynamic_cast<TTextureGroupsForm&>(w);
    EXPECT_EQ(Names(groups.TexturesListView()), V{"Texture group"});
    return TModalResult::Cancel;
  });
  QTest::mouseDClick(chooser.TextureGroups, Qt::LeftButton);
  EXPECT_EQ(Dialogs.ModalWindows.back(), "TTextureGroupsForm");
  EXPECT_EQ(chooser.TextureGroups->count(), 2);  // the derived group is back in its place

  // Brush only: the lower part hidden, OK closes even without a brush. No group: Add disabled.
  TPaintToolSettingsForm only(Form.get(), Settings());
  only.SelectBrushOnly("Empty", "");
  EXPECT_TRUE(only.Notebook1->isHidden());
  only.OkButton->click();
  EXPECT_EQ(only.result(), QDialog::Accepted);
  Settings().BrushGroups.DeleteAll();
  TPaintToolSettingsForm none(Form.get(), Settings());
  EXPECT_FALSE(none.AddBrushButton->isEnabled());
}

// The paint tool finds its brush and texture by name within their group, so each dialog takes
// the name trimmed and refuses an empty one, or one another item of the group holds, saying why.
TEST_F(PaintSettingsFixture, ItemDialogsRefuseAnEmptyOrTakenNameAndTrimIt) {
  TPaintBrushBitmapList brushes;
  TPaintTextureList textures;
  for (const char* n : {"Low", "High"}) {
    brushes.Add(Brush(n));
    auto* t = new TPaintTexture;
    t->Name = n;
    t->SetImage(Picture(4, 4, 0xFF808080u));
    textures.Add(t);
  }
  // Each dialog on its group's "Low", with the word its refusal uses.
  const struct {
    const char* Another;
    std::function<std::unique_ptr<TPaintItemFormBase>()> Open;
    std::function<std::string()> LowName;
  } kinds[] = {
      {"Another brush",
       [&] { return std::make_unique<TPaintBrushForm>(Form.get(), *brushes.Find("Low"), &brushes); },
       [&] { return std::string(brushes[0]->Name.c_str()); }},
      {"Another texture",
       [&] { return std::make_unique<TPaintTextureForm>(Form.get(), *textures.Find("Low"), &textures); },
       [&] { return std::string(textures[0]->Name.c_str()); }},
  };
  const struct {
    const char* Typed;
    const char* Name;
    const char* Message;  // null: taken without a word
  } cases[] = {
      {"High", "Low", "is already named \"High\". Choose a name of its own."},
      {"   ", "Low", "The name cannot be empty. Type a name for it."},
      {"", "Low", "The name cannot be empty. Type a name for it."},
      {"Low", "Low", nullptr},
      {"  Rock  ", "Rock", nullptr},
  };
  for (const auto& kind : kinds)
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(kind.Another) + " / '" + c.Typed + "'");
      brushes[0]->Name = "Low";
      textures[0]->Name = "Low";
      std::unique_ptr<TPaintItemFormBase> dialog = kind.Open();
      const size_t before = Dialogs.Messages.size();
      dialog->Name->setText(c.Typed);
      dialog->OkButton->click();
      EXPECT_EQ(dialog->result() == QDialog::Accepted, c.Message == nullptr);
      EXPECT_EQ(kind.LowName(), c.Name);
      if (!c.Message) {
        EXPECT_EQ(Dialogs.Messages.size(), before);
        continue;
      }
      ASSERT_EQ(Dialogs.Messages.size(), before + 1);
      const std::string said = Dialogs.Messages.back().Text;
      EXPECT_NE(said.find(c.Message), std::string::npos) << said;
      if (std::string(c.Typed) == "High") {
        EXPECT_EQ(said.rfind(kind.Another, 0), 0u) << said;
      }
    }
}

TEST_F(PaintSettingsFixture, ItemAndGroupDialogs) {
  // A texture without a picture: OK stays disabled; "Seamless..." asks for an image first.
  TPaintTexture texture;
  TPaintTextureForm dialog(Form.get(), texture);
  EXPECT_FALSE(dialog.OkButton->isEnabled());
  // The main window installs the noise texture window behind "&Create...".
  EXPECT_TRUE(dialog.CreateButton->isEnabled());
  dialog.MakeSeamlessClick();
  EXPECT_EQ(LastMessage(), "Please load an image first.");
  // photo.JPEG is decoded as JPEG and proposes the name photo.
  TBitmap32 photo;
  photo.SetSize(8, 4);
  photo.Fill(0xFF2060A0u);
  ASSERT_TRUE(photo.SaveJPEG(Dir.File("photo.JPEG")));
  Dialogs.FileAnswers.push_back(Dir.File("photo.JPEG"));
  dialog.LoadButton->click();
  EXPECT_EQ(dialog.Name->text(), "photo");
  EXPECT_TRUE(dialog.OkButton->isEnabled());
  // Save into a folder that is not there is said, and the dialog comes back holding the name.
  Dialogs.FileAnswers.push_back(Dir.File("missing/photo.bmp"));
  Dialogs.FileAnswers.push_back(Dir.File("photo.bmp"));
  dialog.SaveButtonClick();
  EXPECT_EQ(Dialogs.FileRequests.back().FileName, Dir.File("missing/photo.bmp"));
  EXPECT_TRUE(std::filesystem::exists(Dir.File("photo.bmp")));
  // Auto-scale disables the scale edit, but its value is kept as the manual scale.
  dialog.ManualScaleTexture->setChecked(true);
  dialog.TextureScale->SetValue(4);
  dialog.AutoScaleTexture->setChecked(true);
  EXPECT_FALSE(dialog.TextureScale->isEnabled());
  dialog.OkButton->click();
  EXPECT_EQ(texture.Name, "photo");
  EXPECT_TRUE(texture.AutoScale);
  EXPECT_EQ(texture.Scale, 4.0f);
  ASSERT_TRUE(texture.Image);
  EXPECT_EQ(texture.Image->Width(), 8);
  EXPECT_EQ(texture.Image->GetPixel(3, 2)[3], 255);

  // A lone group cannot be deleted; adding a copy of Stones proposes Stones_1 and adds it at the
  // end; renaming it onto Stones is refused with the shared message, the dialog staying open, and
  // a name typed with outer spaces is taken trimmed; Cancel leaves the target as it was.
  TBrushGroupsForm groups(Form.get(), Settings().BrushGroups);
  EXPECT_FALSE(groups.DeleteBrushButton->isEnabled());
  groups.DeleteBrushButtonClick();
  EXPECT_EQ(groups.Groups().Count(), 1);
  Dialogs.ModalAnswers.push_back([](QObject& w) {
    auto& prompt = dynamic_cast<QDialog&>(w);
    EXPECT_EQ(prompt.findChild<QLineEdit*>("Name")->text(), "Stones_1");
    prompt.findChild<QPushButton*>("OkButton")->click();
    return ResultOf(prompt);
  });
  groups.AddBrushButton->click();
  EXPECT_EQ(ItemNames(groups.Groups()), (V{"Stones", "Stones_1"}));
  EXPECT_EQ(groups.Groups()[1]->Count(), 1);  // the brushes copied
  EXPECT_TRUE(groups.DeleteBrushButton->isEnabled());
  const size_t before = Dialogs.Messages.size();
  Dialogs.ModalAnswers.push_back([](QObject& w) {
    auto& prompt = dynamic_cast<QDialog&>(w);
    auto* name = prompt.findChild<QLineEdit*>("Name");
    name->setText("Stones");
    prompt.setResult(-1);  // neither answer yet
    prompt.findChild<QPushButton*>("OkButton")->click();
    EXPECT_EQ(prompt.result(), -1);  // still open
    name->setText("  Cobbles ");
    prompt.findChild<QPushButton*>("OkButton")->click();
    return ResultOf(prompt);
  });
  groups.List->setCurrentItem(groups.List->topLevelItem(1));
  groups.ChangeBrushButton->click();
  ASSERT_EQ(Dialogs.Messages.size(), before + 1);
  EXPECT_EQ(Dialogs.Messages.back().Text, "Another group is already named \"Stones\". Choose a name of its own.");
  EXPECT_EQ(ItemNames(groups.Groups()), (V{"Cobbles", "Stones"}));
  groups.CancelButton->click();
  EXPECT_EQ(ItemNames(Settings().BrushGroups), V{"Stones"});
}

TEST_F(PaintSettingsFixture, OptionBarRestoresAndStoresTheToolsChoices) {
  Show();
  Form->Action("PaintAction")->trigger();
  auto* tool = dynamic_cast<TTerrainPaintTool*>(Form->CurrentTool());
  ASSERT_NE(tool, nullptr);
  auto* bar = dynamic_cast<TToolPaintForm*>(tool->GetOptionBar());
  ASSERT_NE(bar, nullptr);
  // First run: 50, 0.5, the first group's first items.
  EXPECT_EQ(tool->GetBrushWidth(), 50);
  EXPECT_EQ(bar->BrushWidth->GetValue(), 50);
  EXPECT_FLOAT_EQ(tool->GetBlendAlpha(), 0.5f);
  EXPECT_EQ(tool->GetBrushGroupName(), "Stones");
  EXPECT_EQ(tool->GetBrushName(), "Stone");
  EXPECT_EQ(tool->GetTextureGroupName(), "Texture group");
  // The width counts texture pixels, and its first unit says so.
  EXPECT_EQ(bar->BrushWidth->GetFirstUnitName(), "texture pixels");
  EXPECT_EQ(bar->BrushWidth->GetFirstUnitAbbr(), "p");
  // Docked in the tool bars' row, whole, above the point-group bar.
  QWidget* row = Form->findChild<QWidget*>("ToolBarContainer");
  QWidget* points = Form->findChild<QWidget*>("Panel1");
  ASSERT_NE(row, nullptr);
  ASSERT_NE(points, nullptr);
  QApplication::processEvents();
  EXPECT_EQ(bar->ToolBarPanel->parentWidget(), row);
  EXPECT_TRUE(bar->ToolBarPanel->isVisible());
  EXPECT_GE(row->height(), bar->ToolBarPanel->sizeHint().height());
  EXPECT_LE(row->geometry().bottom(), points->geometry().top());
  EXPECT_LE(bar->ToolBarPanel->geometry().bottom(), row->height());
  // The bar's metres: width / texels per cell x metres per cell.
  double scale = 0;
  bar->BrushWidth->OnGetScale(nullptr, scale);
  EXPECT_DOUBLE_EQ(scale, Form->GetCellSizeFactor() / tool->TexelsPerCellX());
  bar->BrushWidth->SetValue(80);
  EXPECT_EQ(tool->GetBrushWidth(), 80);
  bar->UseSolidColour->setChecked(true);
  tool->SetSolidColour(0.5f, 0.25f, 1.0f);
  Form->Action("PanAction")->trigger();
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("Software\\Amberlode Works\\Korvalen3d\\Forms\\ToolPaintForm", false));
  int32_t colour = 0, width = 0;
  ASSERT_TRUE(reg.ReadInteger("SolidColour", colour));
  EXPECT_EQ(colour, 127 + 63 * 256 + 255 * 65536);
  ASSERT_TRUE(reg.ReadInteger("BrushWidth", width));
  EXPECT_EQ(width, 80);
  // A stale brush name falls back to the group's first brush; stored red comes back as 1, 0, 0.
  reg.WriteString("BrushName", "Gone");
  reg.WriteInteger("SolidColour", 255);
  reg.CloseKey();
  Form->Action("PaintAction")->trigger();
  tool = dynamic_cast<TTerrainPaintTool*>(Form->CurrentTool());
  bar = dynamic_cast<TToolPaintForm*>(tool->GetOptionBar());
  EXPECT_EQ(tool->GetBrushName(), "Stone");
  EXPECT_TRUE(bar->UseSolidColour->isChecked());
  EXPECT_EQ(tool->GetSolidColour()[0], 1.0f);
  EXPECT_EQ(tool->GetSolidColour()[1], 0.0f);
  EXPECT_EQ(tool->GetBrushWidth(), 80);
  // Names kept with spaces around them (as names read from a file once were) find their items,
  // not the first ones.
  Settings().FirstBrushGroup()->Add(Brush("Pebble"));
  Form->Action("PanAction")->trigger();
  ASSERT_TRUE(reg.OpenKey("Software\\Amberlode Works\\Korvalen3d\\Forms\\ToolPaintForm", false));
  reg.WriteString("BrushGroup", " Stones ");
  reg.WriteString("BrushName", "Pebble\t");
  reg.CloseKey();
  Form->Action("PaintAction")->trigger();
  tool = dynamic_cast<TTerrainPaintTool*>(Form->CurrentTool());
  EXPECT_EQ(tool->GetBrushGroupName(), "Stones");
  EXPECT_EQ(tool->GetBrushName(), "Pebble");
}

TEST_F(PaintSettingsFixture, HandPaintViewClearThenCancelKeepsClearThenOkDeletes) {
  THeightMapLayer* layer = Form->GetCurrentHeightMapLayer();
  TBitmap32* paint = layer->GetOrCreatePaintBitmap(4, 4);
  paint->Fill(0x80102030u);
  paint->SetPixelWord(0, 0, 0xFF102030u);
  paint->SetPixelWord(2, 0, 0x00102030u);
  auto clear = [](TModalResult answer) {
    return [answer](QObject& w) {
      auto& view = dynamic_cast<THandPaintTextureViewForm&>(w);
      // The paint lies over black by its coverage: whole, half (a soft edge), none.
      const QImage shown = view.Preview->pixmap().toImage();
      for (auto [x, word, rgb] : {std::tuple{0, 0xFF102030u, qRgb(0x30, 0x20, 0x10)},
                                  std::tuple{1, 0xFF081018u, qRgb(0x18, 0x10, 0x08)},
                                  std::tuple{2, 0xFF000000u, qRgb(0, 0, 0)}}) {
        EXPECT_EQ(view.Shown().PixelWord(x, 0), word) << x;
        EXPECT_EQ(shown.pixel(x, 0), rgb) << x;
      }
      view.Clear->click();
      EXPECT_EQ(view.Shown().PixelWord(1, 1), 0xFF000000u);
      (answer == TModalResult::OK ? view.OkButton : view.CancelButton)->click();
      return ResultOf(view);
    };
  };
  Dialogs.ModalAnswers.push_back(clear(TModalResult::Cancel));
  Form->ShowPaintTexture(layer);
  ASSERT_NE(layer->GetPaintBitmap(), nullptr);
  EXPECT_TRUE(Form->TerrainSaved());
  Dialogs.ModalAnswers.push_back(clear(TModalResult::OK));
  Form->ShowPaintTexture(layer);
  EXPECT_EQ(layer->GetPaintBitmap(), nullptr);
  EXPECT_FALSE(Form->TerrainSaved());
  // A layer without hand painting shows nothing.
  const size_t shown = Dialogs.ModalWindows.size();
  Form->ShowPaintTexture(layer);
  EXPECT_EQ(Dialogs.ModalWindows.size(), shown);
}

}  // namespace

namespace {

// The build tool's custom brush is chosen among the paint brushes, in the brush-only dialog.
TEST_F(PaintSettingsFixture, TheBuildToolsCustomBrushComesFromThePaintBrushes) {
  Show();
  Form->Action("BuildAction")->trigger();
  auto* tool = dynamic_cast<TTerrainBuildTool*>(Form->CurrentTool());
  ASSERT_NE(tool, nullptr);
  auto* bar = dynamic_cast<TToolBuildForm*>(tool->GetOptionBar());
  ASSERT_NE(bar, nullptr);
  Dialogs.ModalAnswers.push_back([](QObject& w) {
    auto& form = dynamic_cast<TPaintToolSettingsForm&>(w);
    EXPECT_TRUE(form.Notebook1->isHidden());
    form.BrushesListView->setCurrentItem(form.BrushesListView->topLevelItem(0));
    form.OkButton->click();
    return ResultOf(form);
  });
  bar->ChangeBitmapBrush->click();
  EXPECT_EQ(tool->GetBrushGroup(), "Stones");
  EXPECT_EQ(tool->GetBrushName(), "Stone");
  ASSERT_NE(tool->GetCustomImage(), nullptr);
  EXPECT_EQ(tool->GetCustomImage()->Width(), 4);
  EXPECT_EQ(tool->GetShape(), BuildShapeCustom);
  // Cancelled: the custom image stays as it was.
  Dialogs.ModalAnswers.push_back([](QObject&) { return TModalResult::Cancel; });
  bar->ChangeBitmapBrush->click();
  EXPECT_NE(tool->GetCustomImage(), nullptr);
  // The next build tool restores the names and takes the brush's image again; a stored brush
  // name that no longer exists falls back to the group's first brush.
  Form->Action("PanAction")->trigger();
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("Software\\Amberlode Works\\Korvalen3d\\Forms\\ToolBuildForm", false));
  reg.WriteString("BuildBrushName", "Gone");
  reg.CloseKey();
  Form->Action("BuildAction")->trigger();
  tool = dynamic_cast<TTerrainBuildTool*>(Form->CurrentTool());
  EXPECT_EQ(tool->GetBrushName(), "Stone");
  ASSERT_NE(tool->GetCustomImage(), nullptr);
  EXPECT_EQ(tool->GetCustomImage()->Width(), 4);
}

}  // namespace

namespace {

// "View Paint..." of the texture generator window: offered for a layer with hand painting; Clear
// then Ok in the view drops the window's copy's painting, which the window's Ok takes back. Ok
// without a build (No to its question) leaves a project never textured with the white stand-in,
// untextured again; undo gives the painting back to the layer and the texture.
TEST_F(PaintSettingsFixture, ViewPaintInTheTextureGeneratorWindow) {
  Show();
  THeightMapLayer* layer = Form->GetCurrentHeightMapLayer();
  TBitmap32& working = *Form->GetWorkingTexture();
  ASSERT_FALSE(Form->GetProjectSettings().TextureMade);
  const std::vector<uint8_t> white(working.Pixels(), working.Pixels() + working.Size());
  layer->GetOrCreatePaintBitmap(working.Width(), working.Height())->Fill(0xFF102030u);
  layer->ApplyPaint(working);
  Form->GetDisplayedTexture()->Assign(working);
  const std::vector<uint8_t> painted(working.Pixels(), working.Pixels() + working.Size());
  ASSERT_NE(painted, white);
  Dialogs.ModalAnswers.push_back([this](QObject& w) {
    auto& window = dynamic_cast<TTerrainTextureGeneratorForm&>(w);
    window.HeightMapsTreeView->setCurrentItem(window.HeightMapsTreeView->topLevelItem(0));
    EXPECT_TRUE(window.ViewPaintButton->isEnabled());
    QTest::mouseClick(window.ViewPaintButton, Qt::LeftButton);
    EXPECT_FALSE(window.ViewPaintButton->isEnabled());
    Dialogs.MessageAnswers.push_back(TModalResult::No);
    QTest::mouseClick(window.OkButton, Qt::LeftButton);
    return TModalResult(window.result());
  });
  Dialogs.ModalAnswers.push_back([](QObject& w) {
    auto& view = dynamic_cast<THandPaintTextureViewForm&>(w);
    view.Clear->click();
    view.OkButton->click();
    return ResultOf(view);
  });
  Form->Action("EditTextureSettingsAction")->trigger();
  ASSERT_EQ(Dialogs.ModalWindows.size(), 2u);
  EXPECT_EQ(Form->GetCurrentHeightMapLayer()->GetPaintBitmap(), nullptr);
  const TBitmap32* shown = Form->GetWorkingTexture();
  EXPECT_EQ(std::vector<uint8_t>(shown->Pixels(), shown->Pixels() + shown->Size()), white);
  EXPECT_FALSE(Form->GetProjectSettings().TextureExists(shown));
  Form->Action("UndoAction")->trigger();
  ASSERT_NE(Form->GetCurrentHeightMapLayer()->GetPaintBitmap(), nullptr);
  shown = Form->GetWorkingTexture();
  EXPECT_EQ(std::vector<uint8_t>(shown->Pixels(), shown->Pixels() + shown->Size()), painted);
}

}  // namespace

namespace {

// The manual scale as a person sets it in the shown dialog: ticking "Manual scale" shows a field
// of real height, a number typed into it is what Ok stores, and the dialog opened again shows it.
TEST_F(PaintSettingsFixture, ManualScaleFieldIsShownAndStored) {
  TPaintTexture texture;
  texture.SetImage(Picture(8, 8, 0xFF306090u));
  {
    TPaintTextureForm dialog(Form.get(), texture);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, kMustComeMs));
    EXPECT_FALSE(dialog.TextureScale->isEnabled());
    QTest::mouseClick(dialog.ManualScaleTexture, Qt::LeftButton, Qt::NoModifier, QPoint(6, dialog.ManualScaleTexture->height() / 2));
    ASSERT_TRUE(dialog.ManualScaleTexture->isChecked());
    EXPECT_TRUE(dialog.TextureScale->isVisible());
    EXPECT_TRUE(dialog.TextureScale->isEnabled());
    EXPECT_GE(dialog.TextureScale->height(), 20);
    EXPECT_GE(dialog.TextureScale->Edit()->height(), 15);
    // The field sits inside the dialog, between the radio buttons and the buttons' panel.
    EXPECT_GT(dialog.TextureScale->y(), dialog.ManualScaleTexture->y());
    EXPECT_LE(dialog.TextureScale->geometry().bottom(), dialog.Panel1->y());
    QLineEdit* edit = dialog.TextureScale->Edit();
    edit->selectAll();
    QTest::keyClicks(edit, "2.5");
    QTest::mouseClick(dialog.OkButton, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  EXPECT_FALSE(texture.AutoScale);
  EXPECT_FLOAT_EQ(texture.Scale, 2.5f);
  texture.UpdateEffectiveScale();
  EXPECT_FLOAT_EQ(texture.EffectiveScale, 2.5f);
  TPaintTextureForm again(Form.get(), texture);
  EXPECT_TRUE(again.ManualScaleTexture->isChecked());
  EXPECT_EQ(again.TextureScale->Edit()->text(), "2.5");
}

// Ok refused while the choice is incomplete says why and keeps the dialog as it was typed; after
// changes to the brushes, they can be kept without a choice, and the paint tool takes them.
TEST_F(PaintSettingsFixture, RefusedOkSaysWhyAndKeepsWhatWasTyped) {
  Show();
  Form->Action("PaintAction")->trigger();
  auto* tool = dynamic_cast<TTerrainPaintTool*>(Form->CurrentTool());
  ASSERT_NE(tool, nullptr);
  auto* bar = dynamic_cast<TToolPaintForm*>(tool->GetOptionBar());
  ASSERT_NE(bar, nullptr);
  // No texture yet: the bar says what to do, and so does a press in the 2D view.
  EXPECT_TRUE(bar->PaintHint->isVisible());
  EXPECT_NE(bar->PaintHint->toolTip().indexOf("no paint texture"), -1);
  THeightMapViewer* view = Form->HeightMapView();
  QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
  QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
  EXPECT_EQ(Form->StatusText(3).toStdString(), tool->MissingPaintHint());
  EXPECT_EQ(Form->GetUndoList().UndoCount(), 0);

  size_t messages = 0;
  Dialogs.ModalAnswers.push_back([&](QObject& w) {
    auto& form = dynamic_cast<TPaintToolSettingsForm&>(w);
    // Nothing changed yet: the refusal only says why.
    form.OkButton->click();
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_NE(LastMessage().find("There is no texture to paint with"), std::string::npos);
    messages = Dialogs.Messages.size();
    // A brush added, then Ok: refused again, now offering to keep it; No goes back with the
    // brush still listed and the program's settings untouched.
    form.AddBrushButton->click();
    Dialogs.MessageAnswers.push_back(TModalResult::No);
    form.OkButton->click();
    EXPECT_EQ(Dialogs.Messages.size(), messages + 1);
    EXPECT_EQ(Dialogs.Messages.back().Type, TMsgDlgType::Confirmation);
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_EQ(Names(form.BrushesListView), (V{"Stone", "Stone_1"}));
    EXPECT_EQ(ItemNames(*Settings().FirstBrushGroup()), V{"Stone"});
    // Yes keeps the brushes and closes without a choice.
    Dialogs.MessageAnswers.push_back(TModalResult::Yes);
    form.OkButton->click();
    EXPECT_TRUE(form.KeptWithoutChoice());
    return ResultOf(form);
  });
  Dialogs.ModalAnswers.push_back([](QObject& w) {
    auto& brush = dynamic_cast<TPaintBrushForm&>(w);
    brush.OkButton->click();
    return ResultOf(brush);
  });
  bar->Button1->click();
  EXPECT_EQ(ItemNames(*Settings().FirstBrushGroup()), (V{"Stone", "Stone_1"}));
  EXPECT_TRUE(Settings().Modified);
  EXPECT_TRUE(bar->PaintHint->isVisible());  // still no texture
}

// Clear and Ok in the hand-paint view is one undo step, and the terrain texture at once shows
// what lies under the painting (here the main layer's built texture); undo brings both back.
TEST_F(PaintSettingsFixture, ClearedHandPaintIsOneUndoStepAndLeavesTheTexture) {
  Show();
  THeightMapLayer* layer = Form->GetCurrentHeightMapLayer();
  const int32_t w = Form->GetWorkingTexture()->Width(), h = Form->GetWorkingTexture()->Height();
  // A built texture: the main layer's own picture, green, handed over as a build hands it, which
  // the working texture shows.
  auto* grass = new TTextureLayer;
  grass->Name = "Grass";
  layer->TextureLayers.Add(grass);
  layer->Texture = Picture(w, h, 0xFF20A040u);
  layer->CombineMode = cmReplace;
  layer->Lighting = false;
  TDibBitmap built;
  layer->Texture->AssignToBitmap(built);
  Form->TakeCreatedTexture(built);
  TBitmap32& working = *Form->GetWorkingTexture();
  ASSERT_EQ(working.PixelWord(1, 2), 0xFF20A040u);
  // Painted red at two pixels, in the texture and the hand-paint bitmap alike.
  TBitmap32* paint = layer->GetOrCreatePaintBitmap(w, h);
  for (auto [x, y] : {std::pair{1, 2}, std::pair{w - 2, h - 1}}) {
    working.SetPixelWord(x, y, 0xFF0000FFu);
    paint->SetPixelWord(x, y, 0xFF0000FFu);
  }
  Form->RefreshLayerPaintBitmap();
  const auto painted = std::vector<uint8_t>(working.Pixels(), working.Pixels() + working.Size());
  Dialogs.ModalAnswers.push_back([](QObject& w) {
    auto& view = dynamic_cast<THandPaintTextureViewForm&>(w);
    view.Clear->click();
    view.OkButton->click();
    return ResultOf(view);
  });
  const int32_t steps = Form->GetUndoList().UndoCount();
  Form->ShowPaintTexture(layer);
  EXPECT_EQ(layer->GetPaintBitmap(), nullptr);
  ASSERT_EQ(Form->GetUndoList().UndoCount(), steps + 1);
  EXPECT_EQ(Form->GetWorkingTexture()->PixelWord(1, 2), 0xFF20A040u);
  EXPECT_EQ(Form->GetWorkingTexture()->PixelWord(w - 2, h - 1), 0xFF20A040u);
  EXPECT_EQ(Form->GetDisplayedTexture()->PixelWord(1, 2), 0xFF20A040u);
  EXPECT_FALSE(Form->TerrainSaved());

  Form->UndoActionExecute();
  ASSERT_NE(layer->GetPaintBitmap(), nullptr);
  EXPECT_EQ(layer->GetPaintBitmap()->PixelWord(1, 2), 0xFF0000FFu);
  const TBitmap32& back = *Form->GetWorkingTexture();
  EXPECT_EQ(std::vector<uint8_t>(back.Pixels(), back.Pixels() + back.Size()), painted);
  Form->RedoActionExecute();
  EXPECT_EQ(layer->GetPaintBitmap(), nullptr);
  EXPECT_EQ(Form->GetWorkingTexture()->PixelWord(1, 2), 0xFF20A040u);
}

}  // namespace

namespace {

// While it lives, permission bits hold for this process even when it runs as root (as in CI's
// containers), so that a folder made read-only refuses writes.
class TPermissionBitsHold {
public:
  TPermissionBitsHold() { FDropped = geteuid() == 0 && SetOverride(false); }
  ~TPermissionBitsHold() {
    if (FDropped) SetOverride(true);
  }
  TPermissionBitsHold(const TPermissionBitsHold&) = delete;
  TPermissionBitsHold& operator=(const TPermissionBitsHold&) = delete;

private:
  static bool SetOverride(bool on) {
    constexpr uint32_t overrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) != 0) return false;
    if (on)
      data[0].effective |= overrides & data[0].permitted;
    else
      data[0].effective &= ~overrides;
    return syscall(SYS_capset, &header, data) == 0;
  }
  bool FDropped = false;
};

// The paint settings file follows the rule of the program's data files: a damaged one is named in
// one message at start-up and set aside, where no later write touches it; a write that fails at
// close is named too and leaves the previous file whole.
class PaintSettingsFileRule : public EditorFixture {
protected:
  void SetUp() override {}
  // The program as a person starts it: the window up, then what it reports at start-up.
  void Start(const std::vector<unsigned char>& bytes) {
    const std::string file = ProgramFolder() + "/paintSettings.kbs";
    WriteFileBytes(file, bytes);
    EditorFixture::SetUp();
    Show();
    QTest::qWait(20);
  }
  void TearDown() override {
    EditorFixture::TearDown();
    std::filesystem::remove(ProgramFolder() + "/paintSettings.kbs");
    for (const auto& entry : std::filesystem::directory_iterator(ProgramFolder()))
      if (entry.path().filename().string().rfind("paintSettings.kbs.damaged", 0) == 0) std::filesystem::remove_all(entry.path());
  }
  std::vector<std::string> SetAside() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(ProgramFolder()))
      if (entry.path().filename().string().rfind("paintSettings.kbs.damaged", 0) == 0) names.push_back(entry.path().string());
    return names;
  }
  int Mentions(const std::string& name) const {
    int n = 0;
    for (const TMessageRequest& m : Dialogs.Messages)
      if (m.Text.find(name) != std::string::npos) ++n;
    return n;
  }
};

TEST_F(PaintSettingsFileRule, ADamagedFileIsNamedAndSetAsideAndTheProgramGoesOn) {
  std::vector<unsigned char> damaged(120, 0x5A);
  std::memcpy(damaged.data(), "KVPaintBrushes", 14);
  Start(damaged);
  EXPECT_EQ(Mentions("paintSettings.kbs"), 1);
  // In the one message of the data files, with the other files' problems.
  ASSERT_FALSE(Dialogs.Messages.empty());
  EXPECT_EQ(Dialogs.Messages.back().Caption, "Data Files");
  EXPECT_FALSE(std::filesystem::exists(ProgramFolder() + "/paintSettings.kbs"));
  const std::vector<std::string> aside = SetAside();
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(ReadFileBytes(aside[0]), damaged);
  // The program goes on with what it has (here no shipped defaults: the first-run groups), and a
  // save writes a new file beside the set-aside one, which stays as it was.
  EXPECT_EQ(Form->GetPaintToolSettings()->BrushGroups.Count(), 1);
  Form->GetPaintToolSettings()->FirstBrushGroup()->Add(Brush("Kept"));
  Form->GetPaintToolSettings()->Modified = true;
  QCloseEvent event;
  QApplication::sendEvent(Form.get(), &event);
  TPaintToolSettings reread;
  ASSERT_TRUE(reread.LoadFromFile((ProgramFolder() + "/paintSettings.kbs").c_str()));
  EXPECT_EQ(ItemNames(*reread.FirstBrushGroup()), V{"Kept"});
  EXPECT_EQ(ReadFileBytes(aside[0]), damaged);
}

TEST_F(PaintSettingsFileRule, AFailedWriteAtCloseIsNamedAndKeepsThePreviousFile) {
  TPaintToolSettings s;
  s.FirstBrushGroup()->Add(Brush("Stone"));
  ASSERT_TRUE(s.SaveToFile(Dir.File("seed.kbs").c_str()));
  const std::vector<unsigned char> original = ReadFileBytes(Dir.File("seed.kbs"));
  Start(original);
  ASSERT_EQ(Mentions("paintSettings.kbs"), 0);
  // The window works in the test's folder, which holds the previous file and cannot be written.
  const std::string folder = Dir.Path().string();
  Form->GetProjectSettings().RepositoryName = TSimpleString((folder + "/").c_str());
  WriteFileBytes(Dir.File("paintSettings.kbs"), original);
  Form->GetPaintToolSettings()->FirstBrushGroup()->Add(Brush("New"));
  Form->GetPaintToolSettings()->Modified = true;
  {
    TPermissionBitsHold hold;
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    QCloseEvent event;
    QApplication::sendEvent(Form.get(), &event);
    chmod(folder.c_str(), 0755);
  }
  EXPECT_EQ(Mentions("paintSettings.kbs"), 1);
  EXPECT_EQ(ReadFileBytes(Dir.File("paintSettings.kbs")), original);
  EXPECT_FALSE(std::filesystem::exists(Dir.File("paintSettings.old")));
}

}  // namespace

namespace {

// Ok and Cancel of the paint dialogs show whole, side by side inside the window, at their first
// show and after the window is made as narrow as it lets itself be, however narrow it was when
// first resized (a window not yet polished is 100 pixels wide).
TEST_F(PaintSettingsFixture, OkAndCancelShowWholeAtAnyWidth) {
  TPaintBrushBitmap brush;
  TPaintTexture texture;
  std::vector<std::pair<const char*, std::function<std::unique_ptr<QDialog>()>>> dialogs = {
      {"Paint Brush", [&] { return std::make_unique<TPaintBrushForm>(Form.get(), brush); }},
      {"Paint Texture", [&] { return std::make_unique<TPaintTextureForm>(Form.get(), texture); }},
      {"Hand paint view", [&] { return std::make_unique<THandPaintTextureViewForm>(Form.get()); }},
  };
  for (auto& [what, make] : dialogs) {
    SCOPED_TRACE(what);
    std::unique_ptr<QDialog> dialog = make();
    dialog->resize(100, dialog->height());
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get(), kMustComeMs));
    for (int width : {dialog->width(), 1}) {
      dialog->resize(width, dialog->height());
      QCoreApplication::processEvents();
      auto* ok = dialog->findChild<QPushButton*>("OkButton");
      auto* cancel = dialog->findChild<QPushButton*>("CancelButton");
      ASSERT_TRUE(ok && cancel);
      const QRect window = dialog->rect();
      const QRect okAt(ok->mapTo(dialog.get(), QPoint(0, 0)), ok->size());
      const QRect cancelAt(cancel->mapTo(dialog.get(), QPoint(0, 0)), cancel->size());
      EXPECT_TRUE(window.contains(okAt)) << "Ok at " << okAt.x() << "," << okAt.y() << " in a window "
                                         << window.width() << " wide";
      EXPECT_TRUE(window.contains(cancelAt)) << "Cancel at " << cancelAt.x() << " in a window " << window.width()
                                             << " wide";
      EXPECT_FALSE(okAt.intersects(cancelAt));
      EXPECT_LT(okAt.right(), cancelAt.left());
      EXPECT_GE(ok->width(), ok->sizeHint().width());
    }
  }
}

}  // namespace
