// Math library hot paths against hand-written baselines measured in the same run.
#include "Quillan/C34Matrix.h"
#include "Quillan/C44Matrix.h"
#include "Quillan/CDynTable.h"
#include "Quillan/CPriorityQ.h"

#include <benchmark/benchmark.h>

#include <queue>
#include <random>
#include <vector>

using namespace NQuillan;

namespace {

// Each library operation is timed beside a plain loop or standard container that gets equal input,
// built from fixed seeds or a simple counter. The transform and matrix pairs prepare their data
// outside the timed loop and copy raw floats into or out of the library types, which requires
// those types to be tightly packed floats. The queue and table pairs construct their container
// inside the loop, so allocation, growth and destruction are part of the time.
constexpr size_t kPoints   = 1000000;
constexpr size_t kMatrices = 4096;
constexpr int    kKeys     = 100000;
constexpr int    kAdds     = 1000000;

C34Matrix Placement() {
  C34Matrix m;
  // The axis already has unit length: 0.2304 + 0.36 + 0.4096 = 1.
  m.Rotation(0.7f, C3Vector(0.48f, 0.6f, 0.64f), true);
  m.Scale(1.5f);
  m.Translate(C3Vector(1, 2, 3));
  return m;
}

// The same count and seed give the same values, which is how both sides of a pair get equal input.
std::vector<float> RandomFloats(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(-100.0f, 100.0f);
  std::vector<float> v(n);
  for (float& f : v)
    f = u(rng);
  return v;
}

// The cast keeps all 32 bits of the draw, so about half of the keys are negative.
std::vector<int> RandomKeys() {
  std::mt19937 rng(11);
  std::vector<int> keys(kKeys);
  for (int& k : keys)
    k = static_cast<int>(rng());
  return keys;
}

// True for equal keys as well, so this is not a strict weak ordering and must not be handed to
// std::priority_queue or std::sort.
struct IntAtLeast {
  bool operator()(int a, int b) const { return a >= b; }
};

}  // namespace

// ---- C3Vector * C34Matrix over 1M points ---------------------------------------------------------
static void Ours_TransformPoints(benchmark::State& state) {
  std::vector<float>    raw = RandomFloats(kPoints * 3, 1);
  std::vector<C3Vector> in(kPoints), out(kPoints);
  // Fills the vectors from the flat array the baseline uses, three floats to a point; the cast to
  // void pointer marks the raw copy as intended.
  std::memcpy(static_cast<void*>(in.data()), raw.data(), raw.size() * sizeof(float));
  C34Matrix m = Placement();
  for (auto _ : state) {
    for (size_t i = 0; i < kPoints; ++i)
      out[i] = in[i] * m;
    benchmark::DoNotOptimize(out.data());
    // Makes the compiler treat the output as read, so the stores of each pass really happen.
    benchmark::ClobberMemory();
  }
}

