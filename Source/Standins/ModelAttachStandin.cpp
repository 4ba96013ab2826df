// Owner: engine/Source/Model/ModelAttach.cpp
#include "Standins/ModelStandin.h"
#include "Standins/Standins.h"

namespace {

// Stand-in models know no link point past this one.
constexpr uint32_t LINKPOINT_LIMIT = 64;

}  // namespace

// Appends without looking for an earlier child, so one link point can hold several. A zero scale
// is refused like a null child, and link points run from 0 to 63.
int ModelAttach(HMODEL parent, uint32_t linkPoint, HMODEL child, float scale) {
  StandinsRecord("ModelAttach(%u)", linkPoint);
  CModelStandin* to = ModelStandinObject(parent);
  if (!to || !child || scale == 0.0f || linkPoint >= LINKPOINT_LIMIT)
    return 0;
  // The attachment keeps its own duplicate of the handle, which a detach or the model's destructor
  // closes.
  to->m_attachments.push_back({HandleDuplicate(child), linkPoint, scale});
  return 1;
}

int ModelHasLinkPoint(HMODEL model, uint32_t linkPoint) { return model && linkPoint < LINKPOINT_LIMIT; }

int ModelDetachLinkPoint(HMODEL model, uint32_t linkPoint) {
  StandinsRecord("ModelDetachLinkPoint(%u)", linkPoint);
  CModelStandin* from = ModelStandinObject(model);
  if (!from)
    return 0;
  std::vector<CModelStandin::Attachment>& list = from->m_attachments;
  // The index moves on only past entries that stay, because erase shifts the next one into place.
  // With link points 5, 5, 7, detaching 5 erases index 0 twice and then steps over 7.
  for (size_t i = 0; i < list.size();) {
    if (list[i].linkPoint != linkPoint) {
      ++i;
      continue;
    }
    HandleClose(list[i].child);
    list.erase(list.begin() + (ptrdiff_t)i);
  }
  return 1;
}

void ModelDetachAll(HMODEL model) {
  StandinsRecord("ModelDetachAll");
  CModelStandin* from = ModelStandinObject(model);
  if (!from)
    return;
  // The handles are closed first, since clear alone would drop them unclosed.
  for (const CModelStandin::Attachment& a : from->m_attachments)
    HandleClose(a.child);
  from->m_attachments.clear();
}
