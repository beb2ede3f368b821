#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <string>

#include "components/FormSaver.h"
#include "platform/Settings.h"
#include "support/TestSupport.h"

namespace {

const std::string kRoot = "Software\\Amberlode Works\\Korvalen3d";

// A window with a saver, as the window bases make them.
struct TTestForm {
  explicit TTestForm(const QString& name, bool withLists = false) {
    Form.setObjectName(name);
    Saver.SetRegistryKey(kRoot + "\\");
    Saver.SaveSize = true;
    if (withLists) {
      Saver.SaveListViews = true;
      Saver.SavePageControls = true;
      auto* layout = new QVBoxLayout(&Form);
      Pages = new QTabWidget(&Form);
      Pages->setObjectName("Pages");
      for (int i = 0; i < 3; ++i) Pages->addTab(new QWidget, QString("Page %1").arg(i));
      layout->addWidget(Pages);
      // The list sits on a page, as lists usually do.
      List = new QTreeWidget(Pages->widget(0));
      List->setObjectName("Objects");
      List->setColumnCount(4);
      List->header()->setStretchLastSection(false);
    }
  }
  QWidget Form;
  TRegistryFormSaver Saver{&Form};
  QTabWidget* Pages = nullptr;
  QTreeWidget* List = nullptr;
};

std::string FormKey(const std::string& name) { return kRoot + "\\Forms\\" + name; }

bool ReadStored(const std::string& key, const std::string& value, int32_t& result) {
  TRegistry reg;
  return reg.OpenKey(key, false) && reg.ReadInteger(value, result);
}

int32_t Stored(const std::string& key, const std::string& value) {
  int32_t v = -12345;
  ReadStored(key, value, v);
  return v;
}

QRect Screen() { return QGuiApplication::primaryScreen()->geometry(); }

}  // namespace

TEST(FormSaver, KeyLosesOneTrailingBackslashAndEmptyKeySwitchesOff) {
  QWidget form;
  form.setObjectName("HeightMapEditorForm");
  TRegistryFormSaver saver(&form);
  saver.SetRegistryKey(kRoot + "\\");
  EXPECT_EQ(saver.RegistryKey(), kRoot);
  EXPECT_EQ(saver.GetFormRegistryKey(), "Software\\Amberlode Works\\Korvalen3d\\Forms\\HeightMapEditorForm");
  saver.SetRegistryKey("A\\\\");
  EXPECT_EQ(saver.RegistryKey(), "A\\");
  saver.SetRegistryKey("");
  EXPECT_EQ(saver.RegistryKey(), "");
  EXPECT_FALSE(saver.OpenRegistry());
  int v = 7;
  EXPECT_FALSE(saver.ReadInteger("Width", v));
  EXPECT_EQ(v, 7);

  // An owner that is not a widget switches the saver off as well.
  QObject notAForm;
  TRegistryFormSaver orphan(&notAForm);
  orphan.SetRegistryKey(kRoot);
  EXPECT_FALSE(orphan.OpenRegistry());
  orphan.Save();  // does nothing, and does not fail
}

