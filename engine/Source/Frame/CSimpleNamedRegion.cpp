/*
 * Keeps a region's name in step in three places: its own copy, the registry of its kind and the
 * script globals. SetName does the work for the XML and unregister paths, and names from outside
 * are expanded against the owning frame first.
 */
#include "Frame/CSimpleNamedRegion.h"

#include "Frame/SimpleFrameRegistry.h"
#include "FrameXML/XMLTree.h"

#include "Base/Status.h"
#include "YStr.h"

namespace {
constexpr uint32_t NAME_BYTES = 1024;
}  // namespace

CSimpleNamedRegion::CSimpleNamedRegion(CSimpleFrame* frame, uint32_t drawlayer, bool show)
    : CSimpleRegion(frame, drawlayer, show), m_name(nullptr), m_nameContext(0) {}

bool CSimpleNamedRegion::SetName(const char* name, uint32_t context) {
  if (m_name) {
    // Both removals read m_name, so they must come before the delete, and the registry needs the
    // context the name was added with.
    UnregisterScriptObject(m_name);
    RemoveFromRegistry(m_name, m_nameContext);
    delete[] m_name;
    m_name = nullptr;
  }
  // The registry is asked before anything is allocated, so a refused name leaves nothing to undo.
  if (!name || !*name || !AddToRegistry(name, context))
    return false;
  size_t length = YStrLen(name);
  m_name        = new char[length + 1];
  YStrCopy(m_name, name, length + 1);
  m_nameContext = context;
  RegisterScriptObject(m_name);
  return true;
}

void CSimpleNamedRegion::SetNameFromXML(const XMLNode* node, CStatus* status) {
  const char* name = node->GetAttributeByName("name");
  if (!name || !*name)
    return;
  char expanded[NAME_BYTES];
  SimpleFrameRegistry_ExpandName(name, m_frame, expanded, sizeof expanded);
  if (!SetName(expanded, 0))
    status->Append(1, "%s named '%s' already registered", KindName(), expanded);
}

CLayoutFrame* CSimpleNamedRegion::GetLayoutFrameByName(const char* name) {
  char expanded[NAME_BYTES];
  SimpleFrameRegistry_ExpandName(name, m_frame, expanded, sizeof expanded);
  return CSimpleRegion::GetLayoutFrameByName(expanded);
}
