// CWaterParticulates: the specks that float around the camera under water. A fixed cloud of up
// to 4000 particles in a cube that travels with the camera, drifting slowly, drawn as
// camera-facing textured quads from the device's scratch memory. Main thread only.
#pragma once

#include "Quillan/C3Vector.h"
#include "Services/Texture.h"

#include <cstdint>

// ---- constants -------------------------------------------------------------------------------------
constexpr uint32_t WATERPARTICULATES_MAX       = 4000;
constexpr uint32_t WATERPARTICULATES_MAX_QUADS = 666;     // per frame
constexpr float    WATERPARTICULATES_CELL      = 0.19921875f;   // texture cell side

class CWaterParticulates {
public:
  struct Particle {
    NQuillan::C3Vector  position;     // relative to the camera
    float               size;
  };

                      CWaterParticulates(float sizeBase, float cubeSide, const char* textureName);
                      ~CWaterParticulates();
                      CWaterParticulates(const CWaterParticulates&) = delete;
  CWaterParticulates& operator=(const CWaterParticulates&) = delete;

  // ---- settings -------------------------------------------------------------------------------------
  // A fraction of 4000 particles; outside 0 .. 1 is a fatal report.
  void                SetDensity        (float percent);
  void                SetParticleSize   (float sizeBase)   { m_sizeBase = sizeBase; }   // at the next reset
  void                SetCubeSize       (float side)       { m_cubeSide = side; }
  void                SetTexture        (const char* textureName);
  void                Enable            (bool on)          { m_enabled = on; }
  bool                IsEnabled         () const           { return m_enabled; }

  // ---- per frame ----------------------------------------------------------------------------------------
  // Scatters the particles anew; the type is the liquid's family (type mod 4).
  void                Reset             (uint32_t liquidType);
  // Moves the cloud with the camera (the world's camera position) and drifts it; dt in seconds.
  void                Update            (float dt);
  void                Update            (float dt, const NQuillan::C3Vector& camera);
  // Draws the visible particles; returns the quads drawn.
  uint32_t            Render            ();

  // ---- for tests ---------------------------------------------------------------------------------------
  uint32_t            Count             () const           { return m_count; }
  uint32_t            Type              () const           { return m_type; }
  float               CubeSide          () const           { return m_cubeSide; }
  Particle&           ParticleAt        (uint32_t i)       { return m_particles[i]; }
  HTEXTURE            Texture           () const           { return m_texture; }

private:
  void                NewDrift          ();
  NQuillan::C3Vector  Drift             (float dt);

  Particle            m_particles[WATERPARTICULATES_MAX];
  uint32_t            m_count;
  NQuillan::C3Vector  m_lastCamera;
  HTEXTURE            m_texture;
  bool                m_enabled;
  float               m_sizeBase;
  float               m_cubeSide;
  uint32_t            m_type;
  NQuillan::C3Vector  m_driftDirection;
  float               m_driftFrequency;
  float               m_driftPhase;       // seconds
  float               m_driftAmplitude;
};
