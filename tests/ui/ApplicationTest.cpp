#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>

#include <memory>
#include <stdexcept>

#include "platform/Dialogs.h"
#include "ui/Application.h"
#include "support/TestSupport.h"

// The window bases' tests run under the program's own application object.
std::unique_ptr<QApplication> MakeTestApplication(int& argc, char** argv) {
  return std::make_unique<TApplication>(argc, argv);
}

namespace {

// Throws from its event handler for the events it is told to.
class TThrower : public QObject {
public:
  int Delivered = 0;
  bool ThrowStandard = true;
  bool event(QEvent* e) override {
    if (e->type() == QEvent::User) {
      if (ThrowStandard) throw std::runtime_error("The handler failed");
      throw 42;
    }
    if (e->type() == QEvent::Type(QEvent::User + 1)) {
      ++Delivered;
      return true;
    }
    return QObject::event(e);
  }
};

}  // namespace

TEST(Application, AnEscapedExceptionIsShownOnceAndTheLoopGoesOn) {
  ASSERT_NE(dynamic_cast<TApplication*>(QCoreApplication::instance()), nullptr);
  TScopedScriptedDialogs dialogs;
  TThrower thrower;
  QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
  QCoreApplication::postEvent(&thrower, new QEvent(QEvent::Type(QEvent::User + 1)));
  QCoreApplication::sendPostedEvents(&thrower);
  ASSERT_EQ(dialogs.Messages.size(), 1u);
  EXPECT_EQ(dialogs.Messages[0].Text, "The handler failed");
  EXPECT_EQ(dialogs.Messages[0].Type, TMsgDlgType::Error);
  EXPECT_EQ(thrower.Delivered, 1) << "the next event is still delivered";

  thrower.ThrowStandard = false;
  QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
  QCoreApplication::sendPostedEvents(&thrower);
  ASSERT_EQ(dialogs.Messages.size(), 2u);
  EXPECT_EQ(dialogs.Messages[1].Text, "") << "a thrown object that is no exception shows an empty message";
}
