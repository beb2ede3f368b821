#include "ui/NewNameForm.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <utility>

#include "ui/NameRules.h"

namespace {

constexpr int kClientWidth = 299;
constexpr int kClientHeight = 92;
constexpr int kPanelHeight = 31;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;

QLineEdit* MakeEdit(const char* name, const TSimpleString& text, int top, QWidget* parent) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  const QString shown = QString::fromStdString(text.str());
  // Typing stops at the limit, so nothing typed is silently dropped; a longer text that the
  // caller already holds is shown and kept whole.
  e->setMaxLength(std::max<int>(TNewNameForm::MaxTextLength, static_cast<int>(shown.length())));
  e->setText(shown);
  e->setGeometry(80, top, kClientWidth - 88, 21);
  return e;
}

}  // namespace

TNewNameForm::TNewNameForm(QWidget* owner, TSimpleString& description, TSimpleString& name, TNameTaken taken,
                           std::string another)
    : TTextureBasicForm(QStringLiteral("NewNameForm"), owner),
      FDescription(description),
      FName(name),
      FTaken(std::move(taken)),
      FAnother(std::move(another)) {
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(kClientWidth, kClientHeight);

  NameLabel = new QLabel(QStringLiteral("Name"), this);
  NameLabel->setGeometry(8, 10, 68, 13);
  Name = MakeEdit("Name", name, 6, this);
  NameLabel->setBuddy(Name);
  DescriptionLabel = new QLabel(QStringLiteral("Description"), this);
  DescriptionLabel->setGeometry(8, 36, 68, 13);
  Description = MakeEdit("Description", description, 32, this);
  DescriptionLabel->setBuddy(Description);
  OpenWithNameSelected(Name);

  Panel1 = new QWidget(this);
  Panel1->setObjectName("Panel1");
  OkButton = new QPushButton(QStringLiteral("Ok"), Panel1);
  OkButton->setObjectName("OkButton");
  OkButton->setDefault(true);
  CancelButton = new QPushButton(QStringLiteral("Cancel"), Panel1);
  CancelButton->setObjectName("CancelButton");
  for (QPushButton* b : {OkButton, CancelButton}) b->setGeometry(0, 3, kButtonWidth, kButtonHeight);
  Panel1->installEventFilter(this);
  Panel1->setGeometry(0, kClientHeight - kPanelHeight, kClientWidth, kPanelHeight);
  Panel1Resize();

  connect(OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void TNewNameForm::SetCaption(const QString& text) { setWindowTitle(text); }

void TNewNameForm::OkButtonClick() {
  if (!NameGiven(Name)) return;
  const TSimpleString name = TypedName(Name);
  if (FTaken && FTaken(name)) {
    SayNameTaken(FAnother, name, Name);
    return;
  }
  FName = name;
  FDescription = TSimpleString(Description->text().toStdString());
  accept();
}

bool TNewNameForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Panel1 && event->type() == QEvent::Resize) Panel1Resize();
  return TTextureBasicForm::eventFilter(watched, event);
}

void TNewNameForm::Panel1Resize() {
  // The buttons are the panel's children: the panel's own left is 0 in their coordinates.
  CentreButtonPair(Panel1, OkButton, CancelButton);
}
