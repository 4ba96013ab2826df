/*
 * Forwards event registration and background file reads to tables of function pointers that
 * another module installs. Each call loads its table pointer once and works with that copy, so a
 * concurrent change cannot switch tables halfway through a call. Tables are held by pointer, not
 * copied, and must outlive their use.
 */
#include "Os/OsHooks.h"

#include <atomic>

namespace {

std::atomic<const OSEVENTHOOKS*> s_eventHooks{nullptr};
std::atomic<const OSREADHOOKS*>  s_readHooks{nullptr};

}  // namespace

// ---- event system ----------------------------------------------------------------------------
void OsSetEventHooks(const OSEVENTHOOKS* hooks) {
  // Release pairs with the acquire loads below: a thread that sees the pointer also sees the
  // filled-in table.
  s_eventHooks.store(hooks, std::memory_order_release);
}

void OsEventRegister(uint32_t id, OSEVENTHANDLER handler) {
  if (const OSEVENTHOOKS* hooks = s_eventHooks.load(std::memory_order_acquire))
    hooks->registerHandler(id, handler);
}

void OsEventUnregister(uint32_t id, OSEVENTHANDLER handler) {
  if (const OSEVENTHOOKS* hooks = s_eventHooks.load(std::memory_order_acquire))
    hooks->unregisterHandler(id, handler);
}

// ---- background file reads -------------------------------------------------------------------
void OsSetReadHooks(const OSREADHOOKS* hooks) {
  s_readHooks.store(hooks, std::memory_order_release);
}

OSREAD* OsReadStart(FILE2REC* file, void* buffer, uint32_t size, OSREADDONE done, void* arg) {
  const OSREADHOOKS* hooks = s_readHooks.load(std::memory_order_acquire);
  // Without hooks, done is not called.
  return hooks ? hooks->start(file, buffer, size, done, arg) : nullptr;
}

void OsReadCancel(OSREAD* read) {
  const OSREADHOOKS* hooks = s_readHooks.load(std::memory_order_acquire);
  if (read && hooks)
    hooks->cancel(read);
}

int OsReadState(const OSREAD* read) {
  const OSREADHOOKS* hooks = s_readHooks.load(std::memory_order_acquire);
  // A null read counts as failed, so the result of OsReadStart can be passed in unchecked.
  return read && hooks ? hooks->state(read) : OS_READ_FAILED;
}
