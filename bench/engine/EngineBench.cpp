// The sphere tree's frustum query over 100,000 spheres spread over 20 x 20 km, a hundredth of
// them visible from above, beside testing every sphere; and a ray pick on a 100,000-triangle mesh through the octree beside
// testing every triangle. Both pairs run on the same data in the same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "engine/Camera.h"
#include "engine/Frustum.h"
#include "engine/Octree.h"
#include "engine/PolygonReference.h"
#include "engine/SphereTree.h"

namespace {

struct TSphereScene {
  TSphereScene() : Tree(1000, 1000.0f, 500.0f, 10.0f) {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> place(-10000, 10000), height(-50, 50), radius(1, 20);
    for (int i = 0; i < 100000; ++i) {
      TBoundingSphere s(TVector3d(place(random), height(random), place(random)), radius(random));
      Spheres.push_back(s);
      Tree.AddSphere(s.Centre, s.Radius, nullptr, nullptr, SphereLeafTree);
      Tree.ProcessPending();
    }
    Tree.ProcessPending();
    // A camera high over the middle looking down; it rises until about a hundredth of the
    // spheres are in view.
    for (float height = 100; height < 100000; height *= 1.05f) {
      SetFrustum(height);
      if (CountBrute() >= 1000) break;
    }
  }
  void SetFrustum(float height) {
    TCamera camera(nullptr);
    camera.SetViewSize(800, 600);
    camera.SetFarPlane(100000);
    camera.SetPosition(TVector3d(0, height, 0));
    camera.SetRotation(TVector3d(0.7f, 1.5f, 0));
    Frustum.SetFromCamera(camera);
  }
  int CountBrute() const {
    int n = 0;
    for (const TBoundingSphere& s : Spheres) n += Frustum.TestSphere(s) != SphereOutside;
    return n;
  }
  TSphereTree Tree;
  std::vector<TBoundingSphere> Spheres;
  TFrustum Frustum;
};

TSphereScene& SphereScene() {
  static TSphereScene scene;
  return scene;
}

void BM_FrustumQuerySphereTree(benchmark::State& state) {
  TSphereScene& scene = SphereScene();
  TSimpleList found;
  for (auto _ : state) {
    found.Clear();
    scene.Tree.CollectInFrustum(scene.Frustum, found);
    benchmark::DoNotOptimize(found.Count());
  }
  state.counters["visible"] = found.Count();
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(scene.Spheres.size()));
}
BENCHMARK(BM_FrustumQuerySphereTree)->Unit(benchmark::kMicrosecond);

void BM_FrustumQueryEverySphere(benchmark::State& state) {
  TSphereScene& scene = SphereScene();
  TSimpleList found;
  for (auto _ : state) {
    found.Clear();
    for (TBoundingSphere& s : scene.Spheres)
      if (scene.Frustum.TestSphere(s) != SphereOutside) found.Add(&s);
    benchmark::DoNotOptimize(found.Count());
  }
  state.counters["visible"] = found.Count();
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(scene.Spheres.size()));
}
BENCHMARK(BM_FrustumQueryEverySphere)->Unit(benchmark::kMicrosecond);

using TTree = TOctree<TPolygonReference>;
using TNode = TOctreeNode<TPolygonReference>;

struct TMeshScene {
  TMeshScene() {
    std::mt19937 random(5);
    std::uniform_real_distribution<float> place(-1000, 1000), size(-15, 15);
    TBoundingBox bounds;
    bounds.SetEmpty();
    for (int i = 0; i < 100000; ++i) {
      TVector3d a(place(random), place(random) * 0.2f, place(random));
      TVector3d p[3] = {a, a + TVector3d(size(random), size(random), size(random)),
                        a + TVector3d(size(random), size(random), size(random))};
      Polygons.Add(new TPolygonReference(3, p));
      for (const TVector3d& v : p) bounds.Extend(v);
    }
    Tree = std::make_unique<TTree>(bounds, 5, 20);
    for (int32_t i = 0; i < Polygons.Count(); ++i) Tree->Insert(Polygons.Get(i));
    for (int r = 0; r < 256; ++r) {
      TVector3d origin(place(random) * 1.3f, 300 + place(random) * 0.3f, place(random) * 1.3f);
      TVector3d target(place(random), place(random) * 0.2f, place(random));
      Rays.emplace_back(origin, target - origin);
    }
  }
  TPolygonList Polygons;
  std::unique_ptr<TTree> Tree;
  std::vector<TRay> Rays;
};

TMeshScene& MeshScene() {
  static TMeshScene scene;
  return scene;
}

bool PickOctree(const TTree& tree, const TRay& ray, float& best) {
  TSimpleList leaves;
  tree.TraceRay(leaves, ray);
  bool found = false;
  for (int32_t i = 0; i < leaves.Count(); ++i) {
    auto* leaf = static_cast<TNode*>(leaves[i]);
    for (int32_t p = 0; p < TTree::GetPolygonCount(leaf); ++p) {
      float t;
      if (TTree::GetPolygon(leaf, p)->IntersectRay(ray, t) && (!found || t < best)) {
        best = t;
        found = true;
      }
    }
    if (found) {
      TVector3d hit = ray.Origin + ray.Direction * best;
      const TBoundingBox& b = leaf->Box;
      if (hit.x >= b.Min.x && hit.x <= b.Max.x && hit.y >= b.Min.y && hit.y <= b.Max.y && hit.z >= b.Min.z &&
          hit.z <= b.Max.z)
        return true;
    }
  }
  return found;
}

void BM_RayPickOctree(benchmark::State& state) {
  TMeshScene& scene = MeshScene();
  size_t r = 0;
  for (auto _ : state) {
    float best = 0;
    benchmark::DoNotOptimize(PickOctree(*scene.Tree, scene.Rays[r++ % scene.Rays.size()], best));
    benchmark::DoNotOptimize(best);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RayPickOctree)->Unit(benchmark::kMicrosecond);

void BM_RayPickEveryTriangle(benchmark::State& state) {
  TMeshScene& scene = MeshScene();
  size_t r = 0;
  for (auto _ : state) {
    const TRay& ray = scene.Rays[r++ % scene.Rays.size()];
    float best = 0;
    bool found = false;
    for (int32_t i = 0; i < scene.Polygons.Count(); ++i) {
      float t;
      if (scene.Polygons.Get(i)->IntersectRay(ray, t) && (!found || t < best)) {
        best = t;
        found = true;
      }
    }
    benchmark::DoNotOptimize(best);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RayPickEveryTriangle)->Unit(benchmark::kMicrosecond);

}  // namespace
