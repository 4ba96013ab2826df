// The world frame's paint: the world's per-frame update, its drawing through the world facade
// and the objects' models, and picking over the models drawn in the last frame.
#include "Ui/CGWorldFrame.h"

#include "Frame/CSimpleTop.h"
#include "Game/GameClient/CollideDisplay.h"
#include "Game/GameClient/PlayerName.h"
#include "FrameScript/FrameScript.h"
#include "Magic/MagicClient/SpellTargeting.h"
#include "Magic/MagicClient/SpellVisuals.h"
#include "WorldClient/Shadow.h"
#include "Object/ObjectClient/UnitEffects.h"
#include "Object/ObjectClient/UnitFootprints.h"
#include "Ui/CGPortraitButton.h"
#include "QorServices/ClientServices.h"
#include "Ui/CGChatFrame.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "Object/ObjectClient/Unit_C.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "Os/OsSound.h"
#include "Os/Time.h"
#include "Services/Camera.h"
#include "Services/GfxSingletonManager.h"
#include "Services/SysMessage.h"
#include "Services/Texture.h"
#include "Ui/SmartScreenRects.h"
#include "WorldClient/DayNight.h"
#include "WorldClient/Sky.h"
#include "WorldClient/World.h"
#include "YErr.h"
#include "gx/GxApi.h"

#include <cmath>

using NQuillan::C34Matrix;
using NQuillan::C3Vector;
using NQuillan::C44Matrix;
using NQuillan::CRect;

