#include "objects/ui/KeyValueGrid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QString ToQt(const TSimpleString& text) { return QString::fromUtf8(text.c_str(), text.TextLength()); }
TSimpleString FromQt(const QString& text) { return TSimpleString(text.toUtf8().toStdString()); }
}  // namespace

TKeyValueGrid::TKeyValueGrid(QWidget* parent) : QTableWidget(parent) {
  setColumnCount(2);
  horizontalHeader()->hide();
  verticalHeader()->hide();
  horizontalHeader()->setStretchLastSection(true);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // Each cell's text sits 4 pixels right of and below its corner.
  setStyleSheet("QTableWidget::item { padding-left: 4px; padding-top: 4px; }");
  connect(this, &QTableWidget::itemChanged, this, &TKeyValueGrid::CellEdited);
  FItems.EnsureEditRow();
  Rebuild();
}

void TKeyValueGrid::SetUserData(const TUserDataList& list) {
  FItems.Assign(list);
  FItems.EnsureEditRow();
  Rebuild();
}

void TKeyValueGrid::GetUserData(TUserDataList& list, bool dropEmpty) const {
  list.Assign(FItems);
  if (dropEmpty) list.RemoveEmptyItems();
}

void TKeyValueGrid::AddItem() {
  FItems.Add(std::make_unique<TUserString>());
  Rebuild();
  setCurrentCell(rowCount() - 1, 0);
}

void TKeyValueGrid::DeleteSelected() {
  int row = currentRow();
  if (row < 1 || row > FItems.Count()) return;
  FItems.DeleteAt(row - 1);
  FItems.EnsureEditRow();
  Rebuild();
  setCurrentCell(std::min(row, rowCount() - 1), 0);
}

void TKeyValueGrid::Rebuild() {
  FFilling = true;
  clearContents();
  setRowCount(FItems.Count() + 1);
  QFont bold = font();
  bold.setBold(true);
  const char* headers[2] = {"Keys", "Values"};
  for (int c = 0; c < 2; ++c) {
    auto* header = new QTableWidgetItem(headers[c]);
    header->setFont(bold);
    header->setFlags(Qt::ItemIsEnabled);
    setItem(0, c, header);
  }
  for (int32_t i = 0; i < FItems.Count(); ++i) {
    setItem(i + 1, 0, new QTableWidgetItem(ToQt(FItems.GetItem(i)->Key)));
    setItem(i + 1, 1, new QTableWidgetItem(ToQt(FItems.GetItem(i)->GetValueText())));
  }
  FFilling = false;
}

void TKeyValueGrid::CellEdited(QTableWidgetItem* item) {
  if (FFilling || !item) return;
  int row = item->row();
  if (row < 1 || row > FItems.Count()) return;
  TUserData* data = FItems.GetItem(row - 1);
  if (item->column() == 0)
    data->Key = FromQt(item->text());
  else
    data->SetValueText(FromQt(item->text()));
}

TUserDataEditor::TUserDataEditor(QWidget* parent, const QString& gridName, const QString& addName,
                                 const QString& deleteName)
    : QWidget(parent),
      FGrid(new TKeyValueGrid(this)),
      FAdd(new QPushButton("Add", this)),
      FDelete(new QPushButton("Delete", this)) {
  FGrid->setObjectName(gridName);
  FAdd->setObjectName(addName);
  FDelete->setObjectName(deleteName);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(FAdd);
  buttons->addWidget(FDelete);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FGrid);
  layout->addLayout(buttons);
  connect(FAdd, &QPushButton::clicked, FGrid, &TKeyValueGrid::AddItem);
  connect(FDelete, &QPushButton::clicked, FGrid, &TKeyValueGrid::DeleteSelected);
}
