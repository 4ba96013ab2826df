// FrameXML_Factory: the frame types that layout files name by element name, the creation of a
// frame from its element, and the registry of virtual frames (templates) of the current load.
// Type and virtual names compare without case. Main thread only.
#pragma once

#include <cstdint>

class CSimpleFrame;
class CStatus;
class XMLNode;

// ---- types -----------------------------------------------------------------------------------
// A new frame under parent (or none), or null on failure.
typedef CSimpleFrame* (*FRAMEFACTORYFUNC)(CSimpleFrame* parent);

// ---- frame types -----------------------------------------------------------------------------
// 1 when added; a name already registered is a fatal assertion and gives 0.
int           FrameXML_RegisterFactory        (const char* name, FRAMEFACTORYFUNC create);
// The built-in types of this engine (1).
int           FrameXML_RegisterDefaultFactories();
void          FrameXML_UnregisterFactories    ();
// The client's start-up and shut-down names of the two calls above.
void          FrameXML_RegisterFrameTypes     ();
void          FrameXML_Destroy                ();

// Creates the element's frame through its type under parent (or the frame its `parent`
// attribute names), loads it and runs one pending-resize pass. Null when nothing was created.
CSimpleFrame* FrameXML_CreateFrame            (const XMLNode* node, CSimpleFrame* parent, CStatus* status);

// ---- virtual frames --------------------------------------------------------------------------
// The first definition of a name stays.
void          FrameXML_AddVirtual             (const XMLNode* node, const char* name, CStatus* status);
const XMLNode* FrameXML_GetVirtual            (const char* name);
void          FrameXML_ClearVirtuals          ();
