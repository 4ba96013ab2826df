// MapLight: the terrain as the back end of the engine's light service. Each light is a
// CMapLight map record; a point light is linked to the chunks and map-object groups its box
// reaches while a map is loaded, any other light stands on the loose list that models use
// without a map. Also the map's global light, the light set-up of drawn objects and models, and
// the attenuation texture. Main thread only.
#pragma once

#include "Quillan/C3Vector.h"
#include "WorldClient/MapBaseObj.h"

#include <cstdint>

constexpr float MAP_LIGHT_BUCKET_SIZE    = 33.33f;
constexpr float MAP_LIGHT_DEFAULT_RADIUS = 5.0f;

// ---- module (called by CMap::Initialize and CMap::Shutdown) ---------------------------------------
// Registers the light service's table and loads "Textures\PointAtten.pxp".
void              MapLightInitialize      ();
// Releases the texture, puts the service's own table back; every light must be destroyed.
void              MapLightShutdown        ();

// ---- the service's operations ---------------------------------------------------------------------
CMapLight*        MapLightCreate          ();   // creation flag 1, CGxLight defaults
void              MapLightEnable          (CMapLight* light, uint32_t enable);
bool              MapLightIsEnabled       (const CMapLight* light);

// The loose lights' links (target none), in order.
CMapChildLinkList& MapLooseLightList      ();

// ---- the global light ------------------------------------------------------------------------------
// Made by the map load (enabled and updated at once), freed by the unload; without one the
// module's own record with CGxLight defaults stands in, and the next load starts from it.
CMapLight*        MapCreateGlobalLight    ();
void              MapFreeGlobalLight      ();
CMapLight*        MapGlobalLight          ();
// The terrain's shading record, which the world fills from day and night each frame (direction,
// ambient, diffuse, the sun's colour in the specular slot, ambient intensity 1): the global
// light's device record while a map is loaded, else the module's own record.
CGxLight&         MapShadingRecord        ();

// ---- light set-up ------------------------------------------------------------------------------------
// The device lights of a map object before it is drawn: nearer than the world's fog end, it
// becomes the lit object and sets its lights up.
void              MapSetupObjectLights    (CMapBaseObj* object);
// The same as a model callback whose argument is the object.
void              MapModelLightCallback   (void* object, const NQuillan::C3Vector& scenePosition, float x, float y,
                                           float z, uint32_t count);
