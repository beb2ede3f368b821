// Tracing a selection's outline and rebuilding a selection from an outline.
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/heightmap/BitmapBoundary.h"
#include "foundation/heightmap/SelectionMask.h"

namespace {

// Builds the same paths, in the same order, as offering every edge to
// TBitmapBoundaryList::AddEdge, without its search through every path per edge (which makes a
// noisy selection of a large map take minutes).
//
// AddEdge gives the edge to the first path in list order that starts at the edge's end or ends at
// its start, and then joins open paths that continue one another. Before each edge no two open
// paths continue one another, so the only join possible afterwards involves the path that took
// the edge, at the end the edge moved. Both searches therefore need only the paths that start or
// end at one corner, and list order is creation order. Edges of cell row y touch only corner
// rows y and y + 1, so only those two rows of corners are indexed.
class TOutlineTracer {
public:
  explicit TOutlineTracer(int32_t width) : FWidth(width) {
    for (auto& row : FRows) row.resize(size_t(width) + 1);
  }

  // Before the cells of row y: the corners of row y - 1 can no longer be reached.
  void StartRow(int32_t y) {
    FTop = y;
    for (TCorner& c : FRows[(y + 1) & 1]) c = TCorner();
  }

  void AddEdge(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    auto* edge = new TBitmapBoundaryEdge{x1, y1, x2, y2};
    const TBoundaryPoint from{x1, y1}, to{x2, y2};
    int32_t taker = -1;
    if (TCorner* c = At(from)) taker = First(c->Ends, taker);
    if (TCorner* c = At(to)) taker = First(c->Starts, taker);
    if (taker < 0) {
      FPaths.emplace_back(std::make_unique<TBitmapBoundaryPath>(edge));
      Register(int32_t(FPaths.size()) - 1);
      return;
    }
    TBitmapBoundaryPath& path = *FPaths[size_t(taker)];
    const bool appended = path.GetEnd() == from;
    Unregister(taker);
    path.AttachEdge(edge);
    Register(taker);
    if (path.IsClosed()) return;

    // The open path that continues the moved end, first in list order.
    int32_t other = -1;
    if (TCorner* c = At(appended ? path.GetEnd() : path.GetStart()))
      for (int32_t s : appended ? c->Starts : c->Ends)
        if (s >= 0 && s != taker && !FPaths[size_t(s)]->IsClosed() && (other < 0 || s < other)) other = s;
    if (other < 0) return;
    const int32_t keep = std::min(taker, other), gone = std::max(taker, other);
    Unregister(keep);
    Unregister(gone);
    FPaths[size_t(keep)]->JoinPath(*FPaths[size_t(gone)]);
    FPaths[size_t(gone)].reset();
    Register(keep);
  }

  void MoveInto(TBitmapBoundaryList& list) {
    for (auto& p : FPaths)
      if (p) list.AddPath(p.release());
    FPaths.clear();
  }

private:
  // The paths that end and that start at a corner (at most two of each on a traced outline).
  struct TCorner {
    int32_t Ends[4] = {-1, -1, -1, -1};
    int32_t Starts[4] = {-1, -1, -1, -1};
  };

  TCorner* At(TBoundaryPoint p) {
    if (p.y < FTop || p.y > FTop + 1 || p.x < 0 || p.x > FWidth) return nullptr;
    return &FRows[p.y & 1][size_t(p.x)];
  }
  static int32_t First(const int32_t (&slots)[4], int32_t best) {
    for (int32_t s : slots)
      if (s >= 0 && (best < 0 || s < best)) best = s;
    return best;
  }
  static void Put(int32_t (&slots)[4], int32_t index) {
    for (int32_t& s : slots)
      if (s < 0) {
        s = index;
        return;
      }
  }
  static void Take(int32_t (&slots)[4], int32_t index) {
    for (int32_t& s : slots)
      if (s == index) s = -1;
  }
  void Register(int32_t index) {
    const TBitmapBoundaryPath& p = *FPaths[size_t(index)];
    if (TCorner* c = At(p.GetStart())) Put(c->Starts, index);
    if (TCorner* c = At(p.GetEnd())) Put(c->Ends, index);
  }
  void Unregister(int32_t index) {
    const TBitmapBoundaryPath& p = *FPaths[size_t(index)];
    if (TCorner* c = At(p.GetStart())) Take(c->Starts, index);
    if (TCorner* c = At(p.GetEnd())) Take(c->Ends, index);
  }

  int32_t FWidth;
  int32_t FTop = 0;
  std::vector<TCorner> FRows[2];
  std::vector<std::unique_ptr<TBitmapBoundaryPath>> FPaths;  // creation order; null once joined
};

}  // namespace

