// Reading a thread-local slot against pthread_getspecific.
#include "Os/Tls.h"

#include <benchmark/benchmark.h>

#include <pthread.h>

namespace {

void Ours_TlsGetValue(benchmark::State& state) {
  static int value;
  // The slot is allocated and filled before the loop, so only the read is timed. It is freed
  // afterwards because slots are a shared resource.
  uint32_t index = OsTlsAlloc();
  OsTlsSetValue(index, &value);
  for (auto _ : state)
    benchmark::DoNotOptimize(OsTlsGetValue(index));
  OsTlsFree(index);
}

void Base_TlsGetValue(benchmark::State& state) {
  static int value;
  pthread_key_t key;
  pthread_key_create(&key, nullptr);
  // Stores a non-null pointer first, as in the other benchmark.
  pthread_setspecific(key, &value);
  for (auto _ : state)
    benchmark::DoNotOptimize(pthread_getspecific(key));
  pthread_key_delete(key);
}

}  // namespace

BENCHMARK(Ours_TlsGetValue);
BENCHMARK(Base_TlsGetValue);
