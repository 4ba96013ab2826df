// Uncontended and read-shared costs of YRWLock against pthread_rwlock, and YCritSect against
// std::recursive_mutex.
#include "YLock.h"
#include "YRWLock.h"

#include <benchmark/benchmark.h>

#include <mutex>
#include <pthread.h>

namespace {

// Built on the first call. C++ makes the initialization of a local static thread-safe, so the
// eight reader threads may race to this call and still get one lock.
YRWLock&          SharedLock()  { static YRWLock s_lock; return s_lock; }
pthread_rwlock_t  s_baseShared = PTHREAD_RWLOCK_INITIALIZER;

void Ours_RWLockExclusive(benchmark::State& state) {
  YRWLock lock;
  for (auto _ : state) {
    // Leave gets the same argument as Enter: 1 for the exclusive pair here, 0 for the shared pairs
    // below.
    lock.Enter(1);
    // Makes the compiler assume memory is read and written here, so it cannot carry values in
    // registers across the locked region.
    benchmark::ClobberMemory();
    lock.Leave(1);
  }
}

void Base_RWLockExclusive(benchmark::State& state) {
  pthread_rwlock_t lock = PTHREAD_RWLOCK_INITIALIZER;
  for (auto _ : state) {
    pthread_rwlock_wrlock(&lock);
    benchmark::ClobberMemory();
    pthread_rwlock_unlock(&lock);
  }
}

void Ours_RWLockShared(benchmark::State& state) {
  YRWLock lock;
  for (auto _ : state) {
    lock.Enter(0);
    benchmark::ClobberMemory();
    lock.Leave(0);
  }
}

void Base_RWLockShared(benchmark::State& state) {
  pthread_rwlock_t lock = PTHREAD_RWLOCK_INITIALIZER;
  for (auto _ : state) {
    pthread_rwlock_rdlock(&lock);
    benchmark::ClobberMemory();
    pthread_rwlock_unlock(&lock);
  }
}

void Ours_RWLockShared8Readers(benchmark::State& state) {
  // Unlike the single-threaded cases, which own a lock on the stack, the threads here all take the
  // same one, so the cost of sharing it is part of the result.
  YRWLock& lock = SharedLock();
  for (auto _ : state) {
    lock.Enter(0);
    benchmark::ClobberMemory();
    lock.Leave(0);
  }
}

void Base_RWLockShared8Readers(benchmark::State& state) {
  for (auto _ : state) {
    pthread_rwlock_rdlock(&s_baseShared);
    benchmark::ClobberMemory();
    pthread_rwlock_unlock(&s_baseShared);
  }
}

void Ours_CritSectEnterLeave(benchmark::State& state) {
  YCritSect sect;
  for (auto _ : state) {
    sect.Enter();
    benchmark::ClobberMemory();
    sect.Leave();
  }
}

void Base_CritSectEnterLeave(benchmark::State& state) {
  std::recursive_mutex mutex;
  for (auto _ : state) {
    mutex.lock();
    benchmark::ClobberMemory();
    mutex.unlock();
  }
}

}  // namespace

BENCHMARK(Ours_RWLockExclusive);
BENCHMARK(Base_RWLockExclusive);
BENCHMARK(Ours_RWLockShared);
BENCHMARK(Base_RWLockShared);
// Wall time is reported because time a thread spends blocked on a lock would not show up as CPU
// time.
BENCHMARK(Ours_RWLockShared8Readers)->Threads(8)->UseRealTime();
BENCHMARK(Base_RWLockShared8Readers)->Threads(8)->UseRealTime();
BENCHMARK(Ours_CritSectEnterLeave);
BENCHMARK(Base_CritSectEnterLeave);
