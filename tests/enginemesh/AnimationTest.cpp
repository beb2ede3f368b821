// Morph and skinned deformation on small meshes, skeleton poses, and clip timing and play modes
// with a controlled clock.
#include <gtest/gtest.h>

#include <cmath>

#include "MeshFixtures.h"

namespace {

void ExpectNear(const TVector3d& a, const TVector3d& b, float eps = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(MorphSubMesh, FramesBlendAndCount) {
  TMesh mesh(nullptr);
  TMorphSubMesh* sm = AddMorphSubMesh(mesh);
  ASSERT_EQ(sm->Frames.Count(), 3);
  sm->SetInterpolatedFrame(0, 2, 0.25f);
  EXPECT_FLOAT_EQ(sm->Vertices[0].x, 2.0f);
  EXPECT_FLOAT_EQ(sm->Vertices[2].y, 2.0f);
  // (1, 0, 0) toward (0, 1, 0) by a quarter, renormalised.
  ExpectNear(sm->Normals[1], TVector3d(0.75f, 0.25f, 0).Normalised());
  sm->SetInterpolatedFrame(0, 2, 1.0f);
  EXPECT_EQ(sm->Vertices[0].x, 8.0f);
  EXPECT_EQ(sm->Normals[1], TVector3d(0, 1, 0));
  // Frames that do not exist change nothing.
  sm->SetFrame(3);
  sm->SetInterpolatedFrame(1, 7, 0.5f);
  EXPECT_EQ(sm->Vertices[0].x, 8.0f);

  TMesh counted(nullptr);
  for (int frames : {10, 8}) {
    auto* morph = static_cast<TMorphSubMesh*>(counted.GetSubMeshes().CreateSubMesh(SubMeshTypeMorph));
    for (int f = 0; f < frames; ++f) new TMorphFrame(&morph->Frames);  // owned by the frame list
  }
  EXPECT_EQ(counted.GetSubMeshes().GetMorphFrameCount(), 8);
  TMesh skinnedOnly(nullptr);
  AddSkinnedSubMesh(skinnedOnly);
  EXPECT_EQ(skinnedOnly.GetSubMeshes().GetMorphFrameCount(), 0);
}

TEST(Skeleton, BoneTableMatricesAndFrames) {
  TMesh mesh(nullptr);
  TSkeleton& skeleton = mesh.GetSkeleton();
  AddTestSkeleton(skeleton);
  ASSERT_NE(skeleton.GetBoneById(0), nullptr);
  ASSERT_NE(skeleton.GetBoneById(2), nullptr);
  EXPECT_EQ(skeleton.GetBoneById(1), nullptr);
  EXPECT_EQ(skeleton.GetBoneById(5), nullptr);
  EXPECT_EQ(skeleton.GetBoneById(-1), nullptr);
  // A child at (0, 2, 0) under a root at (1, 0, 0).
  ExpectNear(skeleton.GetBoneById(2)->WorldMatrix.GetTranslation(), TVector3d(1, 2, 0));
  ExpectNear(skeleton.GetBoneById(2)->PoseMatrix.GetTranslation(), TVector3d(1, 2, 0));

  // Frame 1 moves the root by (0, 5, 0) and turns the child a quarter about z.
  skeleton.SetFrame(*skeleton.GetFrames().GetFrame(1));
  skeleton.UpdatePoseMatrices();
  ExpectNear(skeleton.GetBoneById(0)->PoseMatrix.GetTranslation(), TVector3d(1, 5, 0));
  ExpectNear(skeleton.GetBoneById(2)->PoseMatrix.GetTranslation(), TVector3d(1, 7, 0));
  TVector3d x;
  skeleton.GetBoneById(2)->PoseMatrix.RotateVector(TVector3d(1, 0, 0), x);
  ExpectNear(x, TVector3d(0, 1, 0));

  // With frames replacing local transforms, pure translations add up along the chain.
  TSkeletonFrame* frame = skeleton.GetFrames().GetFrame(1);
  frame->Positions[2] = TVector3d(3, 0, 0);
  frame->Rotations[2] = TVector3d(0, 0, 0);
  frame->Rotations[0] = TVector3d(0, 2, 0);
  frame->DeleteBoneMatrices();
  skeleton.FramesReplaceLocal = true;
  frame->Rotations[0] = TVector3d(0, 0, 0);
  skeleton.SetFrame(*frame);
  skeleton.UpdatePoseMatrices();
  ExpectNear(skeleton.GetBoneById(2)->PoseMatrix.GetTranslation(), TVector3d(3, 5, 0));

  frame->Rotations[0] = TVector3d(0, 2, 0);
  skeleton.SetBlendedFrame(0, 1, 0.5f);
  ExpectNear(skeleton.GetCurrentFrame()->Rotations[0], TVector3d(0, 1, 0));
  ExpectNear(skeleton.GetCurrentFrame()->Positions[0], TVector3d(0, 2.5f, 0));
}

TEST(Skeleton, EmptySkeletonRoundTripsAndChangesNothing) {
  TMesh mesh(nullptr);
  mesh.AddBox(TVector3d(0, 0, 0), TVector3d(1, 1, 1));
  std::vector<uint8_t> bytes = Record(mesh.GetSkeleton());
  TMesh other(nullptr);
  TIMemStream in(bytes.data(), int64_t(bytes.size()));
  other.GetSkeleton().Read(in);
  EXPECT_EQ(Record(other.GetSkeleton()), bytes);
  TVector3d before = mesh.GetSubMeshes().GetSubMesh(0)->Vertices[3];
  mesh.GetSkeleton().ApplyToMesh(true);
  EXPECT_EQ(mesh.GetSubMeshes().GetSubMesh(0)->Vertices[3], before);
  EXPECT_EQ(mesh.GetSkeleton().GetCurrentFrame(), nullptr);
}

TEST(SkinnedSubMesh, OneAndSeveralWeightsPerVertex) {
  TMesh mesh(nullptr);
  AddTestSkeleton(mesh.GetSkeleton());
  TSkeleton& skeleton = mesh.GetSkeleton();
  TMatrix up;
  up.Translate(0, 5, 0);
  TMatrix right;
  right.Translate(8, 0, 0);

  // One weight per vertex: a pure translation moves the vertex and keeps the normal.
  auto* single = static_cast<TSkinnedSubMesh*>(mesh.GetSubMeshes().CreateSubMesh(SubMeshTypeSkinned));
  auto pose = std::make_unique<TSubMeshBase>();
  pose->Vertices.Add(TVector3d(1, 1, 0));
  pose->Normals.Add(TVector3d(0, 0, 1));
  single->BindPoses.push_back(std::move(pose));
  single->Vertices.Add(TVector3d());
  single->Normals.Add(TVector3d());
  single->Weights.Add(0, 1.0f);
  skeleton.GetBoneById(0)->PoseMatrix = up;
  single->Skin(true);
  ExpectNear(single->Vertices[0], TVector3d(1, 6, 0));
  ExpectNear(single->Normals[0], TVector3d(0, 0, 1));

  // Two weights: 0.25 of bone 0 and 0.75 of bone 2; a zero weight of a missing bone adds nothing.
  TSkinnedSubMesh* multi = AddSkinnedSubMesh(mesh);
  skeleton.GetBoneById(0)->PoseMatrix = up;
  skeleton.GetBoneById(2)->PoseMatrix = right;
  multi->Skin(false);
  ExpectNear(multi->Vertices[0], TVector3d(0, 6, 0));
  ExpectNear(multi->Vertices[1], TVector3d(0.25f * 1 + 0.75f * 9, 0.25f * 6 + 0.75f * 1, 0));
  ExpectNear(multi->Vertices[2], TVector3d(10, 1, 0));
  ExpectNear(multi->Normals[1], TVector3d(0, 1, 0));

  // Through the skeleton's own pose: frame 1 lifts bone 0 by 5 and turns bone 2.
  skeleton.SetFrame(*skeleton.GetFrames().GetFrame(1));
  skeleton.ApplyToMesh(true);
  // Vertex 0 follows bone 0 alone: bind (0, 1, 0) moved by the root's pose (1, 5, 0).
  ExpectNear(multi->Vertices[0], TVector3d(1, 6, 0));
  // Vertex 2 follows bone 2: bind (2, 1, 0) turned a quarter about z, then moved to (1, 7, 0).
  ExpectNear(multi->Vertices[2], TVector3d(0, 9, 0));
  ExpectNear(multi->Normals[2], TVector3d(-1, 0, 0));
}

// An animated mesh of one morph sub-mesh with the given number of frames.
void AddFrames(TAnimatedMesh& mesh, int frames) {
  auto* sm = static_cast<TMorphSubMesh*>(mesh.GetSubMeshes().CreateSubMesh(SubMeshTypeMorph));
  sm->Vertices.Add(TVector3d());
  for (int f = 0; f < frames; ++f) {
    auto* frame = new TMorphFrame(&sm->Frames);  // owned by the frame list
    frame->Vertices.Add(TVector3d(float(f), 0, 0));
  }
}

TEST(AnimatedMesh, AdvanceStepsIn50msFrames) {
  TAnimatedMesh mesh(nullptr);
  AddFrames(mesh, 10);
  mesh.Refresh();
  EXPECT_EQ(mesh.EndFrame, 9);
  mesh.PlayMode = PlayLoop;
  mesh.SetFrame(9);
  mesh.Fraction = 0.9f;
  mesh.ResetClock(1000);
  mesh.Advance(1030);
  EXPECT_EQ(mesh.CurrentFrame, 0);
  EXPECT_NEAR(mesh.Fraction, 0.5f, 1e-5f);

  mesh.Fraction = 0;
  mesh.Advance(1150);  // 120 ms
  EXPECT_EQ(mesh.CurrentFrame, 2);
  EXPECT_NEAR(mesh.Fraction, 0.4f, 1e-5f);

  mesh.Fraction = 0.5f;
  mesh.Advance(1175);  // exactly 1.0: no step yet
  EXPECT_EQ(mesh.CurrentFrame, 2);
  EXPECT_FLOAT_EQ(mesh.Fraction, 1.0f);

  // The tick count wraps without a jump.
  mesh.Fraction = 0;
  mesh.ResetClock(0xFFFFFFF0u);
  mesh.Advance(0x00000020u);  // 48 ms later
  EXPECT_EQ(mesh.CurrentFrame, 2);
  EXPECT_NEAR(mesh.Fraction, 0.96f, 1e-5f);

  // Stopped, a zero frame time or a one-frame range do nothing but take the tick.
  mesh.PlayMode = PlayStopped;
  mesh.Advance(5000);
  EXPECT_EQ(mesh.CurrentFrame, 2);
  EXPECT_EQ(mesh.LastTick, 5000u);
}

TEST(AnimatedMesh, PlayOnceStopsAndPingPongTurns) {
  TAnimatedMesh mesh(nullptr);
  AddFrames(mesh, 10);
  mesh.Refresh();
  mesh.SetFrame(7);
  mesh.PlayMode = PlayOnce;
  mesh.ResetClock(0);
  mesh.Advance(60);
  EXPECT_EQ(mesh.CurrentFrame, 8);
  mesh.Advance(120);
  EXPECT_EQ(mesh.CurrentFrame, 9);
  EXPECT_EQ(mesh.PlayMode, PlayStopped);
  mesh.Advance(400);
  EXPECT_EQ(mesh.CurrentFrame, 9);

  mesh.SetRange(2, 5);
  EXPECT_EQ(mesh.CurrentFrame, 2);  // 9 lies outside the new range 2 .. 5
  mesh.SetFrame(4);
  mesh.PlayMode = PlayPingPongForward;
  mesh.Step(1);
  EXPECT_EQ(mesh.CurrentFrame, 5);
  EXPECT_EQ(mesh.PlayMode, PlayPingPongBackward);
  mesh.Step(1);
  EXPECT_EQ(mesh.CurrentFrame, 4);
  mesh.Step(2);
  EXPECT_EQ(mesh.CurrentFrame, 2);
  EXPECT_EQ(mesh.PlayMode, PlayPingPongForward);
  mesh.Step(1);
  EXPECT_EQ(mesh.CurrentFrame, 3);

  // Looping wraps from the end frame to the start frame.
  mesh.PlayMode = PlayLoop;
  mesh.SetFrame(5);
  EXPECT_EQ(mesh.GetNextFrame(), 2);
}

TEST(AnimatedMesh, FramesRangesClipsAndRefresh) {
  TAnimatedMesh mesh(nullptr);
  AddFrames(mesh, 10);
  mesh.Refresh();
  mesh.SetFrame(25);
  EXPECT_EQ(mesh.CurrentFrame, 9);
  mesh.SetFrame(-3);
  EXPECT_EQ(mesh.CurrentFrame, 0);

  mesh.SetFrame(1);
  mesh.SetRange(2, 40);
  EXPECT_EQ(mesh.StartFrame, 2);
  EXPECT_EQ(mesh.EndFrame, 9);
  EXPECT_EQ(mesh.CurrentFrame, 2);

  // A queued clip starts at the next frame step.
  auto* clip = new TActorAnimation(&mesh.GetClips());
  clip->Name = "wave";
  clip->StartFrame = 5;
  clip->EndFrame = 8;
  mesh.GetClips().Add(clip);
  EXPECT_EQ(mesh.GetClips().Find("wave"), clip);
  EXPECT_EQ(mesh.GetClips().Find("Wave"), nullptr);
  mesh.PlayMode = PlayLoop;
  mesh.Fraction = 0.5f;
  mesh.StartClip(clip, true);
  EXPECT_EQ(mesh.Fraction, 0.0f);
  EXPECT_EQ(mesh.GetNextFrame(), 5);
  mesh.ResetClock(0);
  mesh.Advance(55);
  EXPECT_EQ(mesh.CurrentFrame, 5);
  EXPECT_EQ(mesh.StartFrame, 5);
  EXPECT_EQ(mesh.EndFrame, 8);
  EXPECT_EQ(mesh.PendingClip, nullptr);

  // Deleting a pending clip leaves nothing pending.
  mesh.StartClip(clip, true);
  delete mesh.GetClips().GetClip(0);
  mesh.GetClips().RemoveAt(0);
  EXPECT_EQ(mesh.PendingClip, nullptr);

  TAnimatedMesh two(nullptr);
  AddFrames(two, 12);
  AddFrames(two, 16);
  two.Refresh();
  EXPECT_EQ(two.StartFrame, 0);
  EXPECT_EQ(two.EndFrame, 11);
}

}  // namespace
