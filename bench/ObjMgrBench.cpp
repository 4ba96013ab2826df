// The object manager against plain containers, same run:
// - Values200Units: one update of 200 units, 8 fields each, no handlers, against a loop that
//   decodes the same masks and values into flat arrays found through std::unordered_map.
// - ItemChurn1000: 1,000 items created by one update and destroyed by 1,000 destroy messages,
//   against malloc + memset + unordered_map insert and erase of records of the same size.
// - CompressedUpdate: message 487 against zlib's uncompress followed by the 169 handler.
// - ObjectPtr5000: ClntObjMgrObjectPtr of each of 5,000 objects against unordered_map::find.
#include "Base/CDataStore.h"
#include "Net/NetClient/NetClient.h"
#include "ObjectAlloc/ObjectAlloc.h"
#include "ObjectMgrClient/ObjMgrClasses.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "ObjectMgrClient/Test/ClientObjects.h"
#include "Services/SysMessage.h"
#include "world/ObjUpdateBuilder.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>
#include <zlib.h>

namespace {

using testpeer::Bytes;
using testpeer::ObjUpdateBuilder;

constexpr uint64_t UNIT_BASE = 0xF130000000000000ull;
constexpr uint64_t ITEM_BASE = 0x4000000000000000ull;
constexpr uint32_t UNITS     = 200;
constexpr uint32_t LOOKUPS   = 5000;
constexpr uint32_t ITEMS     = 1000;

NetClient*  s_net;
ClntObjMgr* s_mgr;

// s_mgr doubles as the "already started" flag, so each benchmark can call this through its own
// setup and only the first call does any work. The manager and the objects put into it then stay
// for the whole process, shared by the benchmarks that run later.
void Start() {
  if (s_mgr)
    return;
  ClientObjectsStartShared();
  s_net = new NetClient;
  s_net->Initialize();
  s_mgr = ClientObjectsBind(s_net);
}

// The message is set up over the body's own bytes, so the body has to stay unchanged until the
// handler returns. An id other than the two update messages falls through to the destroy handler.
int Run(uint32_t id, const Bytes& body) {
  CDataStore msg;
  msg.SetBorrowed(body.data(), (uint32_t)body.size());
  switch (id) {
    case SMSG_UPDATE_OBJECT:            return ClntObjMgrHandleUpdateObject(1, &msg);
    case SMSG_COMPRESSED_UPDATE_OBJECT: return ClntObjMgrHandleCompressedUpdate(1, &msg);
    default:                            return ClntObjMgrHandleDestroyObject(&msg);
  }
}

// Packs all the create blocks into one message. The second argument of Create and of CreateFields
// has to agree, here 3 for both.
void CreateUnits(uint64_t base, uint32_t count) {
  ObjUpdateBuilder b;
  for (uint32_t i = 0; i < count; ++i)
    b.Create(base + i, 3, ObjUpdateBuilder::CreateFields(base + i, 3));
  Run(SMSG_UPDATE_OBJECT, b.Body());
}

// Built on first use. It also creates the 200 units in the manager, so the value blocks name
// objects that exist before anything is timed. Both the measured handler and the baseline loop
// decode these same bytes.
const Bytes& ValuesBody() {
  static Bytes body;
  if (body.empty()) {
    ObjUpdateBuilder b;
    // Eight fields per unit spread over several mask words: field 22 is bit 22 of word 0, field 54
    // is bit 22 of word 1 (54 - 32), and field 177 is bit 17 of word 5 (177 - 160).
    for (uint32_t i = 0; i < UNITS; ++i)
      b.Values(UNIT_BASE + i, {{22, i}, {23, 1}, {24, 2}, {27, 3}, {32, 60}, {54, 8}, {151, 9}, {177, 7}});
    body = b.Body();
    Start();
    CreateUnits(UNIT_BASE, UNITS);
  }
  return body;
}

// ---- values ----------------------------------------------------------------------------------------------
void Ours_Values200Units(benchmark::State& state) {
  const Bytes& body = ValuesBody();
  for (auto _ : state)
    benchmark::DoNotOptimize(Run(SMSG_UPDATE_OBJECT, body));
}
BENCHMARK(Ours_Values200Units);

// Takes the pointer by reference and moves it past the word. The copy goes through memcpy because
// words are not aligned in the stream: with a 4-byte count, then 1 byte of type, 8 of guid and 1
// of mask count, the first mask starts at offset 14.
uint32_t Read32(const uint8_t*& p) {
  uint32_t v;
  memcpy(&v, p, 4);
  p += 4;
  return v;
}

void Base_Values200Units(benchmark::State& state) {
  const Bytes& body = ValuesBody();
  std::unordered_map<uint64_t, std::vector<uint32_t>> objects;
  // 184 slots per unit hold the highest field sent, 177. The map also has to contain each guid in
  // the body, because the decode loop uses the result of find directly.
  for (uint32_t i = 0; i < UNITS; ++i)
    objects[UNIT_BASE + i].assign(184, 0);
  for (auto _ : state) {
    const uint8_t* p = body.data();
    uint32_t       n = Read32(p);
    for (uint32_t b = 0; b < n; ++b) {
      ++p;   // block type
      uint64_t guid;
      memcpy(&guid, p, 8);
      p += 8;
      uint32_t words[20];
      // One byte gives the number of mask words. All the masks come before the first value, so
      // they are gathered in words before any field is written.
      uint32_t m = *p++;
      for (uint32_t w = 0; w < m; ++w)
        words[w] = Read32(p);
      uint32_t* fields = objects.find(guid)->second.data();
      // Values follow in ascending field order. Clearing the lowest set bit each time visits just
      // the fields present: word 0 yields 22, 23, 24 and 27, then word 1 yields 32 and 54. The
      // loop ends at zero, for which __builtin_ctz has no defined result.
      for (uint32_t w = 0; w < m; ++w)
        for (uint32_t bits = words[w]; bits; bits &= bits - 1)
          fields[w * 32 + __builtin_ctz(bits)] = Read32(p);
    }
    benchmark::DoNotOptimize(p);
  }
}
BENCHMARK(Base_Values200Units);

// ---- churn -----------------------------------------------------------------------------------------------
struct ChurnBodies {
  Bytes              create;
  // One message per item, in the order in which the create message lists them.
  std::vector<Bytes> destroys;
};

const ChurnBodies& Churn() {
  static ChurnBodies c;
  // create is assigned last and marks the whole set as built, so destroys is filled exactly once.
  if (c.create.empty()) {
    Start();
    ObjUpdateBuilder b;
    for (uint32_t i = 0; i < ITEMS; ++i) {
      b.Create(ITEM_BASE + i, 1, ObjUpdateBuilder::CreateFields(ITEM_BASE + i, 1));
      c.destroys.push_back(ObjUpdateBuilder::Destroy(ITEM_BASE + i));
    }
    c.create = b.Body();
  }
  return c;
}

void Ours_ItemChurn1000(benchmark::State& state) {
  const ChurnBodies& c = Churn();
  for (auto _ : state) {
    Run(SMSG_UPDATE_OBJECT, c.create);
    // Each pass removes everything it created, so the next pass can create the same guids again.
    for (const Bytes& d : c.destroys)
      Run(SMSG_DESTROY_OBJECT, d);
  }
}
BENCHMARK(Ours_ItemChurn1000);

void Base_ItemChurn1000(benchmark::State& state) {
  const ChurnBodies& c = Churn();
  // Asks the object manager for its record size for type 1, the type the items are created with,
  // so malloc and memset handle as many bytes.
  size_t             bytes = ObjMgrRecordBytes(1);
  std::unordered_map<uint64_t, void*> objects;
  for (auto _ : state) {
    for (uint32_t i = 0; i < ITEMS; ++i) {
      void* record = malloc(bytes);
      memset(record, 0, bytes);
      objects.emplace(ITEM_BASE + i, record);
    }
    // The map must be empty again before the next pass: emplace does not replace an existing key,
    // and the new record would then have no owner to free it.
    for (uint32_t i = 0; i < ITEMS; ++i) {
      auto it = objects.find(ITEM_BASE + i);
      free(it->second);
      objects.erase(it);
    }
    benchmark::DoNotOptimize(c.create.data());
  }
}
BENCHMARK(Base_ItemChurn1000);

// ---- compressed --------------------------------------------------------------------------------------------
const Bytes& CompressedBody() {
  static Bytes body;
  if (body.empty()) {
    // Called for its side effect of creating the units, which the compressed update then
    // addresses.
    ValuesBody();
    ObjUpdateBuilder b;
    for (uint32_t i = 0; i < UNITS; ++i)
      b.Values(UNIT_BASE + i, {{22, i}, {23, 1}, {24, 2}, {27, 3}, {32, 60}, {54, 8}, {151, 9}, {177, 7}});
    body = b.Compressed();
  }
  return body;
}

void Ours_CompressedUpdate(benchmark::State& state) {
  const Bytes& body = CompressedBody();
  for (auto _ : state)
    benchmark::DoNotOptimize(Run(SMSG_COMPRESSED_UPDATE_OBJECT, body));
}
BENCHMARK(Ours_CompressedUpdate);

void Base_CompressedUpdate(benchmark::State& state) {
  const Bytes& body = CompressedBody();
  uint32_t     size;
  // The body starts with the inflated size in 4 bytes, and the zlib stream follows. Reading it
  // here lets the output buffer be allocated once, outside the timed loop.
  memcpy(&size, body.data(), 4);
  Bytes inflated(size);
  for (auto _ : state) {
    // uncompress reads dest as the buffer's capacity and overwrites it with the length produced,
    // so it is set again on each pass.
    uLongf dest = size;
    uncompress(inflated.data(), &dest, body.data() + 4, body.size() - 4);
    benchmark::DoNotOptimize(Run(SMSG_UPDATE_OBJECT, inflated));
  }
}
BENCHMARK(Base_CompressedUpdate);

// ---- lookups -------------------------------------------------------------------------------------------------
constexpr uint64_t LOOKUP_BASE = 0xF140000000000000ull;

// These guids start at a base of their own, so the 5,000 objects do not collide with the 200 units
// of the value benchmarks, which may be in the manager at the same time.
void LookupObjects() {
  static bool made;
  if (made)
    return;
  Start();
  CreateUnits(LOOKUP_BASE, LOOKUPS);
  made = true;
}

void Ours_ObjectPtr5000(benchmark::State& state) {
  LookupObjects();
  for (auto _ : state)
    for (uint32_t i = 0; i < LOOKUPS; ++i)
      benchmark::DoNotOptimize(ClntObjMgrObjectPtr(__FILE__, __LINE__, LOOKUP_BASE + i));
}
BENCHMARK(Ours_ObjectPtr5000);

void Base_ObjectPtr5000(benchmark::State& state) {
  std::unordered_map<uint64_t, void*> objects;
  // Every key maps to the same address; the loop reads the mapped pointer but never follows it.
  for (uint32_t i = 0; i < LOOKUPS; ++i)
    objects[LOOKUP_BASE + i] = &objects;
  for (auto _ : state)
    for (uint32_t i = 0; i < LOOKUPS; ++i)
      benchmark::DoNotOptimize(objects.find(LOOKUP_BASE + i)->second);
}
BENCHMARK(Base_ObjectPtr5000);

}  // namespace