namespace {

constexpr uint32_t TERRAIN_FLAGS = 0x111;

void EntityRender(void* context, uint32_t pass, uint32_t owner1, uint32_t owner2, uintptr_t) {
  CGWorldFrame* frame = static_cast<CGWorldFrame*>(context);
  YASSERT(frame && "pWorldFrame");
  uint64_t    guid   = (uint64_t)owner2 << 32 | owner1;
  CGObject_C* object = frame && guid ? ClntObjMgrGetObjectPtr(guid) : nullptr;
  if (!object)
    return;
  // The real active player is not drawn while another object is the active player.
  uint64_t active = ClntObjMgrGetActivePlayer();
  if (object->IsA(TYPE_PLAYER) && guid != active && static_cast<CGPlayer_C*>(object)->IsActive())
    return;
  frame->RenderObject(object, pass);
}

bool EntityHitTest(CMapEntity*, uint32_t owner1, uint32_t owner2) {
  uint64_t    guid   = (uint64_t)owner2 << 32 | owner1;
  CGObject_C* object = guid ? ClntObjMgrGetObjectPtr(guid) : nullptr;
  return object && object->IsA(TYPE_GAMEOBJECT) && object->HasCollision();
}

// Moves every record of from to the head of to, releasing the models.
void Recycle(CModelRecord*& from, CModelRecord*& to) {
  while (CModelRecord* r = from) {
    from = r->next;
    if (r->model)
      HandleClose(r->model);
    r->model = nullptr;
    r->next  = to;
    to       = r;
  }
}

// A unit's world entity follows it: the world culls, lights and links the entity where it was
// last placed, so a walking unit that kept its spawn's entity vanished once the camera passed
// that spot.
int UpdateUnit(void* param, uint64_t guid) {
  CGObject_C* object = ClntObjMgrGetObjectPtr(guid);
  if (!object || !object->IsA(TYPE_UNIT))
    return 1;
  static_cast<CGUnit_C*>(object)->FrameUpdate(*static_cast<uint32_t*>(param));
  object->PlaceWorldEntity();
  return 1;
}

C34Matrix Relative(C34Matrix m, const C3Vector& camera) {
  m.d0 -= camera.x;
  m.d1 -= camera.y;
  m.d2 -= camera.z;
  return m;
}

bool FrameRect(CGWorldFrame* frame, CRect* rect) {
  if (frame->GetRect(rect) && rect->r > rect->l && rect->b > rect->t)
    return true;
  *rect = CRect(0.0f, 0.0f, 0.6f, 0.8f);
  return true;
}

bool IsFinite(const C3Vector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool Equal(const C44Matrix& a, const C44Matrix& b) {
  const float* x = &a.a0;
  const float* y = &b.a0;
  for (int i = 0; i < 16; ++i)
    if (x[i] != y[i])
      return false;
  return true;
}

// The segment from s along unit direction u (length len) against a sphere: the entry distance.
bool SegmentSphere(const C3Vector& s, const C3Vector& u, float len, const C3Vector& c, float r, float* t) {
  C3Vector m = s - c;
  float    b = m.x * u.x + m.y * u.y + m.z * u.z;
  float    q = m.x * m.x + m.y * m.y + m.z * m.z - r * r;
  if (q > 0.0f && b > 0.0f)
    return false;
  float disc = b * b - q;
  if (disc < 0.0f)
    return false;
  float hit = -b - std::sqrt(disc);
  hit       = hit < 0.0f ? 0.0f : hit;
  if (hit > len)
    return false;
  *t = hit;
  return true;
}

}  // namespace

// ---- paint ----------------------------------------------------------------------------------------------
void CGWorldFrame::RenderWorldCallback(void* param) {
  CGWorldFrame* frame = static_cast<CGWorldFrame*>(param);
  if (!frame || frame != s_currentWorldFrame || !frame->m_camera)
    return;
  C44Matrix projection, view;
  GxXformProjection(projection);
  GxXformView(view);
  float vp[6];
  GxXformViewport(&vp[0], &vp[1], &vp[2], &vp[3], &vp[4], &vp[5]);
  // The viewport is set every paint, so the world's depth split never compounds.
  GxXformSetViewport(0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f);
  frame->UpdateWorld();
  frame->RenderWorld();
  // The units' walk asked for it (bit 0), or the view moved (bits 0 and 1).
  if (frame->m_namePlateFlags & 3)
    CGUnit_C::SortNamePlates(frame);
  if (frame->m_namePlateFlags & 1)
    CGUnit_C::LayoutNamePlates(frame);
  PlayerNameRenderAll();
  GxXformSetViewport(vp[0], vp[1], vp[2], vp[3], vp[4], vp[5]);
  GxXformSetProjection(projection);
  GxXformSetView(view);
}

// A player idle for five minutes sits down; after half an hour he is logged out.
int32_t CGWorldFrame::UpdateIdle(uint32_t now) {
  if (!m_top)
    return 0;
  // An input whose stamp lies before the last one seen (some records carry 0) counts as now.
  uint32_t stamp = m_top->m_lastInputTime;
  if (stamp != m_inputStamp) {
    m_lastInput  = (int32_t)(stamp - m_lastInput) > 0 && (int32_t)(now - stamp) >= 0 ? stamp : now;
    m_inputStamp = stamp;
  }
  int32_t     idle   = (int32_t)(now - m_lastInput);
  CGPlayer_C* player = CGPlayer_C::GetActivePtr();
  if (idle < (int32_t)WORLDFRAME_IDLE_SIT_MS)
    return idle;
  if (idle < (int32_t)WORLDFRAME_IDLE_LOGOUT_MS) {
    if (player && player->GetStandState() == 0)
      player->SetStandState(1);
    return idle;
  }
  if (!ClientServices::GetCurrentConnection() || ClientServices::GetLogoutPending())
    return idle;
  const char* text = FrameScript_GetText("IDLE_MESSAGE", -1, 0);
  CGChatFrame::AddChatMessage(text ? text : "IDLE_MESSAGE", WORLDFRAME_IDLE_CHATTYPE, "", 0, "", "", "");
  ClientServices::Logout(0);
  return idle;
}

void CGWorldFrame::UpdateWorld() {
  uint32_t now = OsGetAsyncTimeMs();
  ++s_paintCount;
  UpdateIdle(now);
  PlayerNameNextFrame();
  m_namePlateFlags = 0;
  m_camera->Update();
  CRect rect;
  FrameRect(this, &rect);
  m_camera->SetupProjection(rect);
  C3Vector p = m_camera->m_position, forward = m_camera->GetForward(), t = p + forward;
  ModelSceneBegin(p, forward);
  ModelSceneSetFrustum();
  C3Vector up = m_camera->GetUp();
  Sound::SetListener(p, nullptr, forward, up);
  if (DayNightInfo* info = DayNightGetInfo()) {
    info->farClip      = m_camera->m_farClip;
    info->nearValue    = m_camera->m_nearClip * 3.0f;
    info->cameraPos    = p;
    info->cameraForward = forward;
    info->frameSeconds = m_elapsed;
  }
  UpdatePlayerFade(m_elapsed);
  m_frameTick = now;
  CGPortraitButton::UpdateDirtyPortraits();
  UpdateUnits();
  CWorld::SetTime(now, m_elapsed);
  CWorld::SetEntityRenderCallback(EntityRender, this);
  CWorld::SetEntityHitTestCallback(EntityHitTest);
  UpdateCameraTarget();
  CWorld::Prepare(p, t);
  CWorld::Update();
  EmitterManagersUpdate(m_elapsed, p, t);
  SpellVisualsUpdate(m_elapsed);
  C44Matrix viewProj;
  GxXformViewProjection(viewProj);
  if (!Equal(viewProj, m_viewProj)) {
    m_namePlateFlags |= 3;
    m_viewProj = viewProj;
  }
}

void CGWorldFrame::UpdateUnits() {
  m_pickTail = nullptr;
  Recycle(m_pickList, m_freeList);
  Recycle(m_hitList, m_freeList);
  ClntObjMgrEnumVisibleObjects(UpdateUnit, &m_frameTick);
}

// A camera whose target went is turned back to the active player.
void CGWorldFrame::UpdateCameraTarget() {
  uint64_t    targetGUID = m_camera->GetTarget();
  CGObject_C* target     = targetGUID ? ClntObjMgrGetObjectPtr(targetGUID) : nullptr;
  if (!target) {
    if (CGPlayer_C* player = CGPlayer_C::GetActivePtr()) {
      m_camera->SetTarget(player);
      target = player;
    }
  }
  // Without a target in the world no player entity is set this frame.
  if (target && target->m_entity)
    CWorld::SetPlayerEntity(target->m_entity);
}

void CGWorldFrame::RenderWorld() {
  uint32_t rsStackOffset = GxRsStackOffset();
  GxRsPush();
  CWorld::SetFogState();
  CWorld::Render();
  C3Vector p = m_camera->m_position, t = p + m_camera->GetForward();
  UnitFootprintsRender(p);
  if (s_groundCursorState == GROUNDCURSOR_VALID || s_groundCursorState == GROUNDCURSOR_INVALID)
    RenderGroundCursor();
  UnitEffectsUpdate(p, m_camera->GetForward());
  EmitterManagersRenderDetached();
  RenderFadeOutObjects(p, t);
  GxRsSet((EGxRenderState)28, -1.0f);
  ModelSceneRenderOpaque(nullptr);
  CWorld::RenderDetailDoodads();
  SpellVisualsRender();
  ModelSceneRenderTransparent(nullptr);
  CGUnit_C::RenderBowStrings(p);
  CollideDisplayRender();
  DayNightRenderGlare();
  PlayerNameHideUndrawn();
  GxRsPop();
  YASSERT(rsStackOffset == GxRsStackOffset() && "rsStackOffset == GxRsStackOffset()");
  PlayerClearGuildArrivals();
  SmartScreenRectsReset();
}

// The object a spell places is outlined by a box of its bounds; an area is projected on the
// ground. Green where the spell may be cast, red where not.
namespace {

HMODEL           s_groundBox;
NQuillan::CAaBox s_groundBoxBounds;

bool SameBox(const NQuillan::CAaBox& a, const NQuillan::CAaBox& b) {
  return a.min.x == b.min.x && a.min.y == b.min.y && a.min.z == b.min.z && a.max.x == b.max.x &&
         a.max.y == b.max.y && a.max.z == b.max.z;
}

}  // namespace

void CGWorldFrame::ReleaseGroundCursor() {
  if (s_groundBox)
    HandleClose(s_groundBox);
  s_groundBox         = nullptr;
  s_groundCursorState = GROUNDCURSOR_NONE;
}

void CGWorldFrame::RenderGroundCursor() {
  bool                valid = s_groundCursorState == GROUNDCURSOR_VALID;
  C3Vector            point = s_groundCursorPoint;
  if (!IsFinite(point))
    return;
  if (CMapBaseObj* model = Spell_C_GetSpellWorldModel()) {
    // Built again only when the bounds change (another model, or its file read meanwhile).
    NQuillan::CAaBox bounds = CWorld::GetObjectBounds(model);
    if (!s_groundBox || !SameBox(bounds, s_groundBoxBounds)) {
      if (s_groundBox)
        HandleClose(s_groundBox);
      s_groundBox       = ModelCreateBoxModel(bounds, nullptr, 2);
      s_groundBoxBounds = bounds;
    }
    HMODEL box = s_groundBox;
    if (!box)
      return;
    uint32_t color = valid ? GROUNDCURSOR_VALID_COLOR : GROUNDCURSOR_INVALID_COLOR;
    ModelSetColor(box, (uint8_t)(color >> 16), (uint8_t)(color >> 8), (uint8_t)color, 1);
    ModelSetAlpha(box, (uint8_t)(color >> 24), 1);
    C34Matrix place;
    place.Rotate(Spell_C_GetSpellWorldModelFacing(), C3Vector(0.0f, 0.0f, 1.0f), true);
    place.d0 = point.x - m_camera->m_position.x;
    place.d1 = point.y - m_camera->m_position.y;
    place.d2 = point.z - m_camera->m_position.z;
    ModelSetWorldTransform(box, place, 1.0f, C3Vector(0.0f), C3Vector(0.0f));
    ModelAddToScene(box, 0);
    return;
  }
  CTexture* texture = s_spellShadowTexture[valid ? 0 : 1];
  if (!texture)
    return;
  float height = CWorld::GetHeight(point.x, point.y);
  if (std::isfinite(height))
    point.z = height;
  float r = s_groundCursorRadius > 0.0f ? s_groundCursorRadius : GROUNDCURSOR_DEFAULT_RADIUS;
  NQuillan::CAaBox box;
  box.min = C3Vector(point.x - r, point.y - r, point.z - 2.0f);
  box.max = C3Vector(point.x + r, point.y + r, point.z + 2.0f);
  GxRsPush();
  GxRsSet(GxRs_Culling, 0);
  GxRsSet(GxRs_Lighting, 0);
  GxRsSet(GxRs_DepthWrite, 0);
  GxRsSet(GxRs_BlendingMode, 2);
  GxRsSet(GxRs_Texture0, TextureGetGxTex(texture, 1, nullptr));
  ShadowProjectTexture(box, nullptr, NQuillan::CImVector(0xFFFFFFFFu), 0.5f);
  GxRsPop();
}

void CGWorldFrame::RenderObject(CGObject_C* object, uint32_t pass) {
  YASSERT(object && "object");
  if (!object || !object->m_model)
    return;
  object->UpdateModelReady();
  object->UpdateAttachmentsReady();
  object->OnFirstDrawReady();
  if (!ModelAnimate(object->m_model))
    return;
  object->Animate((float)m_frameTick, m_elapsed);
  if (!object->UpdateVisibility(pass))
    return;
  object->UpdateFade(this);
  C34Matrix world;
  object->GetWorldMatrix(&world);
  // The animation's events (foot falls, sounds, releases) fire where the model stands.
  ModelUpdateEvents(object->m_model, world);
  C3Vector  camera   = m_camera->m_position;
  C34Matrix relative = Relative(world, camera);
  float     scale    = object->GetScale() * object->m_scale;
  if (!std::isfinite(scale) || !std::isfinite(relative.d0) || !std::isfinite(relative.d1) || !std::isfinite(relative.d2))
    return;
  ModelSetWorldTransform(object->m_model, relative, scale, C3Vector(0.0f), C3Vector(0.0f));
  object->AfterTransform(this);
  AddModelRecord(object, object->m_model, world);
  object->DrawExtras(relative, camera, m_camera->GetForward());
}

void CGWorldFrame::AddModelRecord(CGObject_C* object, HMODEL model) {
  C34Matrix world;
  object->GetWorldMatrix(&world);
  AddModelRecord(object, model, world);
}

// The sphere is kept as drawn, so the pick tests what the screen shows without asking each
// object for its matrix again.
void CGWorldFrame::AddModelRecord(CGObject_C* object, HMODEL model, const C34Matrix& world) {
  CModelRecord* r = m_freeList;
  if (r)
    m_freeList = r->next;
  else
    r = new CModelRecord{};
  r->next     = nullptr;
  r->model    = HandleDuplicate(model);
  r->distance = INFINITY;
  r->scale    = object->GetScale() * object->m_scale;
  r->guid     = object->GetGUID();
  r->object   = nullptr;
  r->radius   = -1.0f;
  C3Vector centre;
  float    radius = 0.0f;
  if (ModelGetBoundingSphere(model, &centre, &radius)) {
    r->centre = C3Vector(centre.x * world.a0 + centre.y * world.b0 + centre.z * world.c0 + world.d0,
                         centre.x * world.a1 + centre.y * world.b1 + centre.z * world.c1 + world.d1,
                         centre.x * world.a2 + centre.y * world.b2 + centre.z * world.c2 + world.d2);
    r->radius = radius * r->scale;
  }
  // Appended in drawing order: the tail is found once per frame, not once per record.
  if (!m_pickTail) {
    m_pickTail = &m_pickList;
    while (*m_pickTail)
      m_pickTail = &(*m_pickTail)->next;
  }
  *m_pickTail = r;
  m_pickTail  = &r->next;
  ModelAddToScene(model, 0);
}

void CGWorldFrame::ReleaseRecords() {
  m_pickTail = nullptr;
  Recycle(m_pickList, m_freeList);
  Recycle(m_hitList, m_freeList);
}

// ---- picking ----------------------------------------------------------------------------------------------
uint32_t CGWorldFrame::GetHitFilter() {
  if (!CGPlayer_C::GetActive())
    return HIT_TEST_NOTHING;
  if (!Spell_C_GetTargetingSpell())
    return HIT_TEST_GAMEOBJECTS | HIT_TEST_UNITS | HIT_TEST_PLAYERS;
  uint32_t filter = HIT_TEST_NOTHING;
  if (Spell_C_NeedsLocation())
    filter |= HIT_TEST_TERRAIN;
  if (Spell_C_NeedsGameObject())
    filter |= HIT_TEST_GAMEOBJECTS;
  if (Spell_C_NeedsUnit()) {
    filter |= HIT_TEST_UNITS | HIT_TEST_PLAYERS;
    if (Spell_C_CanTargetSelf())
      filter |= HIT_TEST_ACTIVEPLAYER;
    if (Spell_C_NeedsHelpableOrDeadUnit())
      filter |= HIT_TEST_HELPPVP;
    if (Spell_C_NeedsFriendlyOrDeadUnit())
      filter |= HIT_TEST_ASSIST;
    if (Spell_C_NeedsEnemyOrDeadUnit())
      filter |= HIT_TEST_ATTACK;
    filter |= Spell_C_NeedsDeadUnit() ? HIT_TEST_DEAD : HIT_TEST_ALIVE;
  }
  // Items and texts are not in the world. Any other spell that wants nothing the world can give
  // comes from its table row (wanted bits that no target fills); it is reported once and the
  // cursor shows that nothing here will do.
  if (filter == HIT_TEST_NOTHING && !Spell_C_CanTargetItems() && !Spell_C_WaitingForStringInput()) {
    static int32_t s_reported;
    int32_t        spell = Spell_C_GetTargetingSpell();
    if (s_reported != spell) {
      s_reported = spell;
      SysMessagePrintf(SYSMSG_WARNING, SYSMSG_UI, "hitFilter != HIT_TEST_NOTHING: spell %d wants no target in the world",
                       (int)spell);
    }
  }
  return filter;
}

uint32_t CGWorldFrame::HitTestPoint(float x, float y, CGWorldFramePick* result) {
  YASSERT(result && "hitTestResult");
  if (!result || !m_camera)
    return 0;
  C44Matrix projection, view;
  GxXformProjection(projection);
  GxXformView(view);
  CRect rect;
  FrameRect(this, &rect);
  m_camera->SetupProjection(rect);
  uint32_t answer = 0;
  uint32_t filter = GetHitFilter();
  if (filter && x >= rect.l && x <= rect.r && y >= rect.t && y <= rect.b) {
    float nx = (x - rect.l) / (rect.r - rect.l), ny = (y - rect.t) / (rect.b - rect.t);
    C3Vector a, b;
    CameraScreenToWorld(&a, &b, nx, ny);
    answer = HitTestSegment(a + m_camera->m_position, b + m_camera->m_position, filter, result);
    if (answer < 2)
      Recycle(m_hitList, m_freeList);
  }
  GxXformSetProjection(projection);
  GxXformSetView(view);
  return answer;
}

uint32_t CGWorldFrame::HitTestSegment(const C3Vector& start, const C3Vector& end, uint32_t filter,
                                      CGWorldFramePick* result) {
  C3Vector segment = end - start;
  float    length  = std::sqrt(segment.x * segment.x + segment.y * segment.y + segment.z * segment.z);
  C3Vector dir     = length >= 2.3841858e-7f ? segment * (1.0f / length) : C3Vector(0.0f);
  float    terrain = INFINITY, object = INFINITY;
  if (filter & HIT_TEST_TERRAIN) {
    C3Vector hit;
    float    fraction = 1.0f;
    if (CWorld::Intersect(start, end, &hit, &fraction, TERRAIN_FLAGS))
      terrain = fraction * length;
  }
  uint64_t guid = 0;
  if (filter & 0x1E)
    guid = PickObjects(start, end, filter, &object);
  if (guid && !(terrain < object)) {
    *result = {guid, length >= 2.3841858e-7f ? start + dir * object : start, object};
    return 2;
  }
  if (std::isfinite(terrain)) {
    *result = {0, start + dir * terrain, terrain};
    return 1;
  }
  return 0;
}

bool CGWorldFrame::PassesHitFilter(CGObject_C* object, uint32_t filter) {
  uint32_t mask = object->GetTypeMask();
  if (mask == TYPEMASK_GAMEOBJECT)
    return (filter & HIT_TEST_GAMEOBJECTS) && (!Spell_C_IsTargeting() || Spell_C_CanTargetGameObject(object));
  if (mask == TYPEMASK_CORPSE)
    return (filter & HIT_TEST_UNITS) && !Spell_C_GetTargetingSpell();
  if (mask != TYPEMASK_UNIT && mask != TYPEMASK_PLAYER)
    return false;
  if (mask == TYPEMASK_UNIT && !(filter & HIT_TEST_UNITS))
    return false;
  if (mask == TYPEMASK_PLAYER &&
      (!(filter & HIT_TEST_PLAYERS) || (!(filter & HIT_TEST_ACTIVEPLAYER) && object->GetGUID() == CGPlayer_C::GetActive())))
    return false;
  CGUnit_C* unit   = static_cast<CGUnit_C*>(object);
  CGUnit_C* player = CGPlayer_C::GetActivePtr();
  if (filter & (HIT_TEST_HELPPVP | HIT_TEST_ASSIST | HIT_TEST_ATTACK)) {
    bool pass = player && (((filter & HIT_TEST_HELPPVP) && CGUnit_C::CanHelpPvP(player, unit)) ||
                           ((filter & HIT_TEST_ASSIST) && CGUnit_C::CanAssist(player, unit)) ||
                           ((filter & HIT_TEST_ATTACK) && CGUnit_C::CanAttack(player, unit)));
    if (!pass)
      return false;
  }
  if (filter & (HIT_TEST_ALIVE | HIT_TEST_DEAD))
    return unit->GetHealth() > 0 ? (filter & HIT_TEST_ALIVE) != 0 : (filter & HIT_TEST_DEAD) != 0;
  return true;
}

namespace {

int PickPriority(CGObject_C* object, uint32_t now) {
  if (object->IsA(TYPE_UNIT)) {
    CGUnit_C* unit = static_cast<CGUnit_C*>(object);
    if (unit->GetHealth() > 0)
      return 2;
    return unit->IsLootableCorpse(now) ? 1 : 0;
  }
  if (object->IsA(TYPE_GAMEOBJECT))
    return object->CanInteract() ? 1 : 0;
  return 0;
}

}  // namespace

// Keeps the records of the pick list that pass, releasing the others; the count kept.
template <class TEST>
uint32_t CGWorldFrame::Narrow(TEST pass) {
  uint32_t       left = 0;
  CModelRecord** link = &m_pickList;
  while (CModelRecord* r = *link) {
    if (pass(r)) {
      link = &r->next;
      ++left;
      continue;
    }
    *link = r->next;
    if (r->model)
      HandleClose(r->model);
    r->model   = nullptr;
    r->next    = m_freeList;
    m_freeList = r;
  }
  return left;
}

uint64_t CGWorldFrame::PickObjects(const C3Vector& start, const C3Vector& end, uint32_t filter, float* distance) {
  C3Vector camera = m_camera->m_position, s = start - camera, e = end - camera, seg = e - s;
  float    length = std::sqrt(seg.x * seg.x + seg.y * seg.y + seg.z * seg.z);
  if (!(length > 0.0f))
    return 0;
  C3Vector u = seg * (1.0f / length);
  m_pickTail = nullptr;   // the list is rebuilt below
  // Cheap first: the sphere as drawn; records that fail it, or whose object went or may not be
  // picked, go back to the free list.
  CModelRecord *kept = nullptr, **keptTail = &kept;
  uint32_t count = 0;
  while (CModelRecord* r = m_pickList) {
    m_pickList = r->next;
    r->next    = nullptr;
    C3Vector    c      = r->centre - camera;
    float       t      = 0.0f;
    bool        ok     = r->radius >= 0.0f && std::isfinite(r->radius) && IsFinite(c) &&
                         SegmentSphere(s, u, length, c, r->radius, &t);
    CGObject_C* object = ok ? ClntObjMgrGetObjectPtr(r->guid) : nullptr;
    if (!object || !object->IsPickable()) {
      if (r->model)
        HandleClose(r->model);
      r->model   = nullptr;
      r->next    = m_freeList;
      m_freeList = r;
      continue;
    }
    r->object   = object;
    r->distance = t;
    if (PassesHitFilter(object, filter)) {
      *keptTail = r;
      keptTail  = &r->next;
      ++count;
    } else {
      r->next   = m_hitList;
      m_hitList = r;
    }
  }
  m_pickList = kept;
  if (!count)
    return 0;
  // Then the hit shapes of the models that have them; the models stand camera-relative, as the
  // paint placed them.
  float hit = 0.0f;
  count     = Narrow([&](CModelRecord* r) {
    return !ModelHasHitTestShapes(r->model) || ModelHitTestShapes(r->model, s, r->scale, e, 1, &hit);
  });
  if (!count)
    return 0;
  // More than one: of those whose geometry the ray meets, the higher priority wins, then the
  // nearer, then the one drawn first. Trying them in that order, the first whose geometry is met
  // is the pick, and the geometry of the rest is never asked.
  uint32_t now = OsGetAsyncTimeMs();
  for (CModelRecord* r = m_pickList; r; r = r->next)
    r->priority = PickPriority(r->object, now);
  CModelRecord* best = count == 1 ? m_pickList : nullptr;
  while (!best && m_pickList) {
    best = m_pickList;
    for (CModelRecord* r = best->next; r; r = r->next)
      if (r->priority > best->priority || (r->priority == best->priority && r->distance < best->distance))
        best = r;
    if (ModelHitTestGeometry(best->model, s, best->scale, e, 1, &hit))
      break;
    CModelRecord* missed = best;
    Narrow([missed](CModelRecord* r) { return r != missed; });
    best = nullptr;
  }
  if (!best)
    return 0;
  Narrow([best](CModelRecord* r) { return r == best; });
  *distance = best->distance;
  return best->guid;
}
