// Particle keys: evaluation across the segment (colours, cells in both directions, repeats,
// scales), the absolute times following the life span, and the setters' checks.
#include "Services/ParticleMisc.h"

#include "../gx/GxTestSupport.h"

#include <functional>

namespace {

// One evaluation: setUp changes a fresh key, Evaluate runs at age, and the remaining fields are
// the expected outputs.
struct KeyCase {
  const char*                         name;
  std::function<void(CParticleKey&)> setUp;
  float                               age;      // the segment is 0 .. 1 s unless set up otherwise
  uint32_t                            color;
  uint32_t                            headCell;
  uint32_t                            tailCell;
  float                               scale;
};

// Gives head and tail the same range, so a difference between the two cells in a case can come
// from the repeat alone.
CParticleKey Cells(int32_t first, int32_t last, float repeat = 1.0f) {
  CParticleKey key;
  key.SetCellRange(first, last);
  key.SetTailCellRange(first, last);
  key.SetRepeat(repeat);
  return key;
}

}  // namespace

TEST(ParticleKeyTest, EvaluatesAcrossTheSegment) {
  // A range of 2..5 has four cells, so 0.3 of the segment is 0.3 * 4 = 1.2, the second cell, 3.
  // With repeat 2 over 0..3 the head is at 0.6 of its first run, 0.6 * 4 = 2.4, cell 2, while the
  // tail is at 1.2, cell 1. At 0.6 the head has wrapped to 0.2 of its second run and shows cell 0
  // again.
  const KeyCase cases[] = {
      {"fresh, start", [](CParticleKey&) {}, 0.0f, 0xFFFFFFFF, 0, 0, 1.0f},
      {"fresh, late", [](CParticleKey&) {}, 0.99f, 0xFFFFFFFF, 0, 0, 1.0f},
      {"fresh, past the end", [](CParticleKey&) {}, 7.0f, 0xFFFFFFFF, 0, 0, 1.0f},
      {"2..5 first quarter", [](CParticleKey& k) { k = Cells(2, 5); }, 0.01f, 0xFFFFFFFF, 2, 2, 1.0f},
      {"2..5 second quarter", [](CParticleKey& k) { k = Cells(2, 5); }, 0.3f, 0xFFFFFFFF, 3, 3, 1.0f},
      {"2..5 third quarter", [](CParticleKey& k) { k = Cells(2, 5); }, 0.6f, 0xFFFFFFFF, 4, 4, 1.0f},
      {"2..5 just before the end", [](CParticleKey& k) { k = Cells(2, 5); }, 0.999f, 0xFFFFFFFF, 5, 5, 1.0f},
      {"5..2 first quarter", [](CParticleKey& k) { k = Cells(5, 2); }, 0.01f, 0xFFFFFFFF, 5, 5, 1.0f},
      {"5..2 second quarter", [](CParticleKey& k) { k = Cells(5, 2); }, 0.3f, 0xFFFFFFFF, 4, 4, 1.0f},
      {"5..2 third quarter", [](CParticleKey& k) { k = Cells(5, 2); }, 0.6f, 0xFFFFFFFF, 3, 3, 1.0f},
      {"5..2 just before the end", [](CParticleKey& k) { k = Cells(5, 2); }, 0.999f, 0xFFFFFFFF, 2, 2, 1.0f},
      // Repeat 2: the head cells run twice, the tail cells once.
      {"repeat 2 at 0.1", [](CParticleKey& k) { k = Cells(0, 3, 2.0f); }, 0.1f, 0xFFFFFFFF, 0, 0, 1.0f},
      {"repeat 2 at 0.3", [](CParticleKey& k) { k = Cells(0, 3, 2.0f); }, 0.3f, 0xFFFFFFFF, 2, 1, 1.0f},
      {"repeat 2 at 0.6", [](CParticleKey& k) { k = Cells(0, 3, 2.0f); }, 0.6f, 0xFFFFFFFF, 0, 2, 1.0f},
      {"repeat 2 at 0.9", [](CParticleKey& k) { k = Cells(0, 3, 2.0f); }, 0.9f, 0xFFFFFFFF, 3, 3, 1.0f},
      // Opaque blue to transparent red: alpha and blue fall, red rises, all near 127 halfway.
      {"blue to red halfway", [](CParticleKey& k) { k.SetColors(0xFF0000FF, 0x00FF0000); }, 0.5f, 0x7F7F007F, 0, 0, 1.0f},
      {"scales 1 to 3 halfway", [](CParticleKey& k) { k.SetScales(1.0f, 3.0f); }, 0.5f, 0xFFFFFFFF, 0, 0, 2.0f},
      // Beyond 255 the cells stay at the last one instead of reaching the conversion's report.
      {"cells 250..300", [](CParticleKey& k) { k = Cells(250, 300); }, 0.9f, 0xFFFFFFFF, 255, 255, 1.0f},
      // Past a short segment (as a particle dropped at emission can be) the colour holds its end.
      {"colours past the segment", [](CParticleKey& k) { k.SetColors(0xFF000000, 0x00FFFFFF); }, 40.0f, 0x00FFFFFF, 0, 0,
       1.0f},
  };
  for (const KeyCase& c : cases) {
    CParticleKey key;
    c.setUp(key);
    // The outputs start at values that no case expects together, so an output that Evaluate leaves
    // unwritten fails the comparison.
    uint32_t color = 0, head = 99, tail = 99;
    float    scale = 0.0f;
    key.Evaluate(c.age, &color, &head, &tail, &scale);
    EXPECT_EQ(color, c.color) << c.name;
    EXPECT_EQ(head, c.headCell) << c.name;
    EXPECT_EQ(tail, c.tailCell) << c.name;
    EXPECT_NEAR(scale, c.scale, 0.02f) << c.name;
  }
}

