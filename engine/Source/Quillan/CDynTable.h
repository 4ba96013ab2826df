// CDynTable: a growable array of plain elements on a CMemBlock. Capacity grows by at least
// `growth` elements and at least half the capacity; growth 0 fixes the capacity.
#pragma once

#include "Quillan/CMemBlock.h"

#include "YErr.h"

#include <cstring>
#include <limits>
#include <type_traits>
#include <typeinfo>

namespace NQuillan {

template <class T>
class CDynTable : public CMemBlock {
  static_assert(std::is_trivially_copyable_v<T>, "CDynTable holds plain elements");

public:
  // No name: the element type's name with line -2.
  CDynTable(uint32_t capacity = 32, uint32_t growth = 32, size_t header = 0, const char* name = nullptr,
            int line = -2);

  uint32_t Count   () const;                       // elements in use
  uint32_t Capacity() const { return m_capacity; }
  uint32_t Growth  () const { return m_growth; }
  T*       Ptr     () const { return static_cast<T*>(Data()); }
  T&       operator[](uint32_t i);
  const T& operator[](uint32_t i) const;

  // Adds n elements (zero-filled storage, or the fill value); false when the table cannot grow.
  bool     Add     (uint32_t n);
  bool     Add     (uint32_t n, const T& fill);
  // Removes count elements from index; an out-of-range request reports and returns false.
  bool     Remove  (uint32_t index, uint32_t count = 1);

protected:
  uint32_t m_growth;     // elements added at least when growing; 0 = fixed
  uint32_t m_capacity;   // elements allocated
  uint32_t iused;        // elements in use

private:
  bool     Reserve (uint32_t n);
  T&       Checked (uint32_t i) const;
};

// ---- template definitions ------------------------------------------------------------------------
template <class T>
CDynTable<T>::CDynTable(uint32_t capacity, uint32_t growth, size_t header, const char* name, int line)
    : CMemBlock(size_t(capacity) * sizeof(T), header, name ? name : typeid(T).name(), name ? line : -2),
      m_growth(growth), m_capacity(capacity), iused(0) {}

template <class T>
uint32_t CDynTable<T>::Count() const {
  YASSERT(IsValid());
  return iused;
}

// A bad index reports and, when the report returns (a debugger went on), yields a zeroed spare,
// never memory outside the table. The spare is the calling thread's own, zeroed again for every
// bad index, so what one caller writes into it reaches no other.
template <class T>
T& CDynTable<T>::Checked(uint32_t i) const {
  YASSERT(IsValid() && i < iused);
  if (IsValid() && i < iused)
    return Ptr()[i];
  thread_local T s_spare;
  std::memset(static_cast<void*>(&s_spare), 0, sizeof s_spare);
  return s_spare;
}

template <class T>
T& CDynTable<T>::operator[](uint32_t i) {
  return Checked(i);
}

template <class T>
const T& CDynTable<T>::operator[](uint32_t i) const {
  return Checked(i);
}

template <class T>
bool CDynTable<T>::Reserve(uint32_t n) {
  if (n > std::numeric_limits<uint32_t>::max() - iused)
    return false;
  uint32_t need = iused + n;
  if (need <= m_capacity)
    return true;
  if (m_growth == 0)
    return false;
  // At least the growth, and at least half the capacity: a large block moves on every resize,
  // so a purely linear step would make filling a table quadratic.
  uint32_t more = need - m_capacity;
  if (more < m_growth)
    more = m_growth;
  if (more < m_capacity / 2)
    more = m_capacity / 2;
  if (more > std::numeric_limits<uint32_t>::max() - m_capacity)
    more = need - m_capacity;
  uint32_t capacity = m_capacity + more;
  if (!SetSize(size_t(capacity) * sizeof(T), true))
    return false;
  m_capacity = capacity;
  return true;
}

template <class T>
bool CDynTable<T>::Add(uint32_t n) {
  if (n == 0)
    return true;
  if (n > m_capacity - iused && !Reserve(n))
    return false;
  iused += n;
  return true;
}

template <class T>
bool CDynTable<T>::Add(uint32_t n, const T& fill) {
  if (n == 0)
    return true;
  if ((n > m_capacity - iused) && !Reserve(n))
    return false;
  T* p = Ptr() + iused;
  for (uint32_t i = 0; i < n; ++i)
    p[i] = fill;
  iused += n;
  return true;
}

template <class T>
bool CDynTable<T>::Remove(uint32_t index, uint32_t count) {
  if (index > iused || count > iused - index) {
    YREPORTINDEX(Name(), uint64_t(index) + count, iused);
    return false;
  }
  if (iused == 0)
    return false;
  T* p = Ptr();
  std::memmove(static_cast<void*>(p + index), p + index + count, size_t(iused - index - count) * sizeof(T));
  iused -= count;
  return true;
}

}  // namespace NQuillan
