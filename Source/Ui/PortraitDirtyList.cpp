// The portraits' dirty list: DIRTYFACE nodes in queue order, spent nodes kept for reuse.
#include "Ui/CGPortraitButton.h"

#include <initializer_list>

namespace {

struct DIRTYFACE {
  DIRTYFACE*        next;
  uint64_t          guid;
};

DIRTYFACE* s_first = nullptr;
DIRTYFACE* s_last  = nullptr;
// Spent nodes, linked through the same next field; QueueDirty takes from here before it allocates.
DIRTYFACE* s_free  = nullptr;

}  // namespace

// A GUID already waiting keeps its place, so the queue holds it once.
void CGPortraitButton::QueueDirty(uint64_t guid) {
  for (DIRTYFACE* node = s_first; node; node = node->next)
    if (node->guid == guid)
      return;
  DIRTYFACE* node = s_free;
  if (node)
    s_free = node->next;
  else
    node = new DIRTYFACE;
  node->next = nullptr;
  node->guid = guid;
  if (s_last)
    s_last->next = node;
  else
    s_first = node;
  s_last = node;
}

bool CGPortraitButton::TakeDirty(uint64_t* guid) {
  DIRTYFACE* node = s_first;
  if (!node)
    return false;
  s_first = node->next;
  // Without this reset the next QueueDirty would link its node behind one that is already on the
  // free list.
  if (!s_first)
    s_last = nullptr;
  *guid      = node->guid;
  node->next = s_free;
  s_free     = node;
  return true;
}

uint32_t CGPortraitButton::DirtyCount() {
  uint32_t count = 0;
  for (DIRTYFACE* node = s_first; node; node = node->next)
    ++count;
  return count;
}

void CGPortraitButton::FreeDirtyList() {
  for (DIRTYFACE** list : {&s_first, &s_free})
    while (DIRTYFACE* node = *list) {
      *list = node->next;
      delete node;
    }
  // Both heads are null by now; a stale s_last would make QueueDirty write into a deleted node.
  s_last = nullptr;
}
