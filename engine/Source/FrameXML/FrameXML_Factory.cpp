/*
 * Turns a layout element into a live frame: the element's name picks a creation function from one
 * table, and the new frame then loads itself from the same element. A second table maps names to
 * the elements of virtual frames and holds only plain pointers to them. Both tables use one key
 * form, so insertions and lookups go through the same conversion. Frame types have to be
 * registered before the first frame is created, and the virtual table has to be emptied before the
 * trees behind its elements are freed.
 */
#include "FrameXML/FrameXML_Factory.h"

#include "Frame/CSimpleButton.h"
#include "Frame/CSimpleCheckbox.h"
#include "Frame/CSimpleEditBox.h"
#include "Frame/CSimpleFontString.h"
#include "Frame/CSimpleFrame.h"
#include "Frame/CSimpleHTML.h"
#include "Frame/CSimpleMessageFrame.h"
#include "Frame/CSimpleMessageScrollFrame.h"
#include "Frame/CSimpleModel.h"
#include "Frame/CSimpleScrollFrame.h"
#include "Frame/CSimpleSlider.h"
#include "Frame/CSimpleStatusBar.h"
#include "Frame/CSimpleTexture.h"
#include "Frame/SimpleFrameRegistry.h"
#include "FrameXML/FrameXML.h"
#include "FrameXML/XMLTree.h"

#include "Base/Status.h"
#include "YErr.h"

#include <cctype>
#include <string>
#include <unordered_map>

namespace {

// Names compare without case: keys are kept in upper case, "/" as "\".
std::string Key(const char* name) {
  // A null name becomes the empty key, because a std::string must not be built from null.
  std::string key(name ? name : "");
  // "Interface/button" becomes "INTERFACE\BUTTON". The cast to unsigned char is needed because
  // toupper is undefined for negative values, which a plain char above 127 can have.
  for (char& c : key)
    c = c == '/' ? '\\' : (char)std::toupper((unsigned char)c);
  return key;
}

// The table is built on first use, so it exists whenever a registration runs, even one made during
// static initialisation.
std::unordered_map<std::string, FRAMEFACTORYFUNC>& Factories() {
  static std::unordered_map<std::string, FRAMEFACTORYFUNC> factories;
  return factories;
}

// The elements belong to their parsed trees, so an entry left here after its tree is freed would
// dangle.
std::unordered_map<std::string, const XMLNode*>& Virtuals() {
  static std::unordered_map<std::string, const XMLNode*> virtuals;
  return virtuals;
}

// A constructor has no address to store, so each type gets a small function with the
// FRAMEFACTORYFUNC signature. A null parent is handed on as it is.
CSimpleFrame* CreateSimpleFrame(CSimpleFrame* parent) { return new CSimpleFrame(parent); }
CSimpleFrame* CreateSimpleButton(CSimpleFrame* parent) { return new CSimpleButton(parent); }
CSimpleFrame* CreateSimpleCheckbox(CSimpleFrame* parent) { return new CSimpleCheckbox(parent); }
CSimpleFrame* CreateSimpleEditBox(CSimpleFrame* parent) { return new CSimpleEditBox(parent); }
CSimpleFrame* CreateSimpleMessageFrame(CSimpleFrame* parent) { return new CSimpleMessageFrame(parent); }
CSimpleFrame* CreateSimpleHTML(CSimpleFrame* parent) { return new CSimpleHTML(parent); }
CSimpleFrame* CreateSimpleMessageScrollFrame(CSimpleFrame* parent) {
  return new CSimpleMessageScrollFrame(parent, SCROLLINGMESSAGE_DEFAULT_LINES);
}
CSimpleFrame* CreateSimpleModel(CSimpleFrame* parent) { return new CSimpleModel(parent); }
CSimpleFrame* CreateSimpleScrollFrame(CSimpleFrame* parent) { return new CSimpleScrollFrame(parent); }
CSimpleFrame* CreateSimpleSlider(CSimpleFrame* parent) { return new CSimpleSlider(parent); }
CSimpleFrame* CreateSimpleStatusBar(CSimpleFrame* parent) { return new CSimpleStatusBar(parent); }

// Each class gives its method table; the script host registers them at every interface load.
void SetScriptMethodTables() {
  CSimpleTexture::RegisterScriptMethods();
  CSimpleFontString::RegisterScriptMethods();
  CSimpleFrame::RegisterScriptMethods();
  CSimpleButton::RegisterScriptMethods();
  CSimpleCheckbox::RegisterScriptMethods();
  CSimpleEditBox::RegisterScriptMethods();
  CSimpleHTML::RegisterScriptMethods();
  CSimpleMessageFrame::RegisterScriptMethods();
  CSimpleMessageScrollFrame::RegisterScriptMethods();
  CSimpleModel::RegisterScriptMethods();
  CSimpleScrollFrame::RegisterScriptMethods();
  CSimpleSlider::RegisterScriptMethods();
  CSimpleStatusBar::RegisterScriptMethods();
}

}  // namespace

