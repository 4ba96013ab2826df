// CSimpleNamedRegion: a region that is also a script object with a registered name (textures and
// font strings). The name lives in the kind's registry and as a script global; a new name
// replaces the old one in both. Main thread only.
#pragma once

#include "Frame/CSimpleRegion.h"
#include "FrameScript/FrameScript_Object.h"

#include <cstdint>

class CStatus;
class XMLNode;

class CSimpleNamedRegion : public FrameScript_Object, public CSimpleRegion {
public:
                          CSimpleNamedRegion(CSimpleFrame* frame, uint32_t drawlayer, bool show);

  const char*             GetName() override              { return m_name; }
  // Names and "$parent" references are expanded against the region's frame.
  CLayoutFrame*           GetLayoutFrameByName(const char* name) override;
  void                    UnregisterName() override       { SetName(nullptr, 0); }

  // false when the name is empty or the kind's registry already holds it (the region is then
  // left without a name).
  bool                    SetName(const char* name, uint32_t context);
  // The node's "name", expanded; a taken name is a warning naming the kind.
  void                    SetNameFromXML(const XMLNode* node, CStatus* status);

  char*                   m_name;
  uint32_t                m_nameContext;

protected:
  // The kind's registry and the word for it in messages ("Texture", "FontString").
  virtual bool            AddToRegistry     (const char* name, uint32_t context) = 0;
  virtual void            RemoveFromRegistry(const char* name, uint32_t context) = 0;
  virtual const char*     KindName          () const = 0;
};
