/*
 * Checks property blocks that are selected per thread: PropGet and PropSet work on the block the
 * calling thread has selected, and without one a read gives 0.
 */
#include "Base/Prop.h"

#include <gtest/gtest.h>

#include <thread>

TEST(Prop, BlocksAreZeroFilledAndPerThread) {
  EXPECT_EQ(PropGet(0), 0u);   // no block selected
  PropSet(3, 9);
  HPROPCONTEXT block = PropCreate();
  PropSelectContext(block);
  EXPECT_EQ(PropGetSelectedContext(), block);
  for (uint32_t id = 0; id < PROP_COUNT; ++id)
    EXPECT_EQ(PropGet(id), 0u);
  PropSet(0, 42);
  PropSet(PROP_COUNT - 1, 7);
  EXPECT_EQ(PropGet(0), 42u);
  EXPECT_EQ(PropGet(PROP_COUNT - 1), 7u);
  // A new thread starts with nothing selected. Once it selects the same block it sees 42, so the
  // selection is per thread but the values are shared.
  std::thread other([block] {
    EXPECT_EQ(PropGet(0), 0u);
    PropSelectContext(block);
    EXPECT_EQ(PropGet(0), 42u);
  });
  other.join();
  // Deselected before the delete, so this thread keeps no selection of a freed block.
  PropSelectContext(nullptr);
  EXPECT_EQ(PropGet(0), 0u);
  PropDelete(block);
  PropDelete(nullptr);
}

#ifdef NDEBUG
TEST(Prop, IdsPastTheBlockReadZeroAndWriteNothing) {
  HPROPCONTEXT block = PropCreate();
  PropSelectContext(block);
  PropSet(PROP_COUNT, 5);
  EXPECT_EQ(PropGet(PROP_COUNT), 0u);
  EXPECT_EQ(PropGet(0xFFFFFFFF), 0u);
  PropSelectContext(nullptr);
  PropDelete(block);
}
#else
TEST(Prop, IdsPastTheBlockAreAsserted) {
  HPROPCONTEXT block = PropCreate();
  PropSelectContext(block);
  EXPECT_DEATH(PropGet(PROP_COUNT), "id < PROP_COUNT");
  PropSelectContext(nullptr);
  PropDelete(block);
}
#endif
