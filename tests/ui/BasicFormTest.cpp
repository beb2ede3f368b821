#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include <string>

#include "platform/Settings.h"
#include "ui/BasicForm.h"
#include "support/TestSupport.h"

namespace {

int32_t Stored(const std::string& key, const std::string& value) {
  TRegistry reg;
  int32_t v = -12345;
  if (reg.OpenKey(key, false)) reg.ReadInteger(value, v);
  return v;
}

const std::string kForms = "Software\\Amberlode Works\\Korvalen3d\\Forms\\";

// A window of the program whose resource places it at (200, 150).
class TSampleForm : public TTextureBasicForm {
public:
  explicit TSampleForm(const QString& name) : TTextureBasicForm(name) {
    setWindowFlags(Qt::Window);
    setGeometry(200, 150, 240, 120);
  }
};

}  // namespace

TEST(BasicForm, AWindowReopensWhereItWasDestroyed) {
  {
    TSampleForm form("SampleForm");
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, kMustComeMs));
    EXPECT_EQ(form.pos(), QPoint(200, 150)) << "never stored: the resource position";
    form.move(330, 210);
    form.resize(260, 130);
  }
  EXPECT_EQ(Stored(kForms + "SampleForm", "Left"), 330);
  EXPECT_EQ(Stored(kForms + "SampleForm", "Width"), 260);

  TSampleForm again("SampleForm");
  again.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&again, kMustComeMs));
  EXPECT_EQ(again.pos(), QPoint(330, 210));
  EXPECT_EQ(again.size(), QSize(260, 130));
}

TEST(BasicForm, AWindowNeverShownLeavesTheStoredLayoutAlone) {
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kForms + "HiddenForm", true));
    reg.WriteInteger("Left", 77);
  }
  { TSampleForm form("HiddenForm"); }
  EXPECT_EQ(Stored(kForms + "HiddenForm", "Left"), 77);
  TSampleForm explicitLoad("HiddenForm");
  explicitLoad.LoadLayout();
  EXPECT_EQ(explicitLoad.x(), 77);
}

TEST(BasicForm, ThePlainBaseStoresUnderItsOwnKeyWithoutRestoring) {
  {
    TBasicForm form("PlainForm");
    form.setWindowFlags(Qt::Window);
    form.setGeometry(40, 50, 200, 100);
  }
  EXPECT_EQ(Stored("Software\\Amberlode Works\\Plotwright\\Forms\\PlainForm", "Left"), 40);
  EXPECT_EQ(Stored("Software\\Amberlode Works\\Plotwright\\Forms\\PlainForm", "Height"), 100);
  TBasicForm again("PlainForm");
  again.setGeometry(10, 10, 50, 50);
  again.show();
  EXPECT_EQ(again.pos(), QPoint(10, 10));
}

TEST(BasicForm, ReturnPressesOkUnlessTheDialogNamesAnotherDefault) {
  struct TCase {
    const char* Name;
    bool OtherIsDefault;
  };
  for (const TCase& c : {TCase{"NoDefault", false}, TCase{"OtherDefault", true}}) {
    SCOPED_TRACE(c.Name);
    TBasicForm form(c.Name);
    auto* edit = new QLineEdit(&form);
    auto* other = new QPushButton("Browse...", &form);
    auto* ok = new QPushButton("&Ok", &form);
    auto* layout = new QVBoxLayout(&form);
    for (QWidget* w : {static_cast<QWidget*>(edit), static_cast<QWidget*>(other), static_cast<QWidget*>(ok)})
      layout->addWidget(w);
    other->setDefault(c.OtherIsDefault);
    int okClicks = 0, otherClicks = 0;
    QObject::connect(ok, &QPushButton::clicked, [&] { ++okClicks; });
    QObject::connect(other, &QPushButton::clicked, [&] { ++otherClicks; });
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, kMustComeMs));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(okClicks, c.OtherIsDefault ? 0 : 1);
    EXPECT_EQ(otherClicks, c.OtherIsDefault ? 1 : 0);
  }
}
