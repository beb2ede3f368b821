// The project tree's "Object Inserts" branch with 5,000 top-level inserts in the shown main
// window: a refresh of the branch (every node made again, as the document operations ask for it)
// beside filling a plain QTreeWidget of the same size with 5,000 items under one open item, in the
// same iteration; a refresh after one insert was added; and deleting one insert among 100,000
// and undoing it, as the menu and Ctrl+Z do it, with the tree showing all of them.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTreeWidget>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "EditorBench.h"
#include "engine/KorTerrain.h"
#include "foundation/UndoList.h"
#include "objects/KorInsert.h"
#include "objects/KorMarker.h"
#include "objects/KorvalenWorld.h"
#include "shell/editor/HeightMapEditorForm.h"
#include "shell/editor/ProjectTreeView.h"

namespace {

constexpr int kInserts = 5000;

struct TTreeDocument {
  std::unique_ptr<THeightMapEditorForm> Form;
  TKorMarker* Marker = nullptr;

  bool Open(benchmark::State& state) {
    Form = std::make_unique<THeightMapEditorForm>();
    Form->show();
    if (!WaitUntil([&] { return Form->FramesPainted() > 0; })) {
      state.SkipWithError("no first frame");
      return false;
    }
    Marker = new TKorMarker(Form->GetWorld());
    Marker->SetName(TSimpleString("Post"));
    for (int i = 0; i < kInserts; ++i) Add(i);
    Form->RebuildMarkerTreeNodes();
    Form->RebuildInsertTreeNodes();
    return true;
  }
  TKorMeshInsert* Add(int i) {
    auto* insert = new TKorMeshInsert(Form->GetWorld(), Marker);
    insert->SetName(TSimpleString(("Insert " + std::to_string(i)).c_str()));
    TMatrix m;
    m.SetIdentity();
    m.Translate(float(i % 100) * 10.0f, 0.0f, float(i / 100) * 10.0f);
    insert->SetLocalMatrix(m);
    Form->GetTerrain()->AddInsert(insert);
    return insert;
  }
};

// A plain tree of the project tree's size, filled as simply as Qt allows.
struct TPlainTree {
  QTreeWidget Tree;
  std::vector<QString> Names;
  explicit TPlainTree(const QSize& size) {
    Tree.setHeaderHidden(true);
    Tree.resize(size);
    Tree.show();
    for (int i = 0; i < kInserts; ++i) Names.push_back(QString("Insert %1").arg(i));
  }
  double Fill() {
    Tree.clear();
    QCoreApplication::processEvents();
    const auto t0 = TBenchClock::now();
    Tree.setUpdatesEnabled(false);
    auto* root = new QTreeWidgetItem(&Tree, QStringList("Object Inserts"));
    root->setExpanded(true);
    for (const QString& name : Names) new QTreeWidgetItem(root, QStringList(name));
    Tree.setUpdatesEnabled(true);
    return SecondsSince(t0);
  }
};

void BM_ProjectTreeInsertsRefresh(benchmark::State& state) {
  TTreeDocument doc;
  if (!doc.Open(state)) return;
  TPlainTree plain(doc.Form->ProjectTree()->View()->size());
  double refresh = 0, reference = 0;
  for (auto _ : state) {
    QCoreApplication::processEvents();
    const auto t0 = TBenchClock::now();
    doc.Form->RebuildInsertTreeNodes();
    const double t = SecondsSince(t0);
    state.SetIterationTime(t);
    refresh += t;
    reference += plain.Fill();
  }
  const double n = double(state.iterations());
  state.counters["refresh_ms"] = refresh / n * 1e3;
  state.counters["plain_fill_ms"] = reference / n * 1e3;
  state.counters["ratio"] = reference > 0 ? refresh / reference : 0;
  state.SetItemsProcessed(int64_t(state.iterations()) * kInserts);
}
BENCHMARK(BM_ProjectTreeInsertsRefresh)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

// One more insert, then the refresh the add-insert command asks for; the insert taken out again
// untimed, so every iteration starts from the same 5,000.
void BM_ProjectTreeRefreshAfterOneAdded(benchmark::State& state) {
  TTreeDocument doc;
  if (!doc.Open(state)) return;
  TPlainTree plain(doc.Form->ProjectTree()->View()->size());
  double refresh = 0, reference = 0;
  for (auto _ : state) {
    TKorMeshInsert* added = doc.Add(kInserts);
    QCoreApplication::processEvents();
    const auto t0 = TBenchClock::now();
    doc.Form->RebuildInsertTreeNodes();
    const double t = SecondsSince(t0);
    state.SetIterationTime(t);
    refresh += t;
    doc.Form->GetTerrain()->RemoveInsert(added, true);
    doc.Form->RebuildInsertTreeNodes();
    reference += plain.Fill();
  }
  const double n = double(state.iterations());
  state.counters["refresh_ms"] = refresh / n * 1e3;
  state.counters["plain_fill_ms"] = reference / n * 1e3;
  state.counters["ratio"] = reference > 0 ? refresh / reference : 0;
}
BENCHMARK(BM_ProjectTreeRefreshAfterOneAdded)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

// 100,000 top-level inserts in the tree; each iteration deletes the insert in the middle of the
// world's order (one undo step, as "Remove" does it) and undoes that step, each refresh of the
// tree included. Reported beside the 10 ms a person still takes for at once.
void BM_ProjectTreeDeleteAndUndoOneOf100k(benchmark::State& state) {
  constexpr int kMany = 100000;
  constexpr double kAtOnceSeconds = 0.010;
  TTreeDocument doc;
  if (!doc.Open(state)) return;
  TSimpleList more;
  for (int i = kInserts; i < kMany; ++i) {
    auto* insert = new TKorMeshInsert(doc.Form->GetWorld(), doc.Marker);
    insert->SetName(TSimpleString(("Insert " + std::to_string(i)).c_str()));
    more.Add(insert);
  }
  doc.Form->GetTerrain()->AddInserts(more);
  doc.Form->RebuildInsertTreeNodes();
  double remove = 0, undo = 0;
  for (auto _ : state) {
    TInsert* middle = doc.Form->GetTerrain()->GetInsert(kMany / 2);
    QCoreApplication::processEvents();
    auto t0 = TBenchClock::now();
    doc.Form->RemoveInsert(middle);
    const double r = SecondsSince(t0);
    t0 = TBenchClock::now();
    doc.Form->GetUndoList().Undo();
    const double u = SecondsSince(t0);
    state.SetIterationTime(r + u);
    remove += r;
    undo += u;
    if (doc.Form->GetTerrain()->GetInsert(kMany / 2) != middle) state.SkipWithError("the insert did not come back");
  }
  const double n = double(state.iterations());
  state.counters["inserts"] = doc.Form->GetTerrain()->GetInsertCount();
  state.counters["tree_items"] = doc.Form->ProjectTree()->View()->topLevelItem(0)->child(2)->childCount();
  state.counters["delete_ms"] = remove / n * 1e3;
  state.counters["undo_ms"] = undo / n * 1e3;
  // The slower of the two against at once.
  state.counters["ratio"] = std::max(remove, undo) / n / kAtOnceSeconds;
}
BENCHMARK(BM_ProjectTreeDeleteAndUndoOneOf100k)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
