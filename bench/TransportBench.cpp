// The transport list against a plain loop, same run:
// - ListUpdate50Keyed10Paths: TransportListUpdate over 50 key-frame transports (8 keys each)
//   and 10 map-object transports (two paths of 12 points each), mirrored through update
//   messages, against a loop over flat arrays that does the same key search, interpolation,
//   rotation and spline evaluation directly.
#include "BenchTemp.h"
#include "Base/CDataStore.h"
#include "DB/DBClient/ClientDB.h"
#include "DbcWrite.h"
#include "Net/NetClient/NetClient.h"
#include "Object/ObjectClient/TransportList.h"
#include "ObjectAlloc/ObjectAlloc.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "ObjectMgrClient/Test/ClientObjects.h"
#include "Quillan/C3Spline.h"
#include "Services/SysMessage.h"
#include "DB/DBClient/DBCaches.h"
#include "YFile2.h"
#include "world/ObjUpdateBuilder.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

using NQuillan::C3Vector;
using testpeer::ObjUpdateBuilder;

// Times one 16 ms step of the transport list against the same movement worked out over flat
// arrays. The setup writes key frames and path nodes to database files, loads them, and creates 60
// transports through one object update message, after which the library case only advances the
// clock. The plain case takes its positions from the same two generator functions, so both sides
// follow the same tracks. Key times, path numbers and the speed of 20 appear in both the setup and
// the plain case and have to be changed together.
constexpr uint32_t KEYED   = 50;
constexpr uint32_t PATHED  = 10;
constexpr uint32_t KEYS    = 8;
constexpr uint32_t POINTS  = 12;
constexpr uint32_t STEP_MS = 16;
constexpr uint64_t GO_BASE = 0xF110000000000000ull;

struct KEY {
  uint32_t time;
  C3Vector position;
};

// Spaces the eight keys evenly on a circle of radius 50, shifted along x by the transport's index
// and rising 2 per key. Key 2 of transport 0 lies a quarter turn round, at about (0, 50, 4).
C3Vector KeyPosition(uint32_t transport, uint32_t key) {
  float a = (float)key / KEYS * 6.2831853f;
  return C3Vector(50.0f * cosf(a) + transport, 50.0f * sinf(a), 2.0f * key);
}

C3Vector PathPoint(uint32_t transport, uint32_t path, uint32_t point) {
  return C3Vector(100.0f * point, 30.0f * (float)path + transport, 5.0f * sinf((float)point));
}

void WriteTables(const std::string& dir) {
  std::filesystem::create_directories(dir + "/DBFilesClient");
  DbcWriter keys(*DbcFindLayout("TransportAnimation.dbc"));
  int32_t   id = 1;
  for (uint32_t t = 0; t < KEYED; ++t)
    for (uint32_t k = 0; k < KEYS; ++k) {
      C3Vector p = KeyPosition(t, k);
      // Keys are 1500 ms apart, so the last one falls at 10,500 ms, which the plain loop uses as
      // the length of the cycle.
      keys.AddRow().Int("ID", id++).Int("TransportEntry", 1000 + t).Int("TimeMs", k * 1500)
          .Float("Position", 0, p.x).Float("Position", 1, p.y).Float("Position", 2, p.z);
    }
  keys.Write(dir + "/DBFilesClient/TransportAnimation.dbc");
  DbcWriter nodes(*DbcFindLayout("TaxiPathNode.dbc"));
  id = 1;
  for (uint32_t t = 0; t < PATHED; ++t)
    for (uint32_t path = 0; path < 2; ++path)
      for (uint32_t n = 0; n < POINTS; ++n) {
        C3Vector p = PathPoint(t, path, n);
        // Each transport owns two consecutive path IDs: transport 0 has 1 and 2, transport 9 has
        // 19 and 20. Start derives the same numbers for its records.
        nodes.AddRow().Int("ID", id++).Int("PathID", 1 + t * 2 + path).Float("Position", 0, p.x)
            .Float("Position", 1, p.y).Float("Position", 2, p.z);
      }
  nodes.Write(dir + "/DBFilesClient/TaxiPathNode.dbc");
}

struct Fixture {
  NetClient   net;
  ClntObjMgr* mgr = nullptr;
};