TEST(FormSaver, TypedValuesKeepTheirTypes) {
  QWidget form;
  form.setObjectName("TypedForm");
  TRegistryFormSaver saver(&form);
  saver.SetRegistryKey(kRoot);
  ASSERT_TRUE(saver.OpenRegistry());
  saver.SaveFloat("Scale", 1.5f);
  saver.SaveInteger("Levels", 5);
  saver.SaveBool("Flag", true);
  saver.SaveString("Name", "grid units");
  const unsigned char block[6] = {1, 2, 3, 4, 5, 6};
  saver.SaveBinary("Block", block, 6);
  saver.CloseRegistry();

  ASSERT_TRUE(saver.OpenRegistry());
  float f = 0;
  EXPECT_TRUE(saver.ReadFloat("Scale", f));
  EXPECT_EQ(f, 1.5f);
  f = 9;
  EXPECT_FALSE(saver.ReadFloat("Levels", f)) << "an integer is not a float";
  EXPECT_FALSE(saver.ReadFloat("Block", f)) << "six bytes are not a double";
  EXPECT_EQ(f, 9);
  int i = 0;
  EXPECT_TRUE(saver.ReadInteger("Levels", i));
  EXPECT_EQ(i, 5);
  bool b = false;
  EXPECT_TRUE(saver.ReadBool("Flag", b));
  EXPECT_TRUE(b);
  std::string s;
  EXPECT_TRUE(saver.ReadString("Name", s));
  EXPECT_EQ(s, "grid units");
  unsigned char small[4] = {};
  int size = 4;
  EXPECT_FALSE(saver.ReadBinary("Block", small, size)) << "larger than the buffer";
  unsigned char big[8] = {};
  size = 8;
  EXPECT_TRUE(saver.ReadBinary("Block", big, size));
  EXPECT_EQ(size, 6);
  EXPECT_EQ(big[5], 6);
  EXPECT_FALSE(saver.ReadInteger("Missing", i));
  EXPECT_EQ(i, 5);
  saver.CloseRegistry();
  EXPECT_FALSE(saver.ReadInteger("Levels", i)) << "no store open";
}

TEST(FormSaver, WindowGeometryRoundTripsThroughTheStore) {
  {
    TTestForm t("MovedForm");
    t.Form.resize(300, 200);
    t.Form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&t.Form, kMustComeMs));
    t.Form.move(120, 90);
    t.Saver.Save();
  }
  const std::string key = FormKey("MovedForm");
  EXPECT_EQ(Stored(key, "Left"), 120);
  EXPECT_EQ(Stored(key, "Top"), 90);
  EXPECT_EQ(Stored(key, "Width"), 300);
  EXPECT_EQ(Stored(key, "Height"), 200);
  EXPECT_EQ(Stored(key, "FormState"), 0);

  TTestForm again("MovedForm");
  again.Form.resize(50, 50);
  again.Saver.Load();
  EXPECT_EQ(again.Form.pos(), QPoint(120, 90));
  EXPECT_EQ(again.Form.size(), QSize(300, 200));
}

TEST(FormSaver, MaximizedWindowStoresItsRestoredRectangle) {
  {
    TTestForm t("BigForm");
    t.Form.setGeometry(60, 70, 320, 240);
    t.Form.showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&t.Form, kMustComeMs));
    t.Saver.Save();
  }
  const std::string key = FormKey("BigForm");
  EXPECT_EQ(Stored(key, "FormState"), 2);
  EXPECT_EQ(Stored(key, "Width"), 320);
  EXPECT_EQ(Stored(key, "Left"), 60);

  TTestForm again("BigForm");
  again.Saver.Load();
  // The state is taken as the window shows, so that the window system's window is made with it.
  again.Form.show();
  EXPECT_TRUE(again.Form.windowState() & Qt::WindowMaximized);
  EXPECT_EQ(again.Form.normalGeometry().size(), QSize(320, 240));
  again.Form.showNormal();
  EXPECT_EQ(again.Form.size(), QSize(320, 240));
}

TEST(FormSaver, FixedSizeDialogStoresNoSize) {
  {
    TTestForm t("FixedForm");
    t.Form.setFixedSize(200, 100);
    t.Form.move(10, 20);
    t.Saver.Save();
  }
  int32_t v = 0;
  EXPECT_FALSE(ReadStored(FormKey("FixedForm"), "Width", v));
  EXPECT_FALSE(ReadStored(FormKey("FixedForm"), "Height", v));
  EXPECT_EQ(Stored(FormKey("FixedForm"), "Left"), 10);
}

