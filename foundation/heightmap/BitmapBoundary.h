#pragma once
// The outline of a selection: closed paths along the borders between selected and unselected
// cells. Coordinates are cell corners: corner (x, y) is the top-left corner of cell (x, y), and y
// grows downwards. Every traced edge has its selected cell on its left-hand side (seen with y
// downwards), so outer boundaries run counter-clockwise on screen and holes clockwise.
//
// The 2D view draws the paths as marching ants, the select tool's drag cursor draws them moved and
// rotated, the 3D view lifts them onto the terrain, and the drag rebuilds a mask from them.
#include <cstdint>

#include "foundation/AreaRect.h"
#include "foundation/SimpleList.h"

class TPointGroup;

// A directed segment from (x1, y1) to (x2, y2).
struct TBitmapBoundaryEdge {
  int32_t x1 = 0;
  int32_t y1 = 0;
  int32_t x2 = 0;
  int32_t y2 = 0;
  bool operator==(const TBitmapBoundaryEdge&) const = default;
};

struct TBoundaryPoint {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const TBoundaryPoint&) const = default;
};

// The edges of one path in order, each starting where the previous one ends; it owns them.
class TBitmapBoundaryPath : public TSimpleList {
public:
  // A path of the one edge (ownership passes); not closed.
  explicit TBitmapBoundaryPath(TBitmapBoundaryEdge* first);
  ~TBitmapBoundaryPath() override;

  TBitmapBoundaryEdge* Edges(int32_t index) const { return static_cast<TBitmapBoundaryEdge*>(FItems[index]); }

  // Add the edge at the end or the start, merged into the neighbouring edge when both run along
  // the same line (the merged edge is deleted). Ownership passes.
  void AppendEdge(TBitmapBoundaryEdge* edge);
  void PrependEdge(TBitmapBoundaryEdge* edge);
  // Appends the edge when it starts at the path's end, else prepends it when it ends at the
  // path's start; false (edge not taken) otherwise. Closed paths are not treated differently.
  bool AttachEdge(TBitmapBoundaryEdge* edge);
  // Move every edge of the other path to the end or the start of this one. The other path is left
  // empty; the caller deletes it.
  void AppendPath(TBitmapBoundaryPath& other);
  void PrependPath(TBitmapBoundaryPath& other);
  // False when either path is closed; appends the other when it starts at this path's end, else
  // prepends it when it ends at this path's start; false otherwise.
  bool JoinPath(TBitmapBoundaryPath& other);

  bool IsClosed() const { return FClosed; }
  bool IsOuter() const { return FOuter; }
  TBoundaryPoint GetStart() const { return FStart; }
  TBoundaryPoint GetEnd() const { return FEnd; }
  // Outer when the topmost horizontal edge (the first in path order among equals) runs towards
  // smaller x: the top side of a selected region. A path without a horizontal edge is not outer.
  void UpdateOrientation();

  void Translate(int32_t dx, int32_t dy);
  // Rotates every point by the angle in degrees about the centre; with y downwards a positive
  // angle turns clockwise on screen.
  void Rotate(float angle, TBoundaryPoint centre);
  // The smallest rectangle holding every edge's points (and the start); always set. For an outline
  // that was not rotated, right and bottom are the exclusive bounds of the enclosed cells.
  TAreaRect GetBounds() const;
  // Appends the end point of every edge, in path order.
  void ToPointGroup(TPointGroup& group) const;

private:
  void SetClosed() { FClosed = FStart == FEnd; }
  void DeleteEdges();

  TBoundaryPoint FStart;
  TBoundaryPoint FEnd;
  bool FClosed = false;
  bool FOuter = false;
};

// The paths of an outline; it owns them.
class TBitmapBoundaryList : public TSimpleList {
public:
  TBitmapBoundaryList() = default;
  ~TBitmapBoundaryList() override;

  TBitmapBoundaryPath* Paths(int32_t index) const { return static_cast<TBitmapBoundaryPath*>(FItems[index]); }

  // Ownership passes.
  void AddPath(TBitmapBoundaryPath* path);
  // Offers the edge to the paths in list order; the first that takes it ends the search and the
  // open paths are joined. When none takes it, it starts a new path. Ownership passes.
  void AddEdge(TBitmapBoundaryEdge* edge);
  // Joins every open path with the later open paths that continue it.
  void JoinPaths();
  void DeleteAll();
  void UpdateOrientations();

  void Translate(int32_t dx, int32_t dy);
  // Rotates every path about the centre of the list's bounds and returns that centre.
  TBoundaryPoint Rotate(float angle);
  // The union of the paths' bounds; not set for an empty list.
  TAreaRect GetBounds() const;
};