TEST(ParticleKeyTest, EachCellOfARangeHoldsAQuarterOfTheSegment) {
  CParticleKey key = Cells(2, 5);
  uint32_t     counts[4] = {};
  // Samples the middle of each thousandth, so none falls on a cell boundary: around 0.25 the ages
  // are 0.2495 and 0.2505. Four equal cells should then collect about 250 samples each.
  for (int i = 0; i < 1000; ++i) {
    uint32_t color, head, tail;
    float    scale;
    key.Evaluate((i + 0.5f) / 1000.0f, &color, &head, &tail, &scale);
    // These stop the test before the count below, because head - 2 indexes an array of four and
    // would wrap around for a head under 2.
    ASSERT_GE(head, 2u);
    ASSERT_LE(head, 5u);
    ++counts[head - 2];
  }
  for (uint32_t n : counts)
    EXPECT_NEAR((double)n, 250.0, 5.0);
}

TEST(ParticleKeyTest, AbsoluteTimesFollowTheLifeSpan) {
  CParticleKey key;
  // The range is a fraction of the life span. Half of a 2 s life ends at 1 s, which equals the end
  // of a fresh key, so the 4 s life after it is what shows the end moving, to 2 s.
  key.SetTimeRange(0.0f, 0.5f);
  float start, end;
  key.GetTimes(&start, &end);
  EXPECT_EQ(end, 1.0f) << "SetTimeRange alone leaves the absolute times";
  key.SetLifeSpan(2.0f);
  key.GetTimes(&start, &end);
  EXPECT_EQ(start, 0.0f);
  EXPECT_EQ(end, 1.0f);
  key.SetLifeSpan(4.0f);
  key.GetTimes(&start, &end);
  EXPECT_EQ(start, 0.0f);
  EXPECT_EQ(end, 2.0f);
  EXPECT_EQ(key.GetLifeSpan(), 4.0f);
  // Key 1 of an emitter: evaluated over its own segment.
  CParticleKey late;
  // With a life span of 4 s this key covers 2 s to 4 s. Age 3 s is halfway through that segment,
  // not three quarters, so a scale running from 0 to 10 gives 5.
  late.SetTimeRange(0.5f, 1.0f);
  late.SetLifeSpan(4.0f);
  late.SetScales(0.0f, 10.0f);
  uint32_t color, head, tail;
  float    scale;
  late.Evaluate(3.0f, &color, &head, &tail, &scale);
  EXPECT_NEAR(scale, 5.0f, 0.01f);
}

// AcceptsLifeSpan answers without asserting, so a caller can test a value first. The refused
// lengths here match the ones SetLifeSpan reports in the death test below.
TEST(ParticleKeyTest, AcceptsOnlyLifeSpansItsSegmentCanTake) {
  CParticleKey key;
  key.SetTimeRange(0.0f, 0.5f);
  EXPECT_TRUE(key.AcceptsLifeSpan(1.0f));
  EXPECT_FALSE(key.AcceptsLifeSpan(0.0f));
  // The life span itself is above the lower limit of about 2.4e-7, but the key covers half of it,
  // and 1.5e-7 s is too short.
  EXPECT_FALSE(key.AcceptsLifeSpan(3.0e-7f));   // a segment shorter than 2^-22 s
  EXPECT_FALSE(key.AcceptsLifeSpan(1.0e30f));   // a reciprocal too close to 0
  EXPECT_FALSE(key.AcceptsLifeSpan(std::nanf("")));
}

// EXPECT_DEATH runs each call in a child process and matches its error output, so the text shows
// which check fired, not merely that one did. Calls that could trip several checks are therefore
// built to pass the earlier ones.
TEST(ParticleKeyDeathTest, SettersReportTheirChecks) {
  struct Case {
    const char*           text;
    std::function<void()> call;
  };
  const Case cases[] = {
      {"normStartTime >= 0.0f", [] { CParticleKey().SetTimeRange(-0.1f, 0.5f); }},
      {"normStartTime < normEndTime", [] { CParticleKey().SetTimeRange(0.5f, 0.4f); }},
      {"CMath::fnotequal_(normStartTime, normEndTime)",
       [] { CParticleKey().SetTimeRange(0.5f, std::nextafter(0.5f, 1.0f)); }},
      {"\"lifeSpan > (real(1.192092896e-07F * 2.0f))\", lifeSpan = 0.000000", [] { CParticleKey().SetLifeSpan(0.0f); }},
      {"\"CMath::fnotequal_(timeDelta,0.0f)\", timeDelta",
       [] {
         CParticleKey k;
         // Halving the segment is what separates this case from the one before it: 3.0e-7 passes
         // the check on the life span, and the resulting 1.5e-7 s segment fails the check on the
         // time difference.
         k.SetTimeRange(0.0f, 0.5f);
         k.SetLifeSpan(3.0e-7f);
       }},
      {"\"CMath::fnotequal_(m_ooSegLength,0.0f)\", m_ooSegLength", [] { CParticleKey().SetLifeSpan(1.0e30f); }},
      {"repeat >= 1.0f", [] { CParticleKey().SetRepeat(0.5f); }},
  };
  // The expected texts contain parentheses, dots and stars, which a regular expression would read
  // as operators, hence the wrapper around them.
  for (const Case& c : cases)
    EXPECT_DEATH(c.call(), Literally(c.text)) << c.text;
}
