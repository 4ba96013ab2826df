/*
 * Checks the lifetime of the model record and of its node table. Storage is checked by comparing
 * allocator call counts around a block of code, so the record has to be created and destroyed
 * inside that block. The node table is filled by MDLFileRegisterObject while the node lists may
 * still grow, and MDLFileCheckObjectIds then turns its entries into addresses, so that call comes
 * after the last node was added.
 */
#include "MDLFile/MDLData.h"

#include "MDLFile/MDLFile.h"
#include "MDLFile/MDLGenObject.h"

#include "MDLGen.h"
#include "MDLTestSupport.h"
#include "YMem.h"

#include <gtest/gtest.h>

namespace {

// Allocation and free calls made while f runs.
template <class F> std::pair<uint64_t, uint64_t> Calls(F f) {
  uint64_t a0, f0, a1, f1;
  YMemGetCallCounts(&a0, &f0);
  f();
  YMemGetCallCounts(&a1, &f1);
  return {a1 - a0, f1 - f0};
}

}  // namespace

TEST(MDLData, FreshRecord) {
  auto calls = Calls([] {
    MDLDATA data;
    EXPECT_EQ(data.version, 0u);
    EXPECT_EQ(data.model.blendTime, 150u);
    EXPECT_EQ(data.model.flags, 0);
    EXPECT_EQ(data.model.numEvents, 0);
    EXPECT_STREQ(data.header.sourceFilename, "");
    EXPECT_STREQ(data.model.animationFile, "");
    EXPECT_EQ(data.model.bounds.radius, 0.0f);
    EXPECT_EQ(data.bones.Count() + data.objects.Allocated() + data.collision.vertices.Allocated(), 0u);
  });
  EXPECT_EQ(calls.first, 0u) << "a fresh record holds no storage";
  EXPECT_EQ(calls.second, 0u);
}

TEST(MDLData, ReadFailedHalfwayIsFreedWhole) {
  const float lo[3] = {0, 0, 0}, hi[3] = {1, 1, 1};
  MDLBytes    file;
  file.Magic().Section("MODL", MDLBytes::Model("m", "", 1, lo, hi, 0, 8));
  // Taken as sections, these 768 bytes are 96 headers with size 0, so there is no body to read
  // before the BONE header is reached.
  file.Zeros(8 * 96);                                     // room the node count may reserve
  file.Tag("BONE").U32(1000);                             // a section past the end
  auto calls = Calls([&] {
    // Declared inside the lambda so that its destructor runs before the second count is taken;
    // otherwise its frees would be missed.
    MDLDATA data;
    CStatus status;
    EXPECT_FALSE(MDLFileReadBinary(file.Data(), (uint32_t)file.Size(), &data, &status));
    EXPECT_GE(data.objects.Allocated(), 8u) << "the model section was read";
  });
  EXPECT_EQ(calls.first, calls.second) << "everything allocated is freed";
}

TEST(MDLData, NodeTableEntriesBecomeAddresses) {
  MDLDATA data;
  CStatus status;
  for (uint32_t i = 0; i < 3; ++i)
    ASSERT_TRUE(MDLFileRegisterObject(&data, data.bones.New(), i, MDLKIND_BONE, &status));
  // The entry is a coded number and not yet a pointer: 0x30000002 has 3 in its top four bits and
  // index 2 below. A pointer stored now would dangle once the bone list is reallocated.
  EXPECT_EQ((uintptr_t)data.objects[2], (uintptr_t)(3u << 28 | 2u)) << "the third bone, while reading";
  ASSERT_TRUE(MDLFileCheckObjectIds(&data, &status));
  EXPECT_EQ(data.objects[2], &data.bones[2]);
}

TEST(MDLData, HundredBonesWithAReallocatingList) {
  MDLDATA data;
  CStatus status;
  uint32_t growths   = 0;
  uint32_t allocated = 0;
  for (uint32_t i = 0; i < 100; ++i) {
    // This pointer is good only until the next New, which may move the list.
    MDLBONESECTION* bone = data.bones.New();
    snprintf(bone->name, sizeof bone->name, "Bone%u", i);
    bone->translation.keys.New()->time = i;
    ASSERT_TRUE(MDLFileRegisterObject(&data, bone, i, MDLKIND_BONE, &status));
    // Counts the changes of capacity, the first one from zero included.
    growths  += data.bones.Allocated() != allocated;
    allocated = data.bones.Allocated();
  }
  EXPECT_GT(growths, 2u) << "the list was reallocated while nodes were registered";
  ASSERT_TRUE(MDLFileCheckObjectIds(&data, &status));
  for (uint32_t i = 0; i < 100; ++i) {
    ASSERT_EQ(data.objects[i], &data.bones[i]);
    // The loop above never sets objectId, so the value comes from the registration.
    EXPECT_EQ(data.objects[i]->objectId, i);
    EXPECT_EQ(data.objects[i]->flags, MDLOBJ_TYPE_BONE);
    // The keys were allocated before later growths moved their bone, so this fails if a move loses
    // or mixes up nested storage.
    EXPECT_EQ(data.objects[i]->translation.keys[0].time, i) << "tracks moved with their nodes";
  }
}
