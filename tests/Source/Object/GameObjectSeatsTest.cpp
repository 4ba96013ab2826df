// Seats of a seat game object: one unit apart along the object's y axis, centred on its origin,
// carried by its placement; a count outside 1..5 writes nothing.
#include "Object/GameObject/GameObjectSeats.h"

#include "TestSupport.h"
#include "YErr.h"

#include <gtest/gtest.h>

using NQuillan::C34Matrix;
using NQuillan::C3Vector;

TEST(GameObjectSeats, SeatsLieOneUnitApartAlongTheObjectsOwnYAxis) {
  // A placement turned a quarter round about z (its y axis is the world's -x) and moved.
  C34Matrix m;
  m.a0 = 0, m.a1 = 1, m.a2 = 0;
  m.b0 = -1, m.b1 = 0, m.b2 = 0;
  m.c0 = 0, m.c1 = 0, m.c2 = 1;
  m.d0 = 10, m.d1 = 20, m.d2 = 5;
  struct Case { uint32_t count; float first; } cases[] = {{1, 0.0f}, {2, -0.5f}, {3, -1.0f}, {5, -2.0f}};
  for (const Case& c : cases) {
    C3Vector seats[MAX_CHAIR_SLOTS];
    ASSERT_TRUE(GameObjectGetSeatPositions(m, c.count, seats));
    for (uint32_t i = 0; i < c.count; ++i) {
      float y = c.first + (float)i;
      EXPECT_FLOAT_EQ(seats[i].x, 10.0f - y) << c.count << " seats, seat " << i;
      EXPECT_FLOAT_EQ(seats[i].y, 20.0f) << c.count << " seats, seat " << i;
      EXPECT_FLOAT_EQ(seats[i].z, 5.0f) << c.count << " seats, seat " << i;
    }
  }
}

TEST(GameObjectSeats, ACountOutsideOneToFiveWritesNothingAndAnswersFalse) {
  ReportCapture reports(1);
  C34Matrix     m;
  for (uint32_t count : {0u, 6u}) {
    C3Vector seats[MAX_CHAIR_SLOTS + 1];
    for (C3Vector& s : seats)
      s = C3Vector(7.0f, 7.0f, 7.0f);
    EXPECT_FALSE(GameObjectGetSeatPositions(m, count, seats)) << count;
    for (const C3Vector& s : seats)
      EXPECT_EQ(s.x, 7.0f) << count;
  }
  EXPECT_EQ(reports.Reports().size(), 0u) << "a count from the server is no assertion";
}

TEST(GameObjectSeats, NoOutputIsAnAssertion) {
  ReportCapture reports(1);   // the report returns, as an assertion without a debugger does
  YErrSetDialogHook([](const YERRDIALOG*) { return YERR_ANSWER_NONE; });
  EXPECT_FALSE(GameObjectGetSeatPositions(C34Matrix(), 3, nullptr));
  ASSERT_EQ(reports.Reports().size(), 1u);
  EXPECT_EQ(reports.Reports()[0].text, "slots");
  YErrSetDialogHook(nullptr);
}
