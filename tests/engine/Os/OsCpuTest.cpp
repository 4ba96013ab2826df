/*
 * Checks how raw CPUID register values become a feature word and a vendor code, and that the
 * result is kept after one probe. Made-up registers drive the table and the fake probe; the last
 * checks run on the real machine, which must have a time stamp counter.
 */
#include "Os/OsCpu.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr uint32_t s_tsc = 1u << 4, s_mmx = 1u << 23, s_sse = 1u << 25, s_sse2 = 1u << 26;

// The vendor is copied as 12 bytes without a terminator, so shorter strings must not be passed.
// Leaf 0x80000001 is announced only when extended bits are given.
OsCpuRegisters Registers(const char* vendor, uint32_t standard, uint32_t extended = 0) {
  OsCpuRegisters r = {};
  r.maxLeaf = 1;
  memcpy(r.vendor, vendor, 12);
  r.standardEdx = standard;
  r.maxExtendedLeaf = extended ? 0x80000001 : 0x80000000;
  r.extendedEdx = extended;
  return r;
}

int g_probes;
int FakeProbe(OsCpuRegisters* r) {
  ++g_probes;
  *r = Registers("AuthenticAMD", s_tsc | s_mmx, 1u << 31);
  return 1;
}

}  // namespace

// The first row gives 0x80000000 for known plus 0x17 for its four features. The AMD row also sets
// the SSE2 bit, yet its expected word has 8 for 3DNow and no 0x10.
TEST(OsCpu, FeatureWordFromRegisters) {
  struct { const char* vendor; uint32_t standard; uint32_t extended; uint32_t features; uint32_t code; } rows[] = {
    {"GenuineIntel", s_tsc | s_mmx | s_sse | s_sse2, 0, 0x80000017, 1},
    {"GenuineIntel", s_sse2, 0, 0x80000010, 1},
    {"AuthenticAMD", s_tsc | s_mmx | s_sse | s_sse2, 1u << 31, 0x8000000F, 2},
    {"CyrixInstead", s_tsc, 0, 0x80000001, 0},
  };
  for (const auto& row : rows) {
    OsCpuRegisters r = Registers(row.vendor, row.standard, row.extended);
    uint32_t code = 99;
    EXPECT_EQ(OsCpuFeaturesFromRegisters(&r, &code), row.features) << row.vendor;
    EXPECT_EQ(code, row.code) << row.vendor;
  }
  OsCpuRegisters none = Registers("GenuineIntel", s_sse2);
  // Without leaf 1 the feature bits count for nothing, and the vendor code is 0 despite the Intel
  // name.
  none.maxLeaf = 0;
  uint32_t code = 99;
  EXPECT_EQ(OsCpuFeaturesFromRegisters(&none, &code), OSCPU_FEATURE_KNOWN);
  EXPECT_EQ(code, 0u);
}

TEST(OsCpu, ProbesOnceAndAlwaysWritesTheVendor) {
  g_probes = 0;
  OsCpuSetProbe(FakeProbe);
  uint32_t vendor = 99;
  EXPECT_EQ(OsCpuGetFeatures(&vendor), OSCPU_FEATURE_KNOWN | OSCPU_FEATURE_TSC | OSCPU_FEATURE_MMX |
                                       OSCPU_FEATURE_3DNOW);
  EXPECT_EQ(vendor, 2u);
  // Spoiled again to show that the remembered result also fills in the vendor, while the probe
  // count stays at 1.
  vendor = 99;
  OsCpuGetFeatures(&vendor);
  EXPECT_EQ(vendor, 2u);
  EXPECT_EQ(g_probes, 1);
  OsCpuSetProbe(nullptr);
  uint32_t features = OsCpuGetFeatures(&vendor);   // this machine
  EXPECT_TRUE(features & OSCPU_FEATURE_KNOWN);
  EXPECT_TRUE(features & OSCPU_FEATURE_TSC);
  EXPECT_LE(vendor, 2u);
  EXPECT_EQ(OsCpuGetFeatures(nullptr), features);
}