static void Base_TransformPoints(benchmark::State& state) {
  std::vector<float> in = RandomFloats(kPoints * 3, 1), out(kPoints * 3);
  C34Matrix          pm = Placement();
  float              m[12];
  std::memcpy(m, &pm, sizeof m);
  // The twelve floats are taken as three rows followed by the translation d. Held in local
  // constants, they need not be reloaded after each store to the output.
  const float a0 = m[0], a1 = m[1], a2 = m[2], b0 = m[3], b1 = m[4], b2 = m[5];
  const float c0 = m[6], c1 = m[7], c2 = m[8], d0 = m[9], d1 = m[10], d2 = m[11];
  for (auto _ : state) {
    // The restrict promise holds because in and out are separate vectors.
    const float* __restrict p = in.data();
    float* __restrict       q = out.data();
    for (size_t i = 0; i < kPoints; ++i, p += 3, q += 3) {
      float x = p[0], y = p[1], z = p[2];
      // A row vector times the matrix: each output component takes one column, plus the
      // translation.
      q[0] = x * a0 + y * b0 + z * c0 + d0;
      q[1] = x * a1 + y * b1 + z * c1 + d1;
      q[2] = x * a2 + y * b2 + z * c2 + d2;
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}

// ---- C44Matrix product ---------------------------------------------------------------------------
static void Ours_MatrixProduct44(benchmark::State& state) {
  std::vector<float>     raw = RandomFloats(kMatrices * 16, 2);
  std::vector<C44Matrix> a(kMatrices), out(kMatrices);
  std::memcpy(static_cast<void*>(a.data()), raw.data(), raw.size() * sizeof(float));
  C44Matrix b;
  b.Rotation(0.3f, C3Vector(0, 0, 1), true);
  b.Translate(C3Vector(4, 5, 6));
  for (auto _ : state) {
    for (size_t i = 0; i < kMatrices; ++i)
      out[i] = a[i] * b;
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}

static void Base_MatrixProduct44(benchmark::State& state) {
  std::vector<float> a = RandomFloats(kMatrices * 16, 2), out(kMatrices * 16);
  C44Matrix          bm;
  bm.Rotation(0.3f, C3Vector(0, 0, 1), true);
  bm.Translate(C3Vector(4, 5, 6));
  float b[16];
  std::memcpy(b, &bm, sizeof b);
  for (auto _ : state) {
    for (size_t n = 0; n < kMatrices; ++n) {
      const float* __restrict x = &a[n * 16];
      float* __restrict       r = &out[n * 16];
      // Row i of x times column j of b, both stored row by row, so the operand order matches a[i]
      // * b in the library version.
      for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
          r[i * 4 + j] = x[i * 4] * b[j] + x[i * 4 + 1] * b[4 + j] + x[i * 4 + 2] * b[8 + j] + x[i * 4 + 3] * b[12 + j];
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}

// ---- priority queue: push then pop 100k keys -----------------------------------------------------
static void Ours_PriorityQueue(benchmark::State& state) {
  std::vector<int> keys = RandomKeys();
  for (auto _ : state) {
    CPriorityQ<int, IntAtLeast> q(32, 32);
    for (int k : keys)
      q.Push(k);
    int  out;
    long sum = 0;
    // Pop reports false once the queue is empty, which ends the loop; out is read only after a
    // successful pop. The sum doesn't depend on the order of the keys.
    while (q.Pop(out))
      sum += out;
    benchmark::DoNotOptimize(sum);
  }
}

static void Base_PriorityQueue(benchmark::State& state) {
  std::vector<int> keys = RandomKeys();
  for (auto _ : state) {
    std::priority_queue<int> q;
    for (int k : keys)
      q.push(k);
    long sum = 0;
    while (!q.empty()) {
      // The standard pop returns nothing, so the value has to be read first.
      sum += q.top();
      q.pop();
    }
    benchmark::DoNotOptimize(sum);
  }
}

// ---- 1M adds to a table with growth 32 -----------------------------------------------------------
static void Ours_TableAdd(benchmark::State& state) {
  for (auto _ : state) {
    CDynTable<int> t(32, 32);
    for (int i = 0; i < kAdds; ++i)
      t.Add(1, i);
    benchmark::DoNotOptimize(t.Ptr());
  }
}

static void Base_TableAdd(benchmark::State& state) {
  for (auto _ : state) {
    // No reserve call, so the vector's own growth is timed against the table's.
    std::vector<int> v;
    for (int i = 0; i < kAdds; ++i)
      v.push_back(i);
    benchmark::DoNotOptimize(v.data());
  }
}

BENCHMARK(Ours_TransformPoints);
BENCHMARK(Base_TransformPoints);
BENCHMARK(Ours_MatrixProduct44);
BENCHMARK(Base_MatrixProduct44);
BENCHMARK(Ours_PriorityQueue);
BENCHMARK(Base_PriorityQueue);
BENCHMARK(Ours_TableAdd);
BENCHMARK(Base_TableAdd);