// Builds the world on the first call and returns the same fixture afterwards. It is allocated once
// and never freed, so the address of net that is given to ClientObjectsBind stays valid for the
// whole run.
Fixture& Start() {
  static Fixture* s_fixture = [] {
    auto* f = new Fixture;
    std::string dir = BenchTempDir("qor-transport");
    WriteTables(dir);
    YFileSetBasePath(dir.c_str());
    YFileRescanBaseDir();
    g_transportAnimationDB.Load();
    g_taxiPathNodeDB.Load();
    ClientObjectsStartShared();
    f->net.Initialize();
    f->mgr = ClientObjectsBind(&f->net);
    ObjUpdateBuilder b;
    for (uint32_t t = 0; t < KEYED + PATHED; ++t) {
      bool              keyed = t < KEYED;
      int32_t           entry = keyed ? (int32_t)(1000 + t) : (int32_t)(2000 + t);
      GameObjectStats_C stats{};
      stats.m_type = keyed ? 11 : 15;
      if (!keyed) {
        // Turns the overall index into the path transport's own: t = 53 gives i = 3 and paths 7
        // and 8, the ones WriteTables filled for it.
        uint32_t i      = t - KEYED;
        stats.m_data[0] = (int32_t)(1 + i * 2);
        stats.m_data[1] = (int32_t)(2 + i * 2);
        stats.m_data[2] = 20;
      }
      // The record is stored before the update message is handled, under the entry number that the
      // object's field 3 carries.
      g_gameObjectCache.StoreRecord(stats, entry);
      uint64_t         guid   = GO_BASE + t;
      testpeer::Fields fields = ObjUpdateBuilder::CreateFields(guid, 5, {{3, (uint32_t)entry}});
      b.Create(guid, 5, fields);
    }
    testpeer::Bytes body = b.Body();
    CDataStore      msg;
    msg.PutData(body.data(), (uint32_t)body.size());
    msg.Finalize();
    // Checking the count as well as the result makes sure that all 60 objects joined the transport
    // list; otherwise the benchmark would time a shorter one.
    if (!ClntObjMgrHandleUpdateObject(1, &msg) || TransportListCount() != KEYED + PATHED) {
      fprintf(stderr, "transport fixture: %u transports (%s)\n", TransportListCount(), ClntObjMgrLastUpdateError());
      abort();
    }
    return f;
  }();
  return *s_fixture;
}

void Ours_ListUpdate50Keyed10Paths(benchmark::State& state) {
  Start();
  uint32_t now = 0;
  for (auto _ : state) {
    now += STEP_MS;
    TransportListUpdate(now, STEP_MS * 0.001f);
  }
}
BENCHMARK(Ours_ListUpdate50Keyed10Paths);

// The same work over flat arrays: a key search from the last key, interpolation and the
// rotation of the identity quaternion for each keyed transport; the path choice, the spline
// frame and the facing for each path transport.
struct PlainKeyed {
  KEY      keys[KEYS];
  float    rotation[4] = {0, 0, 0, 1};
  C3Vector placed      = C3Vector(0.0f);
  // Index of the key found last time. The next search starts here, so it usually ends on the first
  // or second step.
  uint32_t current = 0;
  C3Vector position, direction;
  float    speed = 0.0f;
};

struct PlainPathed {
  NQuillan::C3SplineCatmullRom paths[2];
  uint32_t duration[2];
  C3Vector position;
  float    facing = 0.0f;
};