// ---- frame types -------------------------------------------------------------------------------
int FrameXML_RegisterFactory(const char* name, FRAMEFACTORYFUNC create) {
  // emplace leaves an existing entry alone, so the first function stays. "BUTTON" after "Button"
  // counts as a duplicate, since both give the same key.
  if (!Factories().emplace(Key(name), create).second) {
    YASSERT(!"Frame type is already registered");
    return 0;
  }
  return 1;
}

// Call FrameXML_UnregisterFactories before calling this again; otherwise each name below is still
// in the table and runs into the duplicate assertion.
int FrameXML_RegisterDefaultFactories() {
  SetScriptMethodTables();
  FrameXML_RegisterFactory("Button", CreateSimpleButton);
  FrameXML_RegisterFactory("CheckButton", CreateSimpleCheckbox);
  FrameXML_RegisterFactory("EditBox", CreateSimpleEditBox);
  FrameXML_RegisterFactory("Frame", CreateSimpleFrame);
  FrameXML_RegisterFactory("MessageFrame", CreateSimpleMessageFrame);
  FrameXML_RegisterFactory("Model", CreateSimpleModel);
  FrameXML_RegisterFactory("ScrollFrame", CreateSimpleScrollFrame);
  FrameXML_RegisterFactory("ScrollingMessageFrame", CreateSimpleMessageScrollFrame);
  FrameXML_RegisterFactory("Slider", CreateSimpleSlider);
  FrameXML_RegisterFactory("SimpleHTML", CreateSimpleHTML);
  FrameXML_RegisterFactory("StatusBar", CreateSimpleStatusBar);
  return 1;
}

// Empties the creation table only; the script method tables set during registration are not
// touched here.
void FrameXML_UnregisterFactories() { Factories().clear(); }

void FrameXML_RegisterFrameTypes() { FrameXML_RegisterDefaultFactories(); }
void FrameXML_Destroy() { FrameXML_UnregisterFactories(); }

// ---- creation ------------------------------------------------------------------------------------
CSimpleFrame* FrameXML_CreateFrame(const XMLNode* node, CSimpleFrame* parent, CStatus* status) {
  // Has to come first, as the messages below are appended without another null test.
  if (!status)
    status = FrameXML_GetDefaultStatus();
  const char* type = node->GetName();
  const char* name = node->GetAttributeByName("name");
  if (FrameXML_GetDebugLevel() > 0) {
    if (name && *name)
      status->Append(1, "-- Creating %s named %s", type, name);
    else
      status->Append(1, "-- Creating unnamed %s", type);
  }
  // The type is checked before the parent is looked up, so an unknown element leaves without a
  // parent message and without creating anything.
  auto factory = Factories().find(Key(type));
  if (factory == Factories().end()) {
    status->Append(1, "Unknown frame type: %s", type);
    return nullptr;
  }
  const char* parentName = node->GetAttributeByName("parent");
  // The attribute replaces the caller's parent even when the lookup fails: the frame is then
  // created with a null parent, not under the frame passed in.
  if (parentName && *parentName) {
    parent = SimpleFrameRegistry_GetFrame(parentName, 0);
    if (!parent)
      status->Append(1, "Couldn't find frame parent: %s", parentName);
  }
  CSimpleFrame* frame = factory->second(parent);
  if (!frame) {
    status->Append(1, "Unable to create frame type: %s", type);
    return nullptr;
  }
  // No result of the three load steps is looked at, so a frame whose element has bad entries is
  // still returned.
  frame->LoadXMLName(node, status);
  frame->LoadXML(node, status);
  frame->PostLoadXML(node, status);
  CLayoutFrame::ResizePending();
  return frame;
}

// ---- virtual frames --------------------------------------------------------------------------------
void FrameXML_AddVirtual(const XMLNode* node, const char* name, CStatus* status) {
  if (!status)
    status = FrameXML_GetDefaultStatus();
  if (FrameXML_GetDebugLevel() > 0)
    status->Append(1, "-- Added virtual frame %s", name);
  // After "Panel", adding "PANEL" keeps the first element and logs the second spelling.
  if (!Virtuals().emplace(Key(name), node).second)
    status->Append(1, "Virtual object named %s already exists", name);
}

// Gives null for an unknown name. The element is borrowed from its tree and must not be kept
// beyond that tree's life.
const XMLNode* FrameXML_GetVirtual(const char* name) {
  auto found = Virtuals().find(Key(name));
  return found == Virtuals().end() ? nullptr : found->second;
}

void FrameXML_ClearVirtuals() { Virtuals().clear(); }