TEST(FormSaver, LoadKeepsTheWindowReachable) {
  const QRect screen = Screen();
  struct TCase {
    const char* Name;
    QRect Stored;
    QPoint Expected;
  } cases[] = {
      {"NeverStored", QRect(), QPoint(30, 40)},
      {"LeftOff", QRect(-500, 40, 200, 100), QPoint(screen.left(), 40)},
      {"TopOff", QRect(30, -80, 200, 100), QPoint(30, screen.top())},
      {"RightOff", QRect(screen.right() - 50, 40, 200, 100), QPoint(screen.right() + 1 - 200, 40)},
      {"BottomOff", QRect(30, screen.bottom() - 10, 200, 100), QPoint(30, screen.bottom() + 1 - 100)},
      // Wider than the screen: the left edge and the title bar stay on the screen.
      {"TooWide", QRect(10, 40, screen.width() + 100, 100), QPoint(screen.left(), 40)},
      // A frame's border over the edge, where a window manager put it: it comes back there, so the
      // stored place does not creep from run to run.
      {"BorderOff", QRect(screen.left() - 1, 40, 200, 100), QPoint(screen.left() - 1, 40)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.Stored.isValid()) {
      TRegistry reg;
      ASSERT_TRUE(reg.OpenKey(FormKey(c.Name), true));
      reg.WriteInteger("Left", c.Stored.left());
      reg.WriteInteger("Top", c.Stored.top());
      reg.WriteInteger("Width", c.Stored.width());
      reg.WriteInteger("Height", c.Stored.height());
    }
    TTestForm t(c.Name);
    t.Form.setGeometry(30, 40, 200, 100);
    t.Saver.Load();
    EXPECT_EQ(t.Form.pos(), c.Expected);
  }
}

TEST(FormSaver, ListColumnsAndPagesRoundTrip) {
  {
    TTestForm t("ListForm", true);
    for (int i = 0; i < 4; ++i) t.List->header()->resizeSection(i, 40 + 10 * i);
    t.Pages->setCurrentIndex(2);
    t.Saver.Save();
  }
  const std::string lists = FormKey("ListForm") + "\\Lists\\Objects";
  EXPECT_EQ(Stored(lists, "ColumnCount"), 4);
  EXPECT_EQ(Stored(lists, "Column3"), 70);
  EXPECT_EQ(Stored(FormKey("ListForm") + "\\PageControls\\Pages", "PageIndex"), 2);

  TTestForm again("ListForm", true);
  again.Saver.Load();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(again.List->header()->sectionSize(i), 40 + 10 * i);
  EXPECT_EQ(again.Pages->currentIndex(), 2);
}

TEST(FormSaver, StoredLayoutsLargerThanTheControlsAreCut) {
  const std::string form = FormKey("ShrunkForm");
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(form + "\\Lists\\Objects", true));
    reg.WriteInteger("ColumnCount", 6);
    for (int i = 0; i < 6; ++i) reg.WriteInteger("Column" + std::to_string(i), 50 + i);
    ASSERT_TRUE(reg.OpenKey(form + "\\PageControls\\Pages", true));
    reg.WriteInteger("PageIndex", 5);
  }
  TTestForm t("ShrunkForm", true);
  t.Pages->setCurrentIndex(1);
  EXPECT_TRUE(t.Saver.LoadListViewColumns(t.List));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(t.List->header()->sectionSize(i), 50 + i);
  EXPECT_TRUE(t.Saver.LoadPageControl(t.Pages));
  EXPECT_EQ(t.Pages->currentIndex(), 1) << "page 5 of 3 is ignored";

  QTreeWidget unknown(&t.Form);
  unknown.setObjectName("NeverStored");
  EXPECT_FALSE(t.Saver.LoadListViewColumns(&unknown));
  EXPECT_FALSE(t.Saver.IsOpen()) << "a store opened for the call is closed again";
}

TEST(FormSaver, SeparateOwnedWindowsKeepTheirOwnLayouts) {
  TTestForm t("OwnerForm", true);
  QWidget separate(&t.Form, Qt::Window);
  QTreeWidget inner(&separate);
  inner.setObjectName("Separate");
  inner.setColumnCount(2);
  t.Saver.Save();
  TRegistry reg;
  EXPECT_FALSE(reg.KeyExists(FormKey("OwnerForm") + "\\Lists\\Separate"));
  EXPECT_TRUE(reg.KeyExists(FormKey("OwnerForm") + "\\Lists\\Objects"));
}
