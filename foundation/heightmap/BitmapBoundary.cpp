#include "foundation/heightmap/BitmapBoundary.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/geometry/PointGroup.h"

namespace {
TBoundaryPoint StartOf(const TBitmapBoundaryEdge& e) { return {e.x1, e.y1}; }
TBoundaryPoint EndOf(const TBitmapBoundaryEdge& e) { return {e.x2, e.y2}; }

void Include(TAreaRect& r, int32_t x, int32_t y) {
  if (!r.Set) {
    r = TAreaRect(x, y, x, y);
    return;
  }
  r.Left = std::min(r.Left, x);
  r.Top = std::min(r.Top, y);
  r.Right = std::max(r.Right, x);
  r.Bottom = std::max(r.Bottom, y);
}

// A rotated corner goes to the nearest corner point. Truncation would lose a cell wherever the
// sine and cosine of a multiple of 90 degrees, which are not exact in floating point, leave a
// coordinate a hair below its integer.
int32_t RoundRotated(double v) { return int32_t(std::lround(v)); }
}  // namespace

// --- TBitmapBoundaryPath ---------------------------------------------------------------------------

TBitmapBoundaryPath::TBitmapBoundaryPath(TBitmapBoundaryEdge* first)
    : FStart(StartOf(*first)), FEnd(EndOf(*first)) {
  Add(first);
}

TBitmapBoundaryPath::~TBitmapBoundaryPath() { DeleteEdges(); }

void TBitmapBoundaryPath::DeleteEdges() {
  for (int32_t i = 0; i < FCount; ++i) {
    delete Edges(i);
    FItems[i] = nullptr;
  }
  TSimpleList::Clear();
}

void TBitmapBoundaryPath::AppendEdge(TBitmapBoundaryEdge* edge) {
  FEnd = EndOf(*edge);
  if (FCount > 0) {
    TBitmapBoundaryEdge& last = *Edges(FCount - 1);
    if (last.x1 == edge->x2) {  // both vertical on one line
      last.y2 = edge->y2;
      delete edge;
      return;
    }
    if (last.y1 == edge->y2) {  // both horizontal on one line
      last.x2 = edge->x2;
      delete edge;
      return;
    }
  }
  Add(edge);
}

void TBitmapBoundaryPath::PrependEdge(TBitmapBoundaryEdge* edge) {
  FStart = StartOf(*edge);
  if (FCount > 0) {
    TBitmapBoundaryEdge& first = *Edges(0);
    if (first.x2 == edge->x1) {
      first.y1 = edge->y1;
      delete edge;
      return;
    }
    if (first.y2 == edge->y1) {
      first.x1 = edge->x1;
      delete edge;
      return;
    }
  }
  Insert(0, edge);
}

bool TBitmapBoundaryPath::AttachEdge(TBitmapBoundaryEdge* edge) {
  if (StartOf(*edge) == FEnd)
    AppendEdge(edge);
  else if (EndOf(*edge) == FStart)
    PrependEdge(edge);
  else
    return false;
  SetClosed();
  return true;
}

void TBitmapBoundaryPath::AppendPath(TBitmapBoundaryPath& other) {
  if (&other == this) return;
  const int32_t n = other.FCount;
  if (n > 0) {
    AppendEdge(other.Edges(0));
    for (int32_t i = 1; i < n; ++i) Add(other.FItems[i]);
    FEnd = other.FEnd;
  }
  other.TSimpleList::Clear();
  SetClosed();
}

void TBitmapBoundaryPath::PrependPath(TBitmapBoundaryPath& other) {
  if (&other == this) return;
  const int32_t n = other.FCount;
  if (n > 0) {
    PrependEdge(other.Edges(n - 1));
    // The other path's remaining edges go in front, in their order, in one move.
    std::vector<void*> items(other.FItems, other.FItems + (n - 1));
    items.insert(items.end(), FItems, FItems + FCount);
    TSimpleList::Clear();
    for (void* p : items) Add(p);
    FStart = other.FStart;
  }
  other.TSimpleList::Clear();
  SetClosed();
}

bool TBitmapBoundaryPath::JoinPath(TBitmapBoundaryPath& other) {
  if (FClosed || other.FClosed || &other == this) return false;
  if (other.FStart == FEnd) {
    AppendPath(other);
    return true;
  }
  if (other.FEnd == FStart) {
    PrependPath(other);
    return true;
  }
  return false;
}

