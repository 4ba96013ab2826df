// CPriorityQ: a binary heap on a CDynTable. Element 0 is a placeholder; queued elements live at
// 1 .. iused - 1. B(a, b) is true when a may stand above b (leaves the queue no later than b).
#pragma once

#include "Quillan/CDynTable.h"
#include "Quillan/CMath.h"

#include <cstdint>
#include <type_traits>

namespace NQuillan {

template <class T, class B>
class CPriorityQ : public CDynTable<T> {
public:
  CPriorityQ(uint32_t capacity = 32, uint32_t growth = 32, const char* name = nullptr, int line = -2);

  uint32_t Used () const { return this->iused; }
  uint32_t Count() const;                 // queued elements
  bool     Push (const T& x);             // false when the table cannot grow
  bool     Pop  (T& out);                 // false when the queue is empty
  const T* Top  () const;                 // null when empty

private:
  // 1 when the right child comes first, which then replaces left. Which child comes first is
  // what a branch predictor cannot guess: for integers and pointers the choice is made by masks.
  uint32_t PickRight(const T& right, T& left) const {
    uint32_t pick = m_before(right, left) ? 1u : 0u;
    if constexpr (std::is_integral_v<T> || std::is_pointer_v<T>) {
      uintptr_t mask = (uintptr_t)0 - pick;
      uintptr_t r = (uintptr_t)right, l = (uintptr_t)left;
      left = (T)((r & mask) | (l & ~mask));
    } else if (pick) {
      left = right;
    }
    return pick;
  }

  [[no_unique_address]] B m_before;
};

// ---- template definitions ------------------------------------------------------------------------
template <class T, class B>
CPriorityQ<T, B>::CPriorityQ(uint32_t capacity, uint32_t growth, const char* name, int line)
    : CDynTable<T>(capacity, growth, 0, name, line), m_before() {
  YASSERTTEXT(this->IsValid(), "\"CPriorityQ<T, B>: construction of base class failed.\"");
  bool grown = this->Add(1);
  YASSERTTEXT(grown, "Grow()");
}

template <class T, class B>
uint32_t CPriorityQ<T, B>::Count() const {
  YASSERT(Used() > 0);
  return Used() > 0 ? Used() - 1 : 0;
}

template <class T, class B>
bool CPriorityQ<T, B>::Push(const T& x) {
  if (Used() == 0 || !this->Add(1))
    return false;
  T*       e = this->Ptr();
  uint32_t n = this->iused - 1;
  while (n > 1 && m_before(x, e[n / 2])) {
    e[n] = e[n / 2];
    n /= 2;
  }
  e[n] = x;
  return true;
}

template <class T, class B>
bool CPriorityQ<T, B>::Pop(T& out) {
  if (Used() < 2)
    return false;
  T* e = this->Ptr();
  out  = e[1];
  T last = e[--this->iused];
  uint32_t used = this->iused;
  if (used < 2)
    return true;
  uint32_t i = 1;
  for (;;) {
    uint32_t c = 2 * i;
    if (c >= used)
      break;
    T child = e[c];
    if (c + 1 < used)
      c += PickRight(e[c + 1], child);
    if (m_before(last, child))
      break;
    e[i] = child;
    i    = c;
  }
  e[i] = last;
  return true;
}

template <class T, class B>
const T* CPriorityQ<T, B>::Top() const {
  return Used() < 2 ? nullptr : this->Ptr() + 1;
}

}  // namespace NQuillan
