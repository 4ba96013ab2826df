/*
 * Checks reference-counted handles, where a handle is the address of its object. HandleCreate
 * takes the first reference, HandleDuplicate adds one, and HandleClose drops one and deletes the
 * object with the last. HandleCompare orders handles by address, which lets them be sorted.
 */
#include "Base/Handle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Counts its destruction through a pointer to the test's own variable, which is still readable
// once the object is gone.
struct Counted : CHandleObject {
  explicit Counted(int* deaths) : m_deaths(deaths) {}
  ~Counted() override { ++*m_deaths; }
  int* m_deaths;
};

}  // namespace

TEST(Handle, ReferencesAndDeletion) {
  int deaths = 0;
  Counted* object = new Counted(&deaths);
  HOBJECT  h      = HandleCreate(object);
  EXPECT_EQ(HandleToPointer(h), object);
  EXPECT_EQ(object->m_refcount, 1);
  EXPECT_EQ(HandleDuplicate(h), h);
  EXPECT_EQ(object->m_refcount, 2);
  EXPECT_EQ(HandleDuplicate(nullptr), nullptr);
  HandleClose(h);
  EXPECT_EQ(deaths, 0);
  HandleClose(h);
  EXPECT_EQ(deaths, 1);
}

TEST(Handle, CompareIsATotalOrderOverFarAddresses) {
  // Addresses more than 2^33 apart broke the shifted difference; a static and a heap object
  // lie far apart on x86-64.
  static CHandleObject s_far;
  std::vector<std::unique_ptr<CHandleObject>> heap;
  std::vector<HOBJECT> handles = {&s_far};
  for (int i = 0; i < 8; ++i) {
    heap.push_back(std::make_unique<CHandleObject>());
    handles.push_back(heap.back().get());
  }
  // These two addresses belong to no object, so the comparison must work on the pointer value
  // without reading through it.
  HOBJECT stack = reinterpret_cast<HOBJECT>(uintptr_t(0x7FFF00000000));
  HOBJECT low   = reinterpret_cast<HOBJECT>(uintptr_t(0x1000));
  handles.push_back(stack);
  handles.push_back(low);
  for (HOBJECT a : handles) {
    EXPECT_EQ(HandleCompare(a, a), 0);
    for (HOBJECT b : handles) {
      int ab = HandleCompare(a, b);
      EXPECT_EQ(ab, -HandleCompare(b, a));
      EXPECT_EQ(ab < 0, reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b));
    }
  }
  std::sort(handles.begin(), handles.end(), [](HOBJECT a, HOBJECT b) { return HandleCompare(a, b) < 0; });
  EXPECT_TRUE(std::is_sorted(handles.begin(), handles.end(), std::less<HOBJECT>()));
}

TEST(HandleDeathTest, NullCreateAndOverClose) {
  EXPECT_DEATH(HandleCreate(nullptr), "ptr");
  CHandleObject* object = new CHandleObject;
  // A new object has no reference until HandleCreate, so closing it trips the check. That happens
  // in a child process, which is why the object still has to be deleted here.
  EXPECT_DEATH(HandleClose(object), "m_refcount > 0");
  delete object;
}
