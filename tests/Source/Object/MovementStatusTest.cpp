// The movement record: reading and skipping advance by the same bytes for every shape of record,
// optional spline fields follow the spline flags, a short store ends in its error state, a record
// no mover could follow is consumed whole and refused, and writing gives the same bytes back.
#include "Object/Movement/Movement.h"

#include "Base/CDataStore.h"
#include "Os/Time.h"

#include <cmath>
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
  };
  for (const Shape& shape : shapes) {
    std::vector<uint8_t> bytes = Record(shape);
    CDataStore read, skip;
    read.SetBorrowed(bytes.data(), (uint32_t)bytes.size());
    skip.SetBorrowed(bytes.data(), (uint32_t)bytes.size());
    CMovementStatus status;
    uint32_t before = OsGetAsyncTimeMs();
    MovementReadStatus(&read, &status);
    uint32_t after = OsGetAsyncTimeMs();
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
      // 1500 ms before the clock as the read saw it, which lies between before and after.
      EXPECT_GE((int32_t)(status.startTick - (before - 1500)), 0) << "started 1500 ms before the read";
      EXPECT_LE((int32_t)(status.startTick - (after - 1500)), 0) << "started 1500 ms before the read";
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

namespace {

template <typename T>
void Poke(std::vector<uint8_t>& b, size_t at, T v) {
  std::memcpy(b.data() + at, &v, sizeof v);
}

}  // namespace

// Each hostile value: the checked read stops exactly where a skip does, gives its reason, and the
// plain read leaves the store in its error state so the caller applies nothing.
TEST(MovementStatus, HostileRecordsAreConsumedAndRefused) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const Shape spline{"spline", MOVEFLAG_SPLINE, 0x70000, 4, 156};
  struct Row {
    const char* name;
    Shape       shape;
    size_t      at;      // byte to overwrite
    uint32_t    bits;    // its new value
    const char* reason;
  };
  auto bits = [](float f) { uint32_t u; std::memcpy(&u, &f, 4); return u; };
  std::vector<Row> rows;
  const Shape plain{"plain", 0x1, 0, 0, 68};
  for (size_t at : {8, 12, 16, 24, 28, 32})
    for (float f : {nan, inf})
      rows.push_back({"position", plain, at, bits(f), "position not finite"});
  for (size_t at : {20, 36, 40})
    rows.push_back({"facing or pitch", plain, at, bits(nan), "facing or pitch not finite"});
  for (size_t at : {52, 56, 60})
    for (float f : {0.0f, nan, -inf})
      rows.push_back({"speed", plain, at, bits(f), "speed zero or not finite"});
  rows.push_back({"turn rate 0", plain, 64, 0, "turn rate zero or not finite"});
  rows.push_back({"fall time 2^31", plain, 48, 0x80000000u, "fall time out of range"});
  rows.push_back({"duration 0", spline, 68 + 4 + 24 + 4, 0, "spline duration 0"});
  rows.push_back({"facing angle", spline, 68 + 4 + 20, bits(inf), "spline facing not finite"});
  rows.push_back({"spline point", spline, 68 + 4 + 24 + 12 + 20, bits(nan), "spline point not finite"});
  rows.push_back({"far spline point", spline, 68 + 4 + 24 + 12 + 20, bits(3.4e38f), "spline point out of range"});
  rows.push_back({"0 points", {"0 points", MOVEFLAG_SPLINE, 0x70000, 0, 108}, 0, 0, "spline with fewer than 4 points"});
  rows.push_back({"3 points", {"3 points", MOVEFLAG_SPLINE, 0x70000, 3, 144}, 0, 0, "spline with fewer than 4 points"});
  for (const Row& r : rows) {
    std::vector<uint8_t> bytes = Record(r.shape);
    if (r.at)
      Poke(bytes, r.at, r.bits);
    CDataStore checked, skip, plainRead;
    checked.SetBorrowed(bytes.data(), (uint32_t)bytes.size());
    skip.SetBorrowed(bytes.data(), (uint32_t)bytes.size());
    plainRead.SetBorrowed(bytes.data(), (uint32_t)bytes.size());
    CMovementStatus status;
    const char*     reason = nullptr;
    EXPECT_EQ(MovementReadStatusChecked(&checked, &status, &reason), 0) << r.name;
    EXPECT_STREQ(reason, r.reason) << r.name;
    MovementSkipStatus(&skip);
    EXPECT_EQ(checked.Tell(), skip.Tell()) << r.name;
    EXPECT_EQ(checked.Tell(), r.shape.wireBytes) << r.name;
    MovementReadStatus(&plainRead, &status);
    EXPECT_FALSE(plainRead.IsValid()) << r.name;
  }
  // Counts the message cannot hold: the error state, in 64 bits, before anything is taken.
  for (uint32_t count : {0x15555556u, 5u}) {
    std::vector<uint8_t> bytes = Record({"4", MOVEFLAG_SPLINE, 0x70000, 4, 156});
    bytes.resize(156);
    Poke(bytes, 68 + 4 + 24 + 8, count);
    CDataStore s;
    s.SetBorrowed(bytes.data(), (uint32_t)bytes.size());
    CMovementStatus status;
    const char*     reason = nullptr;
    EXPECT_EQ(MovementReadStatusChecked(&s, &status, &reason), -1) << count;
    EXPECT_EQ(status.path.PointCount(), 0u);
  }
}

