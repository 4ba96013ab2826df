// Internals shared by the matrix modules: element-wise arithmetic over the float fields.
#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>

namespace NQuillan {

template <class M>
constexpr size_t ElementCount() {
  static_assert(std::is_trivially_copyable_v<M> && sizeof(M) % sizeof(float) == 0);
  return sizeof(M) / sizeof(float);
}

// r[i] = op(a[i], b[i]) over every element of two matrices.
template <class M, class Op>
M ElementWise(const M& a, const M& b, Op op) {
  constexpr size_t n = ElementCount<M>();
  float x[n], y[n];
  std::memcpy(x, &a, sizeof a);
  std::memcpy(y, &b, sizeof b);
  for (size_t i = 0; i < n; ++i)
    x[i] = op(x[i], y[i]);
  M r = a;
  std::memcpy(&r, x, sizeof r);
  return r;
}

// r[i] = op(a[i]) over every element.
template <class M, class Op>
M ElementMap(const M& a, Op op) {
  constexpr size_t n = ElementCount<M>();
  float x[n];
  std::memcpy(x, &a, sizeof a);
  for (size_t i = 0; i < n; ++i)
    x[i] = op(x[i]);
  M r = a;
  std::memcpy(&r, x, sizeof r);
  return r;
}

template <class M>
bool ElementsEqual(const M& a, const M& b) {
  constexpr size_t n = ElementCount<M>();
  float x[n], y[n];
  std::memcpy(x, &a, sizeof a);
  std::memcpy(y, &b, sizeof b);
  for (size_t i = 0; i < n; ++i)
    if (!(x[i] == y[i]))
      return false;
  return true;
}

}  // namespace NQuillan
