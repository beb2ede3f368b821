// Procedural trees and billboards: growing the default tree and a large one (minimum branch size
// 0.005) in branch vertices per second, beside a plain loop in the same run that carries as many
// points and directions through a matrix into three vertex arrays (the large tree should stay
// within 4x of it); and 1,000 billboards in one frame on the OpenGL renderer, beside the same
// quads drawn unturned.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/Billboard.h"
#include "engine/OffscreenGLWindow.h"
#include "engine/RendererGL.h"
#include "engine/TreeMesh.h"
#include "engine/World.h"

namespace {

std::unique_ptr<TTreeMesh> GrownTree(float minimumSize) {
  SharedParkMiller().SetState(1.0);
  auto tree = std::make_unique<TTreeMesh>(nullptr);
  tree->MinBranchSize = minimumSize;
  tree->Rebuild();
  return tree;
}

// Growing again after Scale(1): the branch values are kept, every array is built anew.
void BM_TreeGrow(benchmark::State& state) {
  const float minimumSize = state.range(0) == 0 ? 0.07f : 0.005f;
  auto tree = GrownTree(minimumSize);
  const int32_t vertices = tree->GetBranches()->Vertices.Count();
  for (auto _ : state) {
    tree->Scale(1);
    tree->Rebuild();
    benchmark::DoNotOptimize(tree->GetBranches()->Vertices.Data());
  }
  state.SetItemsProcessed(state.iterations() * vertices);
  state.counters["sections"] = tree->GetSectionCount();
  state.counters["vertices"] = vertices;
  state.counters["leaves"] = tree->GetLeaves()->Count;
}
BENCHMARK(BM_TreeGrow)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The first growth of a tree, its branch values made as it grows.
void BM_TreeGrowFirst(benchmark::State& state) {
  const float minimumSize = state.range(0) == 0 ? 0.07f : 0.005f;
  int32_t vertices = 0;
  for (auto _ : state) {
    auto tree = GrownTree(minimumSize);
    vertices = tree->GetBranches()->Vertices.Count();
    benchmark::DoNotOptimize(tree->GetBranches()->Vertices.Data());
  }
  state.SetItemsProcessed(state.iterations() * vertices);
}
BENCHMARK(BM_TreeGrowFirst)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The reference: as many points and directions as the tree's branch vertices, carried through a
// matrix into three new vertex arrays (positions, normals, texture coordinates).
void BM_TreeReferenceLoop(benchmark::State& state) {
  const int32_t count = static_cast<int32_t>(state.range(0));
  TMatrix m;
  m.SetIdentity();
  m.Rotate(TVector3d(0.3f, 0, 0.95f), 0.7f);
  m.Translate(1, 2, 3);
  // A ring of 7 points, as a branch section of 6 segments has.
  TVector2d ring[7];
  for (int k = 0; k < 7; ++k) ring[k] = TVector2d(std::cos(float(k) * 1.0471976f), std::sin(float(k) * 1.0471976f));
  for (auto _ : state) {
    TVertexArray vertices, normals, texCoords;
    for (int32_t i = 0; i < count; ++i) {
      const TVector2d& c = ring[i % 7];
      TVector3d point, direction;
      m.TransformPoint(TVector3d(0.12f * c.x, 1.0f, 0.12f * c.y), point);
      m.RotateVector(TVector3d(c.x, 0, c.y), direction);
      vertices.Add(point);
      normals.Add(direction);
      texCoords.Add(TVector3d(float(i % 7) / 6.0f, float(i), 0));
    }
    benchmark::DoNotOptimize(vertices.Data());
    benchmark::DoNotOptimize(normals.Data());
    benchmark::DoNotOptimize(texCoords.Data());
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_TreeReferenceLoop)->Arg(3577)->Arg(917497)->Unit(benchmark::kMicrosecond);

// 1,000 billboards in a 32 x 32 grid seen from above and behind, each a 2 x 2 quad.
struct TBillboardScene {
  TBillboardScene() : Board(&World) {
    TSubMesh* quad = Board.GetSubMeshes().CreateSubMesh(SubMeshTypePlain);
    const float corners[4][2] = {{-1, 0}, {1, 0}, {1, 2}, {-1, 2}};
    for (const auto& c : corners) {
      quad->Vertices.Add(TVector3d(c[0], c[1], 0));
      quad->TexCoords.Add(TVector3d((c[0] + 1) / 2, c[1] / 2, 0));
    }
    Renderer = std::make_unique<TRendererGL>(&Window);
  }
  void Begin() {
    Renderer->BeginFrame();
    Renderer->Clear(0, 0, 0);
    Renderer->DisableState(rsCullFace);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-1, 1, -0.75, 0.75, 1, 500);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(20, 1, 0, 0);
    glRotatef(35, 0, 1, 0);
    glTranslatef(-32, -20, -90);
  }
  template <class Draw>
  void Frame(Draw draw) {
    Begin();
    for (int i = 0; i < 1000; ++i) {
      glPushMatrix();
      glTranslatef(float(i % 32) * 2.5f, 0, -float(i / 32) * 2.5f);
      draw();
      glPopMatrix();
    }
    Renderer->Flush();
    glFinish();
  }

  TOffscreenGLWindow Window{640, 480};
  TWorld World;
  TBillboard Board;
  std::unique_ptr<TRendererGL> Renderer;
};

void BM_BillboardFrame(benchmark::State& state) {
  TBillboardScene scene;
  for (auto _ : state) scene.Frame([&] { scene.Board.Draw(*scene.Renderer); });
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_BillboardFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same quads, unturned: the same colour, alpha test and polygon per billboard, without
// reading the matrix back or turning it.
void BM_BillboardUnturnedFrame(benchmark::State& state) {
  TBillboardScene scene;
  const TSubMesh* quad = scene.Board.GetSubMeshes().GetSubMesh(0);
  glAlphaFunc(GL_GREATER, 0.1f);
  for (auto _ : state) {
    scene.Frame([&] {
      glColor4f(1, 1, 1, 1);
      glEnable(GL_ALPHA_TEST);
      glBegin(GL_POLYGON);
      for (int32_t k = 0; k < quad->Vertices.Count(); ++k) {
        glTexCoord2f(quad->TexCoords[k].x, quad->TexCoords[k].y);
        glVertex3fv(&quad->Vertices[k].x);
      }
      glEnd();
      glDisable(GL_ALPHA_TEST);
    });
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_BillboardUnturnedFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