void TSelectionMask::TraceOutline(TBitmapBoundaryList& list) const {
  if (!FCells) return;
  const int32_t w = FWidth, h = FHeight;
  const uint8_t* c = FCells.get();
  TOutlineTracer tracer(w);
  for (int32_t y = 0; y < h; ++y) {
    tracer.StartRow(y);
    const uint8_t* row = c + size_t(y) * size_t(w);
    const uint8_t* above = y > 0 ? row - w : nullptr;
    const uint8_t* below = y + 1 < h ? row + w : nullptr;
    for (int32_t x = 0; x < w; ++x) {
      if (!row[x]) continue;
      if (!above || !above[x]) tracer.AddEdge(x + 1, y, x, y);
      if (!below || !below[x]) tracer.AddEdge(x, y + 1, x + 1, y + 1);
      if (x == 0 || !row[x - 1]) tracer.AddEdge(x, y, x, y + 1);
      if (x == w - 1 || !row[x + 1]) tracer.AddEdge(x + 1, y + 1, x + 1, y);
    }
  }
  const int32_t first = list.Count();
  tracer.MoveInto(list);
  for (int32_t i = first; i < list.Count(); ++i) list.Paths(i)->UpdateOrientation();
}

// A cell is selected when its centre lies inside the outline: the paths' winding number about the
// centre, counted positive for the direction of outer boundaries, is above 0. An outline traced
// from a mask therefore gives exactly that mask back, also when moved; an island inside a hole
// stays; and where a rotated hole pokes out past its outer boundary nothing is selected. Paths
// that are not closed are closed by a side from their end to their start.
void TSelectionMask::FillFromOutline(const TBitmapBoundaryList& list) {
  Clear();
  if (!FCells) return;
  struct TSide {
    double X1, Y1, Slope;  // x at row centre yc is X1 + (yc - Y1) * Slope
    int32_t Top, Bottom;   // the cell rows whose centres the side crosses
    int32_t Winding;       // +1 downwards (the left side of a selected region), -1 upwards
  };
  std::vector<TSide> sides;
  auto addSide = [&](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (y1 == y2) return;
    const int32_t top = std::max(std::min(y1, y2), 0), bottom = std::min(std::max(y1, y2) - 1, FHeight - 1);
    if (top > bottom) return;
    sides.push_back({double(x1), double(y1), double(x2 - x1) / double(y2 - y1), top, bottom, y2 > y1 ? 1 : -1});
  };
  for (int32_t i = 0; i < list.Count(); ++i) {
    const TBitmapBoundaryPath& path = *list.Paths(i);
    for (int32_t k = 0; k < path.Count(); ++k) {
      const TBitmapBoundaryEdge& e = *path.Edges(k);
      addSide(e.x1, e.y1, e.x2, e.y2);
    }
    if (path.Count() > 0 && !path.IsClosed()) {
      const TBoundaryPoint s = path.GetStart(), e = path.GetEnd();
      addSide(e.x, e.y, s.x, s.y);
    }
  }
  std::sort(sides.begin(), sides.end(), [](const TSide& a, const TSide& b) { return a.Top < b.Top; });

  std::vector<const TSide*> active;
  std::vector<std::pair<double, int32_t>> crossings;
  size_t next = 0;
  for (int32_t y = 0; y < FHeight && (next < sides.size() || !active.empty()); ++y) {
    while (next < sides.size() && sides[next].Top == y) active.push_back(&sides[next++]);
    active.erase(std::remove_if(active.begin(), active.end(), [y](const TSide* s) { return s->Bottom < y; }),
                 active.end());
    if (active.empty()) {
      if (next < sides.size()) y = sides[next].Top - 1;
      continue;
    }
    crossings.clear();
    const double yc = y + 0.5;
    for (const TSide* s : active) crossings.emplace_back(s->X1 + (yc - s->Y1) * s->Slope, s->Winding);
    std::sort(crossings.begin(), crossings.end());
    uint8_t* row = FCells.get() + size_t(y) * size_t(FWidth);
    int32_t winding = 0;
    for (size_t k = 0; k < crossings.size(); ++k) {
      winding += crossings[k].second;
      if (winding <= 0 || k + 1 == crossings.size()) continue;
      // Cells whose centre x + 0.5 lies in [xa, xb).
      const double xa = crossings[k].first, xb = crossings[k + 1].first;
      const double first = std::max(std::ceil(xa - 0.5), 0.0);
      const double last = std::min(std::ceil(xb - 0.5) - 1, double(FWidth - 1));
      for (int32_t x = int32_t(first); double(x) <= last; ++x) row[x] = 1;
    }
  }
}
