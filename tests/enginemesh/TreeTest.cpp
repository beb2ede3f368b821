// Procedural trees and billboards without a window: the shared generator, growth counts of the
// default tree, determinism, records (round trips, every cut-short prefix, a table of lying
// fields) and picking through the boxes along the branches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "engine/Billboard.h"
#include "engine/TreeMesh.h"
#include "engine/World.h"
#include "support/ReadFailure.h"
#include "support/Records.h"
#include "support/TestSupport.h"

namespace {

// A tree grown from the generator's starting state, so that every test sees the same values.
std::unique_ptr<TTreeMesh> GrownTree(float minimumSize = 0.07f, float variation = 0.0f) {
  SharedParkMiller().SetState(1.0);
  auto tree = std::make_unique<TTreeMesh>(nullptr);
  tree->MinBranchSize = minimumSize;
  tree->Variation = variation;
  tree->Rebuild();
  return tree;
}

template <class T>
std::vector<uint8_t> ArrayBytes(const TTemplateArray<T>& a) {
  const auto* p = reinterpret_cast<const uint8_t*>(a.Data());
  return std::vector<uint8_t>(p, p + sizeof(T) * static_cast<size_t>(a.Count()));
}

// Every generated array of the tree, one after the other.
std::vector<uint8_t> GeometryBytes(const TTreeMesh& tree) {
  std::vector<uint8_t> all;
  const TBranches& b = *tree.GetBranches();
  const TLeaves& l = *tree.GetLeaves();
  for (const auto& part : {ArrayBytes(b.Vertices), ArrayBytes(b.Normals), ArrayBytes(b.TexCoords),
                           ArrayBytes(b.Indices), ArrayBytes(l.Corners), ArrayBytes(l.Normals),
                           ArrayBytes(l.Colours), ArrayBytes(l.TexCoords)})
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The length of the plain mesh record at the start of a derived mesh's record.
size_t MeshPartSize(const TMesh& mesh) {
  TSimpleByteArray buffer;
  TOMemStream out(buffer);
  mesh.TMesh::Write(out);
  return static_cast<size_t>(buffer.Size);
}

uint64_t Fnv1a(const std::vector<uint8_t>& bytes) {
  uint64_t h = 1469598103934665603ull;
  for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

// Little-endian record pieces for the hand-made records.
struct TBytes {
  TSimpleByteArray Buffer;
  TOMemStream Out{Buffer};
  TBytes& I(int32_t v) { Out << v; return *this; }
  TBytes& F(float v) { Out << v; return *this; }
  TBytes& B(uint8_t v) { Out << v; return *this; }
  // A vertex-array record of n points (k, k, k).
  TBytes& Points(int32_t n) {
    I(0).I(n);
    for (int32_t k = 0; k < n; ++k) F(float(k)).F(float(k)).F(float(k));
    return *this;
  }
  std::vector<uint8_t> Get() const { return Bytes(Buffer); }
};

template <class T>
bool ReadsCleanly(T& target, const std::vector<uint8_t>& bytes) {
  TIMemStream in(bytes.data(), int64_t(bytes.size()));
  target.Read(in);
  return !in.ShortRead() && in.Remaining() == 0;
}

bool Fails(const std::function<void(TIStreamBase&)>& read, const std::vector<uint8_t>& bytes) {
  TIMemStream in(bytes.data(), int64_t(bytes.size()));
  try {
    read(in);
    return in.ShortRead();
  } catch (const EStreamError&) {
    return true;
  }
}

}  // namespace

TEST(ParkMiller, GivesTheMinimalStandardSequence) {
  TParkMiller generator;
  const double first[] = {16807, 282475249, 1622650073, 984943658, 1144108930};
  for (double expected : first) EXPECT_EQ(generator.Next(), expected / 2147483647.0);
  generator.SetState(1.0);
  for (int i = 1; i < 10000; ++i) generator.Next();
  generator.Next();
  // The published check value of the generator: the 10,000th state from 1.
  EXPECT_EQ(generator.GetState(), 1043618065.0);
}

TEST(TreeGrowth, DefaultTreeHasItsCounts) {
  auto tree = GrownTree();
  const TBranches& b = *tree->GetBranches();
  EXPECT_EQ(tree->GetSectionCount(), 255);  // levels 0 to 7
  EXPECT_EQ(b.Vertices.Count(), 3577);      // 255 sections of two rings of 7, and the foot ring
  EXPECT_EQ(b.Normals.Count(), 3577);
  EXPECT_EQ(b.TexCoords.Count(), 3577);
  EXPECT_EQ(b.StripLength(), 14);
  EXPECT_EQ(b.Indices.Count(), 510 * 14);
  EXPECT_EQ(b.StripCount(), 510);
  EXPECT_EQ(tree->GetLeaves()->Count, 256);
  EXPECT_EQ(tree->GetLeaves()->Corners.Count(), 1024);
  EXPECT_EQ(tree->GetLeaves()->Normals.Count(), 256);
  EXPECT_EQ(tree->GetNoise().CountNodes(), 511);
  TBoundingBox box;
  tree->GetBoundingBox(box);
  EXPECT_EQ(box.Min.y, -0.5f);  // the foot
  EXPECT_GT(box.Max.y, 1.0f);
  // Both children of the trunk weigh sqrt 0.5 and bend by 45 degrees either side.
  const TBranchNoise& root = tree->GetNoise();
  EXPECT_NEAR(root.GetLeft()->Weight, 0.12f * std::sqrt(0.5f), 1e-6);
  TVector3d l = root.GetLeft()->Tip - root.Tip, r = root.GetRight()->Tip - root.Tip;
  EXPECT_NEAR(l.Length(), std::sqrt(0.5f), 1e-5);
  EXPECT_NEAR(std::acos(l.Dot(r) / (l.Length() * r.Length())), 3.14159265f / 2, 1e-4);
  // Every leaf corner's colour channel lies in 0.5 .. 1.
  for (int32_t i = 0; i < tree->GetLeaves()->Colours.Count(); ++i) {
    const TVector3d& c = tree->GetLeaves()->Colours[i];
    EXPECT_TRUE(c.x >= 0.5f && c.x <= 1 && c.y >= 0.5f && c.y <= 1 && c.z >= 0.5f && c.z <= 1)
        << i << ": " << c.x << " " << c.y << " " << c.z;
  }
}

TEST(TreeGrowth, SameStateGivesTheSameTreeAndScaleOneRegrowsIt) {
  auto a = GrownTree(0.07f, 0.8f);
  auto b = GrownTree(0.07f, 0.8f);
  const std::vector<uint8_t> bytes = GeometryBytes(*a);
  EXPECT_EQ(GeometryBytes(*b), bytes);
  // Run after run and machine after machine: the generator is exact.
  EXPECT_EQ(Fnv1a(bytes), 0x85e5a60b75a23da3ull) << std::hex << Fnv1a(bytes);
  a->Scale(1);
  EXPECT_TRUE(a->RebuildNeeded);
  a->Rebuild();
  EXPECT_EQ(GeometryBytes(*a), bytes);
  // Twice the size: the same shape at twice the scale.
  a->Scale(2);
  a->Rebuild();
  EXPECT_EQ(a->GetBranches()->Vertices[100], b->GetBranches()->Vertices[100] * 2.0f);
}

TEST(TreeGrowth, NoStoredParameterGrowsWithoutEnd) {
  // No minimum size and no bend-away share: every child is grown until the budget stops it.
  SharedParkMiller().SetState(1.0);
  TTreeMesh tree(nullptr);
  tree.MinBranchSize = 0;
  tree.DepthLimit = 1000000;
  tree.Rebuild();
  EXPECT_LE(tree.GetSectionCount(), TreeMaxSections);
  // A depth limit far past the nesting the reader takes still gives a record that reads back.
  TTreeMesh chain(nullptr);
  chain.SplitRatio = 0;  // the left child keeps the whole size, the right one vanishes
  chain.DepthLimit = 1000000;
  chain.Rebuild();
  TTreeMesh copy(nullptr);
  EXPECT_TRUE(ReadsCleanly(copy, Record(chain)));
}

TEST(TreeRecord, GrownTreeRoundTripsByteForByte) {
  TWorld world;
  auto tree = GrownTree(0.3f, 0.5f);
  tree->SetName("oak");
  tree->LeafMaterialName = "leaf";
  tree->LeafBackMaterialName = "leafBack";
  tree->BranchMaterialName = "bark";
  ASSERT_GE(tree->GetNoise().CountNodes(), 15);
  const std::vector<uint8_t> bytes = Record(*tree);
  TTreeMesh copy(&world);
  ASSERT_TRUE(ReadsCleanly(copy, bytes));
  EXPECT_EQ(Record(copy), bytes);
  EXPECT_FALSE(copy.RebuildNeeded);
  EXPECT_EQ(GeometryBytes(copy), GeometryBytes(*tree));
  EXPECT_EQ(copy.BranchMaterialName, "bark");
  EXPECT_EQ(copy.MinBranchSize, 0.3f);
  // A tree never grown stores its rebuild flag and empty parts.
  TTreeMesh fresh(nullptr);
  TTreeMesh freshCopy(nullptr);
  ASSERT_TRUE(ReadsCleanly(freshCopy, Record(fresh)));
  EXPECT_TRUE(freshCopy.RebuildNeeded);
  EXPECT_EQ(Record(freshCopy), Record(fresh));
}

int Deepest(const TBranchNoise& node) {
  int left = node.GetLeft() ? 1 + Deepest(*node.GetLeft()) : 0;
  int right = node.GetRight() ? 1 + Deepest(*node.GetRight()) : 0;
  return std::max(left, right);
}

// The record as an independent reader (Python struct) walks it: to its last byte, arrays that
// agree with each other, and the values our own objects hold.
TEST(TreeRecord, LayoutReadByAnIndependentReader) {
  auto tree = GrownTree(0.3f, 0.5f);
  tree->SetName("oak");
  tree->LeafMaterialName = "leaf";
  tree->BranchMaterialName = "bark";
  const std::vector<uint8_t> bytes = Record(*tree);
  TTempDir dir;
  const std::string path = dir.File("tree.bin");
  WriteFileBytes(path, bytes);
  const std::string listing = dir.File("tree.txt");
  ASSERT_EQ(RunCommand("python3 " + TestSourceDir() + "/enginemesh/tree_record_check.py " + path + " > " + listing), 0);
  const std::vector<unsigned char> text = ReadFileBytes(listing);
  const TBranches& b = *tree->GetBranches();
  const TLeaves& l = *tree->GetLeaves();
  auto g = [](double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return std::string(buffer);
  };
  auto g3 = [&](const TVector3d& v) { return g(v.x) + "," + g(v.y) + "," + g(v.z); };
  const std::string expected =
      "tree oak depth 31 radius " + g(0.12f) + " materials leaf/-/bark floats 1,1,0.5,1,0.5,30," + g(0.3f) +
      " rebuild 0\n"
      "leaves " + std::to_string(l.Count) + " size 1 kind 7 first-colour " + g3(l.Colours[0]) + "\n"
      "branches vertices " + std::to_string(b.Vertices.Count()) + " segments 6 strips " +
      std::to_string(b.StripCount()) + " last-index " + std::to_string(b.Indices[b.Indices.Count() - 1]) +
      " first " + g3(b.Vertices[0]) + "\n"
      "noise nodes " + std::to_string(tree->GetNoise().CountNodes()) + " deepest " +
      std::to_string(Deepest(tree->GetNoise())) + " root-tip " + g3(tree->GetNoise().Tip) + "\n";
  EXPECT_EQ(std::string(text.begin(), text.end()), expected);
  // A byte more or a byte less is refused.
  std::vector<uint8_t> longer = bytes;
  longer.push_back(0);
  WriteFileBytes(path, longer);
  EXPECT_NE(RunCommand("python3 " + TestSourceDir() + "/enginemesh/tree_record_check.py " + path + " > " + listing + " 2>&1"), 0);
}

TEST(TreeRecord, EveryCutShortPrefixFails) {
  auto tree = GrownTree(0.4f);
  const std::vector<uint8_t> bytes = Record(*tree);
  for (size_t n = 0; n < bytes.size(); ++n) {
    TIMemStream cut(bytes.data(), int64_t(n));
    TTreeMesh target(nullptr);
    ASSERT_TRUE(ReadFails(target, cut)) << "prefix of " << n << " of " << bytes.size() << " bytes read as whole";
  }
}

TEST(TreeRecord, LyingFieldsFailCleanly) {
  auto branches = [](int32_t vertices, std::vector<int32_t> indices, int32_t segments, int32_t normals = -1) {
    TBytes b;
    b.I(0).Points(vertices).Points(normals < 0 ? vertices : normals).Points(vertices);
    b.I(0).I(int32_t(indices.size()));
    for (int32_t i : indices) b.I(i);
    b.I(segments);
    return b.Get();
  };
  auto leaves = [](int32_t count, int32_t corners, int32_t version = 0) {
    TBytes b;
    b.I(version).F(1).I(7).I(count).Points(corners).Points(count > 0 ? count : 0).Points(corners).Points(corners);
    return b.Get();
  };
  // Branch values nested `depth` deep down the left side.
  auto nested = [](int32_t depth, uint8_t flag = 1) {
    TBytes b;
    for (int32_t i = 0; i < depth; ++i) b.I(0).F(0.5f).F(0).F(1).F(0).B(i + 1 < depth ? flag : 0);
    for (int32_t i = 0; i < depth; ++i) b.B(0);
    return b.Get();
  };
  auto readBranches = [](TIStreamBase& s) { TBranches b; b.Read(s); };
  auto readLeaves = [](TIStreamBase& s) { TLeaves l; l.Read(s); };
  auto readNoise = [](TIStreamBase& s) { TBranchNoise n; n.Read(s); };

  // The honest versions read.
  EXPECT_FALSE(Fails(readBranches, branches(4, {0, 1, 2, 3}, 1)));
  EXPECT_FALSE(Fails(readLeaves, leaves(2, 8)));
  EXPECT_FALSE(Fails(readNoise, nested(TreeMaxNesting + 1)));

  struct Case {
    const char* what;
    std::function<void(TIStreamBase&)> read;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"segments 0", readBranches, branches(0, {}, 0)},
      {"segments -1", readBranches, branches(0, {}, -1)},
      {"segments past the limit", readBranches, branches(0, {}, TreeMaxSegments + 1)},
      {"index past the vertices", readBranches, branches(4, {0, 1, 2, 4}, 1)},
      {"negative index", readBranches, branches(4, {0, -1, 2, 3}, 1)},
      {"part of a strip", readBranches, branches(4, {0, 1, 2}, 1)},
      {"fewer normals than vertices", readBranches, branches(4, {0, 1, 2, 3}, 1, 3)},
      {"index array version 1", readBranches, [] {
         TBytes b;
         b.I(0).Points(0).Points(0).Points(0).I(1).I(0).I(1);
         return b.Get();
       }()},
      {"branches version 1", readBranches, [] {
         TBytes b;
         b.I(1).Points(0).Points(0).Points(0).I(0).I(0).I(1);
         return b.Get();
       }()},
      {"more leaves than corners", readLeaves, leaves(3, 8)},
      {"fewer leaves than corners", readLeaves, leaves(1, 8)},
      {"negative leaf count", readLeaves, leaves(-1, 0)},
      {"leaves version 1", readLeaves, leaves(0, 0, 1)},
      {"values nested 10,000 deep", readNoise, nested(10000)},
      {"values nested one past the limit", readNoise, nested(TreeMaxNesting + 2)},
      {"child byte 2", readNoise, nested(3, 2)},
      {"values version 1", readNoise, [] {
         TBytes b;
         b.I(1).F(0).F(0).F(1).F(0).B(0).B(0);
         return b.Get();
       }()},
  };
  for (const Case& c : cases) EXPECT_TRUE(Fails(c.read, c.bytes)) << c.what;

  // The tree's own version and rebuild byte.
  auto tree = GrownTree(0.4f);
  std::vector<uint8_t> bytes = Record(*tree);
  const size_t meshBytes = MeshPartSize(*tree);
  std::vector<uint8_t> version = bytes;
  version[meshBytes] = 1;
  TTreeMesh target(nullptr);
  EXPECT_TRUE(Fails([&](TIStreamBase& s) { target.Read(s); }, version));
  // Past the version, depth, radius, three empty strings (a count and the closing zero unit each)
  // and seven floats: the rebuild byte.
  std::vector<uint8_t> flag = bytes;
  const size_t at = meshBytes + 4 + 4 + 4 + 3 * 6 + 7 * 4;
  ASSERT_EQ(flag[at], 0);
  flag[at] = 2;
  TTreeMesh other(nullptr);
  EXPECT_TRUE(Fails([&](TIStreamBase& s) { other.Read(s); }, flag));
}

TEST(TreePicking, TrunkAndBranchBoxesHitAndTheSpaceBesideMisses) {
  auto tree = GrownTree();
  float d = 0;
  // The trunk's box is 0.12 either side of the y axis.
  ASSERT_TRUE(tree->PickRay(TRay(TVector3d(-5, 0.3f, 0), TVector3d(1, 0, 0)), d));
  EXPECT_NEAR(d, 5 - 0.12f, 1e-4);
  ASSERT_TRUE(tree->PickRay(TRay(TVector3d(0, 0.5f, 5), TVector3d(0, 0, -1)), d));
  EXPECT_NEAR(d, 5 - 0.12f, 1e-4);
  // A first-level branch: from its mid-point, straight out along its box's side axis.
  const TBranchNoise& root = tree->GetNoise();
  const TBranchNoise& left = *root.GetLeft();
  TVector3d axis = (left.Tip - root.Tip).Normalised();
  TVector3d side = axis.Cross(TVector3d(0, 0, 1)).Cross(axis).Normalised();
  if (std::fabs(side.Length() - 1) > 1e-3f) side = axis.Cross(TVector3d(1, 0, 0)).Normalised();
  TVector3d middle = (root.Tip + left.Tip) * 0.5f;
  ASSERT_TRUE(tree->PickRay(TRay(middle + side * 3, -side), d));
  EXPECT_LE(d, 3.0f);
  EXPECT_GE(d, 3.0f - 0.12f * std::sqrt(0.5f) * std::sqrt(2.0f) - 1e-4f);
  // Beside the crown and above it nothing is hit.
  EXPECT_FALSE(tree->PickRay(TRay(TVector3d(-5, 0.3f, 3), TVector3d(1, 0, 0)), d));
  EXPECT_FALSE(tree->PickRay(TRay(TVector3d(-5, 9, 0), TVector3d(1, 0, 0)), d));
}

TEST(TreePicking, VerticalAndEmptySegmentsGiveFiniteBoxes) {
  struct Case {
    TVector3d tip;
    float low, high;
  } cases[] = {{{0, 2, 0}, 0, 2}, {{0, -2, 0}, -2, 0}, {{0, 0, 0}, 0, 0}};
  for (const Case& c : cases) {
    TTreeMesh tree(nullptr);
    tree.RebuildNeeded = false;  // as loaded: the stored values are picked as they are
    tree.GetNoise().Tip = c.tip;
    TPolygonList list;
    TMatrix identity;
    tree.CollectPolygons(list, identity);
    ASSERT_EQ(list.Count(), 12);
    float low = 1e9f, high = -1e9f;
    for (int32_t i = 0; i < list.Count(); ++i)
      for (int32_t k = 0; k < 3; ++k) {
        const TVector3d& p = list.Get(i)->GetPoint(k);
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        low = std::min(low, p.y);
        high = std::max(high, p.y);
        EXPECT_NEAR(std::fabs(p.x), 0.12f, 1e-5);
      }
    EXPECT_NEAR(low, c.low, 1e-5);
    EXPECT_NEAR(high, c.high, 1e-5);
  }
}

TEST(BillboardRecord, HeightComesFirstAndTheNameStays) {
  TWorld world;
  TBillboard board(&world);
  board.SetName("sign");
  board.AddBox(TVector3d(-1, 0, 0), TVector3d(1, 2, 0));
  board.Height = 10;
  board.Width = 4;
  board.MaterialName = "poster";  // not in the world: kept all the same
  const std::vector<uint8_t> bytes = Record(board);
  const size_t meshBytes = MeshPartSize(board);
  int32_t stored[3];
  std::memcpy(stored, bytes.data() + meshBytes, sizeof stored);
  EXPECT_EQ(stored[0], 0);
  EXPECT_EQ(stored[1], 10);
  EXPECT_EQ(stored[2], 4);
  TBillboard copy(&world);
  ASSERT_TRUE(ReadsCleanly(copy, bytes));
  EXPECT_EQ(copy.Width, 4);
  EXPECT_EQ(copy.Height, 10);
  EXPECT_EQ(copy.GetMaterial(), nullptr);
  EXPECT_EQ(Record(copy), bytes);
  for (size_t n = 0; n < bytes.size(); ++n) {
    TIMemStream cut(bytes.data(), int64_t(n));
    TBillboard target(nullptr);
    ASSERT_TRUE(ReadFails(target, cut)) << n;
  }
  std::vector<uint8_t> version = bytes;
  version[meshBytes] = 1;
  TBillboard target(nullptr);
  EXPECT_TRUE(Fails([&](TIStreamBase& s) { target.Read(s); }, version));
}

TEST(BillboardScale, SizesAreTruncated) {
  struct Case {
    int32_t width, height;
    float factor;
    int32_t scaledWidth, scaledHeight;
  } cases[] = {{3, 10, 1.5f, 4, 15}, {3, 3, 0.5f, 1, 1}, {5, 7, 1.0f, 5, 7}, {2000000000, 1, 4.0f, INT32_MAX, 4}};
  for (const Case& c : cases) {
    TBillboard board(nullptr);
    board.AddBox(TVector3d(-1, 0, 0), TVector3d(1, 2, 0));
    board.Width = c.width;
    board.Height = c.height;
    board.Scale(c.factor);
    EXPECT_EQ(board.Width, c.scaledWidth);
    EXPECT_EQ(board.Height, c.scaledHeight);
    TBoundingBox box;
    board.GetBoundingBox(box);
    EXPECT_FLOAT_EQ(box.Max.y, 2 * c.factor);
  }
}