TEST(MovementStatus, FacingsAreReducedAndThePitchClamped) {
  std::vector<uint8_t> bytes = Record({"plain", 0x1, 0, 0, 68});
  Poke(bytes, 20, -1.0f);
  Poke(bytes, 36, 7.0f);
  Poke(bytes, 40, 2.0f);
  CDataStore s;
  s.SetBorrowed(bytes.data(), (uint32_t)bytes.size());
  CMovementStatus status;
  MovementReadStatus(&s, &status);
  ASSERT_TRUE(s.IsValid());
  EXPECT_NEAR(status.localFacing, 6.2831853 - 1.0, 1e-6);
  EXPECT_NEAR(status.facing, 7.0 - 6.2831853, 1e-6);
  EXPECT_FLOAT_EQ(status.pitch, 1.5707964f);
}

namespace {
uint64_t s_clockNs;
uint64_t TestClock() { return s_clockNs; }
}  // namespace

// Written back the record has the same bytes but its elapsed time, which runs on the tick count.
TEST(MovementStatus, WritingGivesTheSameBytesWithTheElapsedTimeRunOn) {
  OsTimeSetMonotonicSource(TestClock);
  s_clockNs = 100000ull * 1000000;
  std::vector<uint8_t> bytes = Record({"spline", MOVEFLAG_SPLINE, 0x70000, 4, 156});
  bytes.resize(156);
  CDataStore in;
  in.SetBorrowed(bytes.data(), (uint32_t)bytes.size());
  CMovementStatus status;
  MovementReadStatus(&in, &status);
  ASSERT_TRUE(in.IsValid());
  EXPECT_EQ(status.startTick, 98500u);
  s_clockNs += 200ull * 1000000;
  CDataStore out;
  MovementWriteStatus(&out, status);
  out.Finalize();
  OsTimeSetMonotonicSource(nullptr);
  ASSERT_EQ(out.Size(), 156u);
  void* written = nullptr;
  out.GetDataInSitu(written, 156);
  std::vector<uint8_t> expect = bytes;
  Poke(expect, 68 + 4 + 24, uint32_t(1700));
  EXPECT_EQ(std::memcmp(written, expect.data(), 156), 0);
}