void Base_ListUpdate50Keyed10Paths(benchmark::State& state) {
  std::vector<PlainKeyed>  keyed(KEYED);
  std::vector<PlainPathed> pathed(PATHED);
  for (uint32_t t = 0; t < KEYED; ++t)
    for (uint32_t k = 0; k < KEYS; ++k)
      keyed[t].keys[k] = {k * 1500, KeyPosition(t, k)};
  for (uint32_t t = 0; t < PATHED; ++t)
    for (uint32_t path = 0; path < 2; ++path) {
      C3Vector points[POINTS];
      for (uint32_t n = 0; n < POINTS; ++n)
        points[n] = PathPoint(t, path, n);
      pathed[t].paths[path].SetPoints(points, POINTS);
      // Travel time in milliseconds at 20 units per second: a length of 1,000 gives 50,000.
      pathed[t].duration[path] = (uint32_t)std::lround(pathed[t].paths[path].Length() / 20.0 * 1000.0);
    }
  uint32_t now = 0;
  for (auto _ : state) {
    now += STEP_MS;
    float elapsed = STEP_MS * 0.001f;
    for (PlainKeyed& k : keyed) {
      // The remainder stays below the last key's time, so the last key never starts a segment. At
      // now = 10,512 the result is 12: the search moves on from key 6 through key 7 to key 0.
      uint32_t t = now % k.keys[KEYS - 1].time;
      uint32_t c = k.current;
      // KEYS + 1 steps are enough to come round to any segment from any starting key.
      for (uint32_t step = 0; step <= KEYS; ++step) {
        uint32_t n = c + 1 < KEYS ? c + 1 : 0;
        if (k.keys[c].time <= t && t < k.keys[n].time)
          break;
        c = n;
      }
      k.current  = c;
      uint32_t n = c + 1 < KEYS ? c + 1 : 0;
      // Fraction of the way from key c to key n: t = 2000 lies between 1500 and 3000 and gives 500
      // / 1500, a third.
      double   f = (double)(t - k.keys[c].time) / (double)(k.keys[n].time - k.keys[c].time);
      C3Vector o((float)((1 - f) * k.keys[c].position.x + f * k.keys[n].position.x),
                 (float)((1 - f) * k.keys[c].position.y + f * k.keys[n].position.y),
                 (float)((1 - f) * k.keys[c].position.z + f * k.keys[n].position.z));
      const float* q = k.rotation;
      float x = q[0], y = q[1], z = q[2], w = q[3];
      // The three rows of the quaternion's rotation matrix. For the identity they are the unit
      // axes and p equals o, but the arithmetic is still carried out because it is part of the
      // work being compared.
      C3Vector r0(1 - 2 * y * y - 2 * z * z, 2 * x * y + 2 * z * w, 2 * x * z - 2 * y * w);
      C3Vector r1(2 * x * y - 2 * z * w, 1 - 2 * z * z - 2 * x * x, 2 * y * z + 2 * x * w);
      C3Vector r2(2 * x * z + 2 * y * w, 2 * y * z - 2 * x * w, 1 - 2 * y * y - 2 * x * x);
      C3Vector p = k.placed + r0 * o.x + r1 * o.y + r2 * o.z;
      C3Vector moved = p - k.position;
      float    d     = sqrtf(C3Vector::Dot(moved, moved));
      k.speed        = d / elapsed;
      // Below this distance the previous direction is kept, which avoids dividing by zero when the
      // transport has not moved.
      if (d >= 1.0f / (1 << 22))
        k.direction = moved * (1.0f / d);
      k.position = p;
    }
    for (PlainPathed& m : pathed) {
      uint64_t d1 = m.duration[0], d2 = m.duration[1];
      // One cycle is a 20 s stop, the first path, another 20 s stop and the second path. With both
      // durations at 50,000 it lasts 140,000 ms; t = 45,000 is halfway along path 0 and t =
      // 115,000 halfway along path 1. The order of the tests keeps the unsigned subtractions from
      // going below zero, and a path of zero duration never reaches its division.
      uint64_t t  = now % (d1 + d2 + 40000);
      uint32_t path = 0;
      float    u    = 0.0f;
      if (t < 20000) {
      } else if (t < d1 + 20000) {
        u = (float)((double)(t - 20000) / (double)d1);
      } else if (t < d1 + 40000) {
        path = 1;
      } else {
        path = 1;
        u    = (float)((double)(t - d1 - 40000) / (double)d2);
      }
      NQuillan::C34Matrix frame;
      m.paths[path].Frame(u, frame, NQuillan::SPLINE_ARCLENGTH);
      m.position = C3Vector(frame.d0, frame.d1, frame.d2);
      // The facing is opposite to the frame's first row: a row of (0, 1) gives -pi/2. If the row
      // has almost no horizontal part, the old facing stays.
      double x = frame.a0, y = frame.a1, length = std::sqrt(x * x + y * y);
      if (length >= 1.0 / (1 << 22))
        m.facing = (float)std::atan2(-y / length, -x / length);
    }
    benchmark::DoNotOptimize(keyed.data());
    benchmark::DoNotOptimize(pathed.data());
  }
}
BENCHMARK(Base_ListUpdate50Keyed10Paths);

}  // namespace