void TBitmapBoundaryPath::UpdateOrientation() {
  const TBitmapBoundaryEdge* top = nullptr;
  for (int32_t i = 0; i < FCount; ++i) {
    const TBitmapBoundaryEdge* e = Edges(i);
    if (e->y1 == e->y2 && (!top || e->y1 < top->y1)) top = e;
  }
  FOuter = top && top->x2 < top->x1;
}

void TBitmapBoundaryPath::Translate(int32_t dx, int32_t dy) {
  for (int32_t i = 0; i < FCount; ++i) {
    TBitmapBoundaryEdge& e = *Edges(i);
    e.x1 += dx;
    e.y1 += dy;
    e.x2 += dx;
    e.y2 += dy;
  }
  FStart = {FStart.x + dx, FStart.y + dy};
  FEnd = {FEnd.x + dx, FEnd.y + dy};
}

void TBitmapBoundaryPath::Rotate(float angle, TBoundaryPoint centre) {
  const double radians = double(angle) * double(0.017453292f);
  const float c = float(std::cos(radians));
  const float s = float(std::sin(radians));
  auto turn = [&](int32_t& x, int32_t& y) {
    const double dx = double(x) - centre.x, dy = double(y) - centre.y;
    x = RoundRotated(double(float(dx * c - dy * s + centre.x)));
    y = RoundRotated(dx * s + dy * c + centre.y);
  };
  for (int32_t i = 0; i < FCount; ++i) {
    TBitmapBoundaryEdge& e = *Edges(i);
    turn(e.x1, e.y1);
    turn(e.x2, e.y2);
  }
  turn(FStart.x, FStart.y);
  turn(FEnd.x, FEnd.y);
}

TAreaRect TBitmapBoundaryPath::GetBounds() const {
  TAreaRect r(FStart.x, FStart.y, FStart.x, FStart.y);
  for (int32_t i = 0; i < FCount; ++i) {
    const TBitmapBoundaryEdge& e = *Edges(i);
    Include(r, e.x1, e.y1);
    Include(r, e.x2, e.y2);
  }
  return r;
}

void TBitmapBoundaryPath::ToPointGroup(TPointGroup& group) const {
  for (int32_t i = 0; i < FCount; ++i) group.Add(new TVector2d(float(Edges(i)->x2), float(Edges(i)->y2)));
}

// --- TBitmapBoundaryList ---------------------------------------------------------------------------

TBitmapBoundaryList::~TBitmapBoundaryList() { DeleteAll(); }

void TBitmapBoundaryList::AddPath(TBitmapBoundaryPath* path) { Add(path); }

void TBitmapBoundaryList::AddEdge(TBitmapBoundaryEdge* edge) {
  for (int32_t i = 0; i < FCount; ++i)
    if (Paths(i)->AttachEdge(edge)) {
      JoinPaths();
      return;
    }
  Add(new TBitmapBoundaryPath(edge));
}

void TBitmapBoundaryList::JoinPaths() {
  for (int32_t i = 0; i < FCount; ++i) {
    TBitmapBoundaryPath* path = Paths(i);
    if (path->IsClosed()) continue;
    for (int32_t j = i + 1; j < FCount;) {
      if (path->JoinPath(*Paths(j))) {
        delete Paths(j);
        RemoveAt(j);
      } else {
        ++j;
      }
    }
  }
}

void TBitmapBoundaryList::DeleteAll() {
  for (int32_t i = 0; i < FCount; ++i) {
    delete Paths(i);
    FItems[i] = nullptr;
  }
  Clear();
}

void TBitmapBoundaryList::UpdateOrientations() {
  for (int32_t i = 0; i < FCount; ++i) Paths(i)->UpdateOrientation();
}

void TBitmapBoundaryList::Translate(int32_t dx, int32_t dy) {
  for (int32_t i = 0; i < FCount; ++i) Paths(i)->Translate(dx, dy);
}

TBoundaryPoint TBitmapBoundaryList::Rotate(float angle) {
  const TAreaRect b = GetBounds();
  const TBoundaryPoint centre{(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2};
  for (int32_t i = 0; i < FCount; ++i) Paths(i)->Rotate(angle, centre);
  return centre;
}

TAreaRect TBitmapBoundaryList::GetBounds() const {
  TAreaRect r;
  for (int32_t i = 0; i < FCount; ++i) {
    const TAreaRect p = Paths(i)->GetBounds();
    Include(r, p.Left, p.Top);
    Include(r, p.Right, p.Bottom);
  }
  return r;
}