namespace {

// Holds none of its bytes in memory until a read asks for them; each fetch shows the stream
// from the position asked for to its end.
class FetchingStore : public CDataStore {
public:
  explicit FetchingStore(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {
    m_size = (uint32_t)m_bytes.size();
    m_read = 0;
  }
  ~FetchingStore() override { m_data = nullptr, m_alloc = 0; }
  int fetches = 0;

protected:
  bool InternalFetchRead(uint32_t pos, uint32_t, uint8_t*& data, uint32_t& base, uint32_t& alloc) override {
    ++fetches;
    data  = m_bytes.data() + pos;
    base  = pos;
    alloc = (uint32_t)m_bytes.size() - pos;
    return true;
  }

private:
  std::vector<uint8_t> m_bytes;
};

std::vector<uint8_t> Written(const CMovementStatus& status) {
  CDataStore out;
  MovementWriteStatus(&out, status);
  out.Finalize();
  void* bytes = nullptr;
  out.GetDataInSitu(bytes, out.Size());
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  return std::vector<uint8_t>(p, p + out.Size());
}

}  // namespace

// Values at the edges of what a record may hold read alike every way: from bytes in memory, into
// a status left with spline fields by a refused record or holding a spline path, and from a store
// that fetches its bytes. Each gives the same outcome, read position and status.
TEST(MovementStatus, EdgeValuesReadAlikeEveryWay) {
  auto bits = [](float f) { uint32_t u; std::memcpy(&u, &f, 4); return u; };
  const float halfPi = 1.5707964f;
  struct Row {
    const char* name;
    size_t      at;
    uint32_t    value;
    int         result;
    float       want;   // the float at `at` after an accepted read
  };
  const Row rows[] = {
      {"local facing -0", 20, 0x80000000u, 1, 0.0f},
      {"facing just below 2pi", 36, 0x40C90FDAu, 1, 6.2831850f},
      {"facing 2pi", 36, 0x40C90FDBu, 1, 0.0f},
      {"facing just below 0", 36, 0x80000001u, 1, 0.0f},
      {"pitch a quarter turn up", 40, bits(halfPi), 1, halfPi},
      {"pitch a quarter turn down", 40, bits(-halfPi), 1, -halfPi},
      {"pitch just past a quarter turn", 40, bits(halfPi) + 1, 1, halfPi},
      {"walk speed 2^-22", 52, 0x34800000u, 1, 1.0f / 4194304.0f},
      {"walk speed just below 2^-22", 52, 0x347FFFFFu, 0, 0.0f},
      {"turn rate -2^-22", 64, 0xB4800000u, 1, -1.0f / 4194304.0f},
      {"turn rate -denormal", 64, 0x80000001u, 0, 0.0f},
      {"fall time 2^31 - 1", 48, 0x7FFFFFFFu, 1, 0.0f},
      {"position largest finite", 24, 0x7F7FFFFFu, 1, 3.4028235e38f},
      {"position most negative finite", 28, 0xFF7FFFFFu, 1, -3.4028235e38f},
      {"position denormal", 32, 0x00000001u, 1, 1.4e-45f},
      {"every move flag but the spline", 44, ~MOVEFLAG_SPLINE, 1, 0.0f},
  };
  std::vector<uint8_t> splineBytes = Record({"spline", MOVEFLAG_SPLINE, 0x70000, 4, 156});
  std::vector<uint8_t> refusedBytes = splineBytes;
  Poke(refusedBytes, 68 + 4 + 24 + 4, uint32_t(0));   // duration 0
  for (const Row& r : rows) {
    std::vector<uint8_t> bytes = Record({"plain", 0x1, 0, 0, 68});
    Poke(bytes, r.at, r.value);
    int                  results[4];
    uint32_t             ends[4];
    std::vector<uint8_t> statuses[4];
    for (int way = 0; way < 4; ++way) {
      CMovementStatus status;
      const char*     reason = nullptr;
      if (way == 1 || way == 2) {
        CDataStore before;
        before.SetBorrowed(way == 1 ? refusedBytes.data() : splineBytes.data(), 156);
        MovementReadStatusChecked(&before, &status, &reason);
        ASSERT_NE(status.splineFlags, 0u);
        ASSERT_EQ(status.path.PointCount(), way == 1 ? 0u : 4u);
      }
      FetchingStore fetching(bytes);
      CDataStore    borrowed;
      borrowed.SetBorrowed(bytes.data(), (uint32_t)bytes.size());
      CDataStore* msg = way == 3 ? static_cast<CDataStore*>(&fetching) : &borrowed;
      results[way]  = MovementReadStatusChecked(msg, &status, &reason);
      ends[way]     = msg->Tell();
      statuses[way] = Written(status);
      EXPECT_EQ(status.splineFlags | status.duration | status.pointCount | status.path.PointCount(), 0u)
          << r.name << " way " << way;
      EXPECT_EQ(fetching.fetches, way == 3 ? 1 : 0) << r.name;
      EXPECT_EQ(reason == nullptr, results[way] == 1) << r.name << " way " << way;
      if (way == 0 && r.result == 1 && r.at != 44 && r.at != 48) {
        float got;
        std::memcpy(&got, statuses[0].data() + r.at, 4);
        EXPECT_NEAR(got, r.want, std::fabs(r.want) * 1e-7 + 1e-6) << r.name;
      }
    }
    EXPECT_EQ(results[0], r.result) << r.name;
    for (int way = 1; way < 4; ++way) {
      EXPECT_EQ(results[way], results[0]) << r.name << " way " << way;
      EXPECT_EQ(ends[way], 68u) << r.name << " way " << way;
      EXPECT_EQ(statuses[way], statuses[0]) << r.name << " way " << way;
    }
  }
}

// The short form refuses a record exactly when one of its nine floats has every exponent bit
// set, whichever float it is and whatever its sign and fraction.
TEST(MovementStatus, ShortFormRefusesExactlyTheNonFiniteFloats) {
  const uint32_t values[] = {0x7F800000u, 0xFF800000u, 0x7FC00000u, 0x7F800001u, 0xFFFFFFFFu,
                             0x7F7FFFFFu, 0xFF7FFFFFu, 0x00000001u, 0x80000000u, 0x3F800000u};
  for (size_t at = 8; at < 44; at += 4)
    for (uint32_t value : values) {
      std::vector<uint8_t> bytes = Record({"plain", 0x1, 0, 0, 68});
      bytes.resize(MOVESTATUS_SHORT_BYTES);
      Poke(bytes, at, value);
      CDataStore msg;
      msg.SetBorrowed(bytes.data(), (uint32_t)bytes.size());
      CMovementStatus status;
      MovementReadShortStatus(&msg, &status);
      bool finite = (~value & 0x7F800000u) != 0;
      EXPECT_EQ(msg.IsValid(), finite) << "offset " << at << " value " << std::hex << value;
      if (finite)
        EXPECT_TRUE(msg.IsRead()) << "offset " << at;
    }
}
