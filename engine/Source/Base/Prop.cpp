#include "Base/Prop.h"

#include "YErr.h"
#include "YMem.h"

struct PROPBLOCK {
  uint32_t value[PROP_COUNT];
};

namespace {

// The thread's current block. A thread-local variable needs no slot to be allocated, so the
// block works on every thread from the start; PropInitialize only resets the caller's value.
thread_local PROPBLOCK* t_selected = nullptr;

// Out-of-range ids are a caller's fault: asserted in debug builds, harmless in release builds.
void PropCheckId([[maybe_unused]] uint32_t id) {
#ifndef NDEBUG
  YASSERT(id < PROP_COUNT);
#endif
}

}  // namespace

void PropInitialize() {
  t_selected = nullptr;
}

void PropDestroy() {
  t_selected = nullptr;
}

HPROPCONTEXT PropCreate() {
  return static_cast<PROPBLOCK*>(YMemAlloc(sizeof(PROPBLOCK), __FILE__, __LINE__, YMEM_ZEROFILL));
}

void PropDelete(HPROPCONTEXT block) {
  if (!block)
    return;
  if (t_selected == block)
    t_selected = nullptr;
  YMemFree(block, __FILE__, __LINE__, 0);
}

void PropSelectContext(HPROPCONTEXT block) {
  t_selected = block;
}

HPROPCONTEXT PropGetSelectedContext() {
  return t_selected;
}

uint32_t PropGet(uint32_t id) {
  PROPBLOCK* block = t_selected;
  if (!block)
    return 0;
  if (id >= PROP_COUNT) {
    PropCheckId(id);
    return 0;
  }
  return block->value[id];
}

void PropSet(uint32_t id, uint32_t value) {
  PROPBLOCK* block = t_selected;
  if (!block)
    return;
  if (id >= PROP_COUNT) {
    PropCheckId(id);
    return;
  }
  block->value[id] = value;
}
