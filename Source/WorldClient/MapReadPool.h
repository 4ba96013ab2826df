// The read buffers of the terrain's background reads: a fixed set made on first use, the reads
// that wait for one in order of request, and one more buffer for reads made at once.
#pragma once

#include "Services/AsyncFileRead.h"
#include "YMem.h"
#include "stpl.h"

#include <cstdint>

template <uint32_t Count, uint32_t Size>
class TMapReadPool {
public:
  // badBuffer reports a buffer given back that is not one of the set, or is free already.
  TMapReadPool(const char* name, void (*badBuffer)(void* buffer)) : m_name(name), m_badBuffer(badBuffer) {}

  // A free buffer, or null while every one is out.
  uint8_t* Take() {
    if (!m_buffers[0]) {
      for (uint32_t i = 0; i < Count; ++i)
        m_free[i] = m_buffers[i] = Alloc();
      m_freeCount = Count;
    }
    return m_freeCount ? m_free[--m_freeCount] : nullptr;
  }

  // A buffer that is not one of the set, or is free already, is reported and changes nothing.
  void Return(void* buffer) {
    bool ours = false;
    for (uint8_t* b : m_buffers)
      ours |= b && b == buffer;
    for (uint32_t i = 0; i < m_freeCount; ++i)
      ours &= m_free[i] != buffer;
    if (!ours || m_freeCount >= Count) {
      m_badBuffer(buffer);
      return;
    }
    m_free[m_freeCount++] = static_cast<uint8_t*>(buffer);
  }

  // Gives the read a free buffer and queues it, or makes it wait for one.
  void Start(CAsyncObject* object) {
    object->buffer = Take();
    if (object->buffer)
      AsyncFileReadObject(object);
    else
      m_waiting.Link(object);   // not queued until a buffer is free
  }

  // Ends a read that has not completed (waiting while the worker reads it) and takes its buffer back.
  void Cancel(CAsyncObject* object) {
    if (!object->buffer)
      m_waiting.Unlink(object);
    AsyncFileReadDestroyObject(object);
    if (object->buffer)
      Return(object->buffer);
    object->buffer = nullptr;
  }

  // Ends a completed read: parse(bytes, size) when every byte came, else failed(); then the
  // buffer comes back, the read is destroyed, and owned and *entry (when it still names this
  // read) are cleared. entry() is asked only after the parse.
  template <class Parse, class Failed, class Entry>
  void Finish(CAsyncObject*& owned, Parse parse, Failed failed, Entry entry) {
    CAsyncObject* object = owned;
    if (object->status == ASYNCREAD_OK && object->bytesRead == object->size)
      parse(static_cast<const uint8_t*>(object->buffer), object->size);
    else
      failed();
    Return(object->buffer);
    AsyncFileReadDestroyObject(object);
    owned = nullptr;
    if (CAsyncObject** slot = entry())
      if (*slot == object)
        *slot = nullptr;
  }

  // Hands the free buffers to the waiting reads in order of request.
  void Poll() {
    while (CAsyncObject* object = m_waiting.Head()) {
      uint8_t* buffer = Take();
      if (!buffer)
        return;
      m_waiting.Unlink(object);
      object->buffer = buffer;
      AsyncFileReadObject(object);
    }
  }

  // The buffer of the reads made at once.
  uint8_t* SyncBuffer() {
    if (!m_sync)
      m_sync = Alloc();
    return m_sync;
  }

  // Frees every buffer once the set is back and nothing waits; false (nothing freed) otherwise.
  bool Release() {
    if ((m_buffers[0] && m_freeCount != Count) || !m_waiting.IsEmpty())
      return false;
    for (uint8_t*& b : m_buffers) {
      if (b)
        YMemFree(b, m_name, YERR_KIND_TYPE, 0);
      b = nullptr;
    }
    m_freeCount = 0;
    if (m_sync)
      YMemFree(m_sync, m_name, YERR_KIND_TYPE, 0);
    m_sync = nullptr;
    return true;
  }

private:
  uint8_t* Alloc() { return static_cast<uint8_t*>(YMemAlloc(Size, m_name, YERR_KIND_TYPE, 0)); }

  const char*                                     m_name;
  void                                            (*m_badBuffer)(void* buffer);
  uint8_t*                                        m_buffers[Count] = {};
  uint8_t*                                        m_free[Count]    = {};
  uint32_t                                        m_freeCount      = 0;
  uint8_t*                                        m_sync           = nullptr;
  TYList<CAsyncObject, &CAsyncObject::link>       m_waiting;
};
