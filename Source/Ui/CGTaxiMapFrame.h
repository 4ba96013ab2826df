// The taxi window: not built yet. The declarations are the owner's;
// Standins/NpcDialogsStandin.cpp records each call.
#pragma once

#include <cstdint>

namespace CGTaxiMapFrame {
// Opens the window at a flight master: the start node, the node masks (bit n-1 stands for node n)
// and the square of the world shown (minimum y, minimum x, maximum y, maximum x).
void Open (uint64_t flightMaster, uint32_t startNode, uint64_t mask1, uint64_t mask2, const float rect[4]);
// Forgets the flight master and signals TAXIMAP_CLOSED.
void Close();
}  // namespace CGTaxiMapFrame
