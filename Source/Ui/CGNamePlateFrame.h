// The clickable name plate over a creature: not built yet. The declarations are the owner's;
// Standins/NamePlateStandin.cpp records each call.
#pragma once

#include <cstdint>

class CGWorldFrame;

class CGNamePlateFrame {
public:
  // A hidden plate; null when none could be made.
  static CGNamePlateFrame* Create();
  static void              Destroy(CGNamePlateFrame* frame);
  void                     SetUnit(uint64_t guid);
  void                     Show();
  void                     Hide();
  // Placed on the world frame with its centre at the interface point (x 0 to 0.8, y 0 to 0.6).
  void                     Anchor(CGWorldFrame* frame, float x, float y);
  uint64_t                 m_unit = 0;
  bool                     m_shown = false;
};
