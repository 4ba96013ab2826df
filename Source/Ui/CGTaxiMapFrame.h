// CGTaxiMapFrame: the flight master's map. It holds the flight master, the start node and a slot
// for each known node of the start node's map inside the square the taxi map shows, and gives the
// taxi window's script functions. Open while a flight master is set.
#pragma once

#include "Model/Model.h"
#include "Services/Texture.h"

#include <cstdint>

constexpr uint32_t TAXIMAP_SLOTS     = 64;
constexpr uint32_t TAXIMAP_FUNCTIONS = 10;

struct TaxiNode {
  uint32_t nodeId;   // TaxiNodes row
  float    x;        // fractions 0..1 of the square shown
  float    y;
};

// The taxi map service above the interface; a null member answers as if no map were loaded.
struct TAXIMAPFRAMEHOOKS {
  HTEXTURE (*Texture)  ();
  void     (*TexCoords)(float* left, float* right, float* top, float* bottom);
  uint32_t (*NodeType) (int32_t node);   // 0 none, 1 current, 2 reachable, 3 distant
  bool     (*HasPath)  (int32_t from, int32_t to);
  uint32_t (*PathCost) (int32_t from, int32_t to);
  HMODEL   (*Route)    (float width, float height);   // the caller owns the model
};

namespace CGTaxiMapFrame {
void     SetHooks(const TAXIMAPFRAMEHOOKS* hooks);   // null: none
void     Initialize();
void     OnLeaveWorld();
void     RegisterScriptFunctions();
void     UnregisterScriptFunctions();
// Closes the map when npc is its flight master; nonzero when it did.
int      CloseInteraction(uint64_t npc);
// Opens the window at a flight master: the start node, the node masks (bit n-1 stands for node n)
// and the square of the world shown (minimum y, minimum x, maximum y, maximum x).
void     Open (uint64_t flightMaster, uint32_t startNode, uint64_t mask1, uint64_t mask2, const float rect[4]);
// Forgets the flight master and signals TAXIMAP_CLOSED.
void     Close();

uint64_t        GetFlightMaster();
uint32_t        GetStartNode();
uint32_t        GetNumNodes();
const TaxiNode* GetNode(uint32_t slot);
}  // namespace CGTaxiMapFrame
