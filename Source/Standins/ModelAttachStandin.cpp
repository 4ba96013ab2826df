// Owner: engine/Source/Model/ModelAttach.cpp
#include "Standins/ModelStandin.h"
#include "Standins/Standins.h"

namespace {

// Stand-in models know no link point past this one.
constexpr uint32_t LINKPOINT_LIMIT = 64;

}  // namespace

int ModelAttach(HMODEL parent, uint32_t linkPoint, HMODEL child, float scale) {
  StandinsRecord("ModelAttach(%u)", linkPoint);
  CModelStandin* to = ModelStandinObject(parent);
  if (!to || !child || scale == 0.0f || linkPoint >= LINKPOINT_LIMIT)
    return 0;
  to->m_attachments.push_back({HandleDuplicate(child), linkPoint, scale});
  return 1;
}

int ModelHasLinkPoint(HMODEL model, uint32_t linkPoint) { return model && linkPoint < LINKPOINT_LIMIT; }
