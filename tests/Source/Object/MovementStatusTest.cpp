// The movement record: reading and skipping advance by the same bytes for every shape of record,
// optional spline fields follow the spline flags, and a short store ends in its error state.
#include "Object/Movement/MovementStatus.h"

#include "Base/CDataStore.h"
#include "Os/Time.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

struct Shape {
  const char* name;
  uint32_t    moveFlags;
  uint32_t    splineFlags;
  uint32_t    points;
  uint32_t    wireBytes;
};

// A record of the shape, then a 32-bit marker that the reads must land on.
std::vector<uint8_t> Record(const Shape& shape) {
  std::vector<uint8_t> b;
  auto put = [&b](const auto& v) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&v);
    b.insert(b.end(), p, p + sizeof v);
  };
  put(uint64_t(0x1122334455667788ull));
  for (float f : {1.0f, 2.0f, 3.0f, 0.5f, 10.0f, 20.0f, 30.0f, 1.5f, -0.25f})
    put(f);
  put(shape.moveFlags);
  put(uint32_t(700));
  for (float f : {2.5f, 7.0f, 4.72f, 3.14159f})
    put(f);
  if (shape.moveFlags & MOVEFLAG_SPLINE) {
    put(shape.splineFlags);
    if (shape.splineFlags & MOVESPLINE_FACINGPOINT)
      for (float f : {4.0f, 5.0f, 6.0f})
        put(f);
    if (shape.splineFlags & MOVESPLINE_FACINGTARGET)
      put(uint64_t(0xF130000000000042ull));
    if (shape.splineFlags & MOVESPLINE_FACINGANGLE)
      put(1.25f);
    put(uint32_t(1500));
    put(uint32_t(4000));
    put(shape.points);
    for (uint32_t i = 0; i < shape.points * 3; ++i)
      put((float)i);
  }
  put(uint32_t(0xC0FFEE));
  return b;
}

}  // namespace

TEST(MovementStatus, ReadAndSkipAdvanceAlikeAndLandOnTheNextField) {
  const Shape shapes[] = {
      {"no spline", 0x1, 0, 0, 68},
      {"spline, every optional field, four points", MOVEFLAG_SPLINE, 0x70000, 4, 156},
      {"spline, facing angle only", MOVEFLAG_SPLINE, MOVESPLINE_FACINGANGLE, 5, 68 + 4 + 4 + 12 + 60},
      {"spline without points", MOVEFLAG_SPLINE, 0, 0, 68 + 16},
  };
  for (const Shape& shape : shapes) {
    std::vector<uint8_t> bytes = Record(shape);
    CDataStore read, skip;
    read.SetBorrowed(bytes.data(), (uint32_t)bytes.size());
    skip.SetBorrowed(bytes.data(), (uint32_t)bytes.size());
    CMovementStatus status;
    uint32_t before = OsGetAsyncTimeMs();
    MovementReadStatus(&read, &status);
    MovementSkipStatus(&skip);
    EXPECT_EQ(read.Tell(), shape.wireBytes) << shape.name;
    EXPECT_EQ(skip.Tell(), shape.wireBytes) << shape.name;
    uint32_t marker = 0;
    read.Get(marker);
    EXPECT_EQ(marker, 0xC0FFEEu) << shape.name;
    EXPECT_EQ(status.transportGUID, 0x1122334455667788ull);
    EXPECT_EQ(status.position.y, 20.0f);
    EXPECT_EQ(status.fallTime, 700u);
    EXPECT_EQ(status.turnRate, 3.14159f);
    if (shape.moveFlags & MOVEFLAG_SPLINE) {
      EXPECT_EQ(status.pointCount, shape.points) << shape.name;
      EXPECT_EQ(status.duration, 4000u);
      EXPECT_EQ(status.facingAngle, shape.splineFlags & MOVESPLINE_FACINGANGLE ? 1.25f : 0.0f);
      EXPECT_EQ(status.facingTarget, shape.splineFlags & MOVESPLINE_FACINGTARGET ? 0xF130000000000042ull : 0u);
      EXPECT_LE((int32_t)(status.startTick - (before - 1500)), 0) << "started 1500 ms before the read";
    }
  }
}

TEST(MovementStatus, AShortStoreOrAnImpossibleCountEndsInTheErrorState) {
  std::vector<uint8_t> full = Record({"spline", MOVEFLAG_SPLINE, 0x70000, 4, 156});
  for (uint32_t cut : {0u, 40u, 67u, 72u, 100u, 155u}) {
    for (bool reading : {true, false}) {
      CDataStore s;
      s.SetBorrowed(full.data(), cut);
      CMovementStatus status;
      if (reading)
        MovementReadStatus(&s, &status);
      else
        MovementSkipStatus(&s);
      EXPECT_FALSE(s.IsValid()) << cut << (reading ? " read" : " skip");
    }
  }
  // A point count the message cannot hold: no allocation, just the error state.
  std::vector<uint8_t> bytes = Record({"spline", MOVEFLAG_SPLINE, 0, 0, 84});
  uint32_t count = 0xFFFFFFFFu;
  std::memcpy(bytes.data() + 80, &count, 4);
  CDataStore huge;
  huge.SetBorrowed(bytes.data(), (uint32_t)bytes.size());
  CMovementStatus status;
  MovementReadStatus(&huge, &status);
  EXPECT_FALSE(huge.IsValid());
}
