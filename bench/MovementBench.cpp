// The movers against plain loops, same run:
// - Idle1000: MovementIdle over 1000 listed, levitating remote movers (a third each moving
//   straight, strafing and turning while moving), logs closed, 16 ms per idle event, against a
//   bare loop calling CMovement::PlotMove for the same kinds of movers.
// - ReadStatus68: MovementReadStatus of a 68-byte record against a hand-written little-endian
//   reader of the same fields.
#include "Base/CDataStore.h"
#include "Object/Movement/Movement.h"
#include "Os/Time.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using NQuillan::C3Vector;

// Times a step of many movers and the parsing of one movement record, each against a simple loop.
// The mover pair runs on a fake clock, installed before the movement module starts and removed
// after it is destroyed, so start times and steps do not depend on real time. Only the first
// benchmark advances that clock; its baseline derives elapsed time from a step count. The record
// pair decodes the same bytes from memory.
constexpr uint32_t MOVERS  = 1000;
constexpr uint32_t STEP_MS = 16;
// 2048 steps of 16 ms are 32,768 ms, so a mover at the run speed of 7 gets about 229 units away
// before it is put back.
constexpr uint32_t RESTART = 2048;   // idle events before the movers go back to their start

uint64_t s_clockNs = 1000000000ull;
uint64_t Clock() { return s_clockNs; }

std::vector<std::unique_ptr<CMovement>> MakeMovers(bool listed) {
  std::vector<std::unique_ptr<CMovement>> movers;
  for (uint32_t i = 0; i < MOVERS; ++i) {
    // Movers start one unit apart in y, and the last argument also differs for each one.
    auto m = std::make_unique<CMovement>(C3Vector(0.0f, (float)i, 0.0f), 0.0f, 0xF130000000000000ull + i);
    m->m_walkSpeed = 2.5f, m->m_runSpeed = 7.0f, m->m_swimSpeed = 4.7f, m->m_turnRate = 3.1415927f;
    m->m_moveFlags |= MOVEFLAG_LEVITATE;
    uint32_t now = MovementCurrentTime();
    // Of 1000 movers, 334 take case 0 and 333 each of the other two.
    switch (i % 3) {
      case 0: m->MoveStart(now, 1); break;
      case 1: m->StrafeStart(now, 1); break;
      default: m->MoveStart(now, 1), m->TurnStart(now, 1); break;
    }
    if (listed)
      m->AddToMoverList();
    movers.push_back(std::move(m));
  }
  return movers;
}

void Restart(std::vector<std::unique_ptr<CMovement>>& movers) {
  uint32_t now = MovementCurrentTime();
  for (auto& m : movers) {
    // Only x and z are reset; y keeps the movers apart. The anchors are updated after the
    // position, so that they follow the new place.
    m->m_position = C3Vector(0.0f, m->m_position.y, 0.0f);
    m->UpdateAnchors(now);
  }
}

void Ours_Idle1000(benchmark::State& state) {
  OsTimeSetMonotonicSource(Clock);
  MovementSetHooks(nullptr);
  MovementInitialize("", 1);
  auto     movers = MakeMovers(true);
  uint32_t steps  = 0;
  for (auto _ : state) {
    if (++steps % RESTART == 0) {
      state.PauseTiming();
      Restart(movers);
      state.ResumeTiming();
    }
    // 16 ms is 16,000,000 ns. The clock has to move before the idle call, which would otherwise
    // see no time pass.
    s_clockNs += STEP_MS * 1000000ull;
    MovementIdle(nullptr, nullptr);
  }
  // The movers are destroyed while the module is still initialised, and the real clock returns
  // last.
  movers.clear();
  MovementDestroy();
  OsTimeSetMonotonicSource(nullptr);
}
BENCHMARK(Ours_Idle1000);

void Base_Idle1000(benchmark::State& state) {
  OsTimeSetMonotonicSource(Clock);
  MovementSetHooks(nullptr);
  MovementInitialize("", 1);
  auto     movers = MakeMovers(false);
  uint32_t steps  = 0, start = MovementCurrentTime();
  for (auto _ : state) {
    if (++steps % RESTART == 0) {
      state.PauseTiming();
      // Elapsed time is steps * 16 ms counted from start. Step 1 gives 16; at step 2048 start
      // moves ahead by 32,768, so that step gives 0 and the next one 16 again.
      start = MovementCurrentTime() + steps * STEP_MS;
      for (auto& m : movers)
        m->m_moveStartTime = start;
      state.ResumeTiming();
    }
    uint32_t moveTime = MovementCurrentTime() + steps * STEP_MS - start;
    for (auto& m : movers) {
      C3Vector d;
      m->PlotMove(moveTime, &d);
      // The position is rebuilt from the anchor each time, not accumulated, so a restart needs
      // only new start times.
      m->m_position = m->m_anchorPosition + d;
    }
    benchmark::DoNotOptimize(movers.front()->m_position);
  }
  movers.clear();
  MovementDestroy();
  OsTimeSetMonotonicSource(nullptr);
}
BENCHMARK(Base_Idle1000);

// ---- the record ------------------------------------------------------------------------------------
std::vector<uint8_t> Record() {
  std::vector<uint8_t> b;
  auto put = [&b](const auto& v) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&v);
    b.insert(b.end(), p, p + sizeof v);
  };
  put(uint64_t(0));
  for (float f : {1.0f, 2.0f, 3.0f, 0.5f, 1.0f, 2.0f, 3.0f, 0.5f, 0.0f})
    put(f);
  put(uint32_t(MOVEFLAG_FORWARD | MOVEFLAG_TIME_VALID));
  put(uint32_t(0));
  for (float f : {2.5f, 7.0f, 4.7f, 3.14f})
    put(f);
  return b;
}

void Ours_ReadStatus68(benchmark::State& state) {
  std::vector<uint8_t> bytes = Record();
  CMovementStatus      status;
  CDataStore           msg;
  msg.SetBorrowed(bytes.data(), (uint32_t)bytes.size());
  for (auto _ : state) {
    // Rewinds the store; without this the second pass would start at the end of the record.
    msg.Seek(0);
    MovementReadStatus(&msg, &status);
    benchmark::DoNotOptimize(status.turnRate);
  }
}
BENCHMARK(Ours_ReadStatus68);

// Members follow the record's order. They are filled one by one, so padding at the end of the
// struct does not matter.
struct PlainStatus {
  uint64_t transport;
  float    local[4], pos[3], facing, pitch;
  uint32_t flags, fallTime;
  float    speeds[4];
};

void Base_ReadStatus68(benchmark::State& state) {
  std::vector<uint8_t> bytes = Record();
  PlainStatus          status;
  for (auto _ : state) {
    const uint8_t* p  = bytes.data();
    size_t         at = 0;
    // Each read checks the remaining length, and the offset advances even when the copy is
    // skipped, so reads after a short one fail too. The last float here starts at 64, and 64 + 4
    // just fits 68.
    auto get = [&](auto& v) {
      if (at + sizeof v <= bytes.size())
        std::memcpy(&v, p + at, sizeof v);
      at += sizeof v;
    };
    get(status.transport);
    for (float& f : status.local)
      get(f);
    for (float& f : status.pos)
      get(f);
    get(status.facing), get(status.pitch), get(status.flags), get(status.fallTime);
    for (float& f : status.speeds)
      get(f);
    benchmark::DoNotOptimize(status.speeds[3]);
  }
}
BENCHMARK(Base_ReadStatus68);

}  // namespace
