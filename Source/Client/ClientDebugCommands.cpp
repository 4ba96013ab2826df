/*
 * Runs the console commands that query or change the character in the world. A table pairs command
 * names with handlers, and registration and removal both walk that table. A handler splits its
 * argument text into words, checks them, and then either sends a message to the server or acts
 * directly on local objects, models and movement. Objects are looked up by GUID on each run
 * instead of being kept as pointers. The memory dump has its own path: a replaceable source feeds
 * lines to a collector, and the lines are then sorted, totalled and written to a file or the debug
 * output. Two things outlast a command here: the unit "tloc" last found and the chosen dump
 * source.
 */
#include "Client/ClientDebugCommands.h"

#include "Base/CDataStore.h"
#include "Console/ConsoleClient.h"
#include "Console/ConsoleCommand.h"
#include "DB/DBClient/ClientDB.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "ObjectMgrClient/UpdateFields.h"
#include "Object/ObjectClient/CGObject_C.h"
#include "Os/OSSystem.h"
#include "Os/Time.h"
#include "QorServices/ClientServices.h"
#include "Ui/CGGameUI.h"
#include "Model/Model.h"
#include "Object/Movement/Movement.h"
#include "Object/ObjectClient/Unit_C.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "Ui/CGWorldFrame.h"
#include "WorldClient/World.h"
#include "YMem.h"
#include "YStr.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr char SEPARATORS[]      = " \t\r\n\"";
// The comma lets "port 100,200,30" split into three words, and a position printed by "dloc" can be
// pasted back as it is.
constexpr char PORT_SEPARATORS[] = " \t\r\n\",";
constexpr char NUMBER_SEPARATORS[] = " \t";
// Words after the eighth are ignored.
constexpr uint32_t MAX_WORDS     = 8;
constexpr uint32_t MAX_WORLD_ID  = 255;   // the map id travels as a byte
constexpr char NO_TARGET[]       = "Error, no unit targeted!";

// ---- arguments -----------------------------------------------------------------------------------------
struct Words {
  char     word[MAX_WORDS][CLIENTDEBUG_WORD_CHARS];
  uint32_t count = 0;

  // Splits the text in order and leaves no gaps, so if word i is there, all the words before it
  // are too. Null counts as empty text. The chars limit must not exceed CLIENTDEBUG_WORD_CHARS,
  // the size of the buffer it is applied to.
  Words(const char* text, const char* separators = SEPARATORS, uint32_t chars = CLIENTDEBUG_WORD_CHARS) {
    const char* at = text ? text : "";
    while (count < MAX_WORDS) {
      char buffer[CLIENTDEBUG_WORD_CHARS];
      if (!YStrTokenize(&at, buffer, chars, separators, nullptr))
        break;
      YStrCopy(word[count++], buffer, sizeof(word[0]));
    }
  }
  // The readers below give "" or 0 for a missing word. A handler therefore needs Has only where a
  // missing word must differ from a typed zero.
  bool        Has(uint32_t i) const { return i < count; }
  const char* Text(uint32_t i) const { return Has(i) ? word[i] : ""; }
  int32_t     Int(uint32_t i) const { return Has(i) ? YStrToInt(word[i]) : 0; }
  float       Float(uint32_t i) const { return Has(i) ? YStrToFloat(word[i]) : 0.0f; }
  // GUIDs are read as hexadecimal, with or without "0x": "1F" gives 31.
  uint64_t    Guid(uint32_t i) const { return Has(i) ? strtoull(word[i], nullptr, 16) : 0; }
};

const char* SkipBlanks(const char* text) {
  text = text ? text : "";
  while (*text == ' ' || *text == '\t')
    ++text;
  return text;
}

// ---- objects -------------------------------------------------------------------------------------------
CGObject_C* Object(uint64_t guid) { return guid ? ClntObjMgrObjectPtr(__FILE__, __LINE__, guid) : nullptr; }

// The target GUID fills two neighbouring 32-bit fields, low half first. The high half is widened
// before the shift, as a 32-bit value cannot be shifted by 32. A low field of 5 and a high field
// of 1 give 0x0000000100000005.
uint64_t UnitTarget(CGObject_C* object) {
  const uint32_t* fields = reinterpret_cast<const uint32_t*>(object->m_obj);
  return (uint64_t)fields[UNIT_FIELD_TARGET + 1] << 32 | fields[UNIT_FIELD_TARGET];
}

// Null both when there is no such object and when the object is not a unit, so one test by the
// caller covers the two cases.
CGUnit_C* LocalMover() { return dynamic_cast<CGUnit_C*>(Object(CGUnit_C::GetActiveMover())); }

// The model of the object the camera follows, else of the active player.
HMODEL TrackedModel() {
  CGObject_C* object = Object(CGGameUI::GetCurrentObjectTrack());
  if (!object)
    object = ClientActivePlayer();
  // Null when neither object is found; "showbounds" and "motionBlend" both test for it before they
  // touch the model.
  return object ? object->m_model : nullptr;
}

// ---- sending -------------------------------------------------------------------------------------------
void Send(CDataStore& msg) {
  // Finalizing comes after the last Put and before sending, so callers pass their message in still
  // open and do not finalize it themselves.
  msg.Finalize();
  ClientServices::Send(&msg);
}

// In these helpers the message id goes first as 32 bits, then the payload. The C++ type of each
// argument to Put selects what is written, so changing a parameter type or a cast changes the
// message layout.
void SendEmpty(uint32_t id) {
  CDataStore msg;
  msg.Put(id);
  Send(msg);
}

void SendGuid(uint32_t id, uint64_t guid) {
  CDataStore msg;
  msg.Put(id).Put(guid);
  Send(msg);
}

void SendInt(uint32_t id, int32_t value) {
  CDataStore msg;
  msg.Put(id).Put(value);
  Send(msg);
}

void SendUInt(uint32_t id, uint32_t value) {
  CDataStore msg;
  msg.Put(id).Put(value);
  Send(msg);
}

void SendText(uint32_t id, const char* text) {
  CDataStore msg;
  msg.Put(id).Put(text);
  Send(msg);
}

// ---- queries -------------------------------------------------------------------------------------------
int CmdLoc(const char*, const char*) {
  // Asks the server for its view of the position, while "dloc" prints the client's own. Running
  // both shows whether the two agree.
  SendGuid(4, ClntObjMgrGetActivePlayer());
  return 1;
}

int CmdDloc(const char*, const char*) {
  if (CGObject_C* player = ClientActivePlayer()) {
    NQuillan::C3Vector p;
    player->GetPosition(&p);
    ConsolePrintf("%g, %g, %g", 0, p.x, p.y, p.z);
  }
  return 1;
}

int CmdFacing(const char*, const char*) {
  SendGuid(6, ClntObjMgrGetActivePlayer());
  return 1;
}

int CmdDfacing(const char*, const char*) {
  // Facing is held in radians: 1.5708 prints as about 90 degrees.
  if (CGObject_C* player = ClientActivePlayer())
    ConsolePrintf("%g degrees", 0, player->GetFacing() * CLIENTDEBUG_RAD_TO_DEG);
  return 1;
}

int CmdShowBounds(const char*, const char*) {
  HMODEL model = TrackedModel();
  if (!model)
    return 1;
  // The model itself holds the shown state, so the toggle stays right when the tracked object
  // changes between two calls.
  if (ModelIsBoundingSphereShown(model))
    ModelHideBoundingSphere(model);
  else
    ModelShowBoundingSphere(model);
  return 1;
}

// The unit is kept by GUID and found again each time: it may have gone since.
uint64_t s_tlocUnit;

int CmdTloc(const char*, const char*) {
  CGObject_C* player = ClientActivePlayer();
  uint64_t    guid   = ClientPlayerTarget();
  CGObject_C* unit   = Object(guid);
  // Reached both when nothing is targeted and when the target's object is not found. In either
  // case the unit from the last successful call is tried, which lets "tloc" follow a unit after it
  // is deselected.
  if (!unit) {
    guid = s_tlocUnit;
    unit = Object(guid);
  }
  if (!unit) {
    ConsoleWrite(NO_TARGET, 0);
    return 1;
  }
  // Without a player this stays at the origin, and the distance printed is then measured from
  // there.
  NQuillan::C3Vector at, from(0.0f);
  unit->GetPosition(&at);
  if (player)
    player->GetPosition(&from);
  float dx = at.x - from.x, dy = at.y - from.y, dz = at.z - from.z;
  ConsolePrintf("%016" PRIX64 ": Local Pos: %g, %g, %g, facing: %g distance: %g", 0, guid, at.x, at.y, at.z,
                unit->GetFacing(), std::sqrt(dx * dx + dy * dy + dz * dz));
  // Stored only once a unit was found, so a failed call leaves the earlier GUID in place.
  s_tlocUnit = guid;
  // The line above shows the client's values; these two requests ask the server for the same
  // unit's position and facing, with the ids "loc" and "facing" use.
  SendGuid(4, guid);
  SendGuid(6, guid);
  return 1;
}

int CmdTerminalVelocity(const char*, const char* arguments) {
  Words w(arguments);
  // Without a word the command just reports. A typed value is held to 1 to 60, so 100 becomes 60
  // and 0 becomes 1, and the line printed afterwards reads back the value in force.
  if (w.Has(0))
    MovementSetTerminalVelocity(std::clamp(w.Float(0), 1.0f, 60.0f));
  ConsolePrintf("Terminal velocity: %g m/s", 0, MovementGetTerminalVelocity());
  return 1;
}

// ---- creation and targets ------------------------------------------------------------------------------
int CmdCreate(uint32_t id, int32_t sign, const char* arguments) {
  Words w(arguments, NUMBER_SEPARATORS, CLIENTDEBUG_NUMBER_CHARS);
  // The sign separates two commands that share an id: "cm 5" sends 17 with 5, "pet 5" sends 17
  // with -5. The value must therefore stay signed.
  SendInt(id, sign * w.Int(0));
  return 1;
}

int CmdCi(const char*, const char* a)  { return CmdCreate(19, 1, a); }
int CmdCm(const char*, const char* a)  { return CmdCreate(17, 1, a); }
int CmdCgo(const char*, const char* a) { return CmdCreate(20, 1, a); }
int CmdPet(const char*, const char* a) { return CmdCreate(17, -1, a); }

// Shared by the commands that act on the player's target: with none it prints the error and sends
// nothing.
int SendTarget(uint32_t id) {
  uint64_t target = ClientPlayerTarget();
  if (!target) {
    ConsoleWrite(NO_TARGET, 0);
    return 1;
  }
  SendGuid(id, target);
  return 1;
}

int CmdDm(const char*, const char*)       { return SendTarget(18); }
int CmdAttackMe(const char*, const char*) { return SendTarget(21); }

int CmdTargetAttack(const char*, const char* arguments) {
  Words w(arguments);
  if (!w.Has(0)) {
    ConsoleWrite("GUID needed!", 0);
    return 1;
  }
  // Tested apart from the target because ClientPlayerTarget returns 0 both for no player and for
  // no target, and the two get different messages.
  if (!ClientActivePlayer()) {
    ConsoleWrite("No active player!", 0);
    return 1;
  }
  uint64_t target = ClientPlayerTarget();
  if (!target) {
    ConsoleWrite("Player has no target!", 0);
    return 1;
  }
  CDataStore msg;
  msg.Put(22u).Put(target).Put((uint64_t)strtoll(w.Text(0), nullptr, 10));
  Send(msg);
  return 1;
}

// ---- speeds --------------------------------------------------------------------------------------------
enum SPEED { SPEED_RUN, SPEED_WALK, SPEED_SWIM, SPEED_TURN };

int SetSpeed(SPEED kind, const char* arguments) {
  Words     w(arguments);
  float     value = w.Float(0);
  CGUnit_C* mover = LocalMover();
  // Written as a negated comparison so that NaN is refused along with zero and negative values. A
  // missing word reads as 0 and ends here too, without a message.
  if (!(value > 0.0f) || !mover)
    return 1;
  // One tick count is taken for the change and passed to whichever setter runs. The speed is set
  // on the local mover; no message is built here.
  uint32_t now = OsGetTickCount();
  switch (kind) {
    case SPEED_RUN:  mover->SetRunSpeed(now, 205, value); break;
    case SPEED_WALK: mover->SetWalkSpeed(now, value); break;
    case SPEED_SWIM: mover->SetSwimSpeed(now, 209, value); break;
    case SPEED_TURN: mover->SetTurnRate(now, value); break;
  }
  return 1;
}

int CmdSpeed(const char*, const char* a)     { return SetSpeed(SPEED_RUN, a); }
int CmdWalkSpeed(const char*, const char* a) { return SetSpeed(SPEED_WALK, a); }
int CmdSwimSpeed(const char*, const char* a) { return SetSpeed(SPEED_SWIM, a); }
int CmdTurnSpeed(const char*, const char* a) { return SetSpeed(SPEED_TURN, a); }

// ---- teleports -----------------------------------------------------------------------------------------
bool InMapSquare(float x, float y) {
  // Measures from the map's corner, with both axes running opposite to the world's. The range is
  // half open: x = 17066.666 gives 0 and is inside, x = -17066.666 gives 34133.332 and is outside.
  // NaN fails the comparisons and counts as outside.
  float fx = CLIENTDEBUG_MAP_HALF - x, fy = CLIENTDEBUG_MAP_HALF - y;
  return fx >= 0.0f && fx < CLIENTDEBUG_MAP_SIZE && fy >= 0.0f && fy < CLIENTDEBUG_MAP_SIZE;
}

int CmdPort(const char*, const char* arguments) {
  CGObject_C* player = ClientActivePlayer();
  if (!player)
    return 1;
  const char* text = SkipBlanks(arguments);
  // A leading digit or minus means coordinates; anything else is sent whole as text under another
  // id. So "port -100,200" is a position, while "port .5" is taken as a name.
  if (!isdigit((unsigned char)text[0]) && text[0] != '-') {
    SendText(9, text);
    return 1;
  }
  Words w(text, PORT_SEPARATORS);
  // A single number is not enough for a position, and the command ends without output.
  if (!w.Has(1))
    return 1;
  float x = w.Float(0), y = w.Float(1);
  if (!InMapSquare(x, y)) {
    ConsoleWrite("Coordinates out of range\n", 0);
    return 1;
  }
  // With no z given, the height comes from the world at x, y. The range check has to come first so
  // that the lookup gets coordinates inside the map.
  float z      = w.Has(2) ? w.Float(2) : CWorld::GetHeight(x, y);
  // A typed facing is in degrees and is converted, 180 becoming about 3.14159. The player's own
  // facing is already in radians and must not be converted again.
  float facing = w.Has(3) ? w.Float(3) * CLIENTDEBUG_DEG_TO_RAD : player->GetFacing();
  CDataStore msg;
  msg.Put(198u).Put(x).Put(y).Put(z).Put(facing);
  Send(msg);
  return 1;
}

bool KnownWorld(int32_t mapId) {
  // The upper limit matters because the id is later cut to a byte: 300 would go out as 44, a
  // different map. The record lookup below then refuses unused ids that lie within the range.
  if (mapId < 0 || mapId > (int32_t)MAX_WORLD_ID || mapId > g_mapDB.GetMaxID())
    return false;
  return g_mapDB.GetRecord(mapId) != nullptr;
}

int CmdWorldPort(const char*, const char* arguments) {
  Words w(arguments);
  NQuillan::C3Vector p(0.0f);
  float              facing = 0.0f;
  // The current position and facing serve as defaults, and typed words replace them one by one:
  // "worldport 1 10 20" changes map, x and y but keeps z and facing. Without a player the defaults
  // are all 0.
  if (CGObject_C* player = ClientActivePlayer()) {
    player->GetPosition(&p);
    facing = player->GetFacing();
  }
  if (!w.Has(0)) {
    ConsoleWrite("Usage: worldport <continentID> [x y z] [facing]", 4);
    return 0;
  }
  int32_t mapId = w.Int(0);
  if (w.Has(1)) p.x = w.Float(1);
  if (w.Has(2)) p.y = w.Float(2);
  if (w.Has(3)) p.z = w.Float(3);
  if (w.Has(4)) facing = w.Float(4) * CLIENTDEBUG_DEG_TO_RAD;
  if (!KnownWorld(mapId)) {
    ConsolePrintf("Bad world number: %i\n", 3, mapId);
    return 0;
  }
  CDataStore msg;
  // The cast to a byte loses nothing, because KnownWorld has already limited the id to 0 to 255.
  msg.Put(8u).Put(OsGetTickCount()).Put((uint8_t)mapId).Put(p.x).Put(p.y).Put(p.z).Put(facing);
  Send(msg);
  return 1;
}

// ---- character state -----------------------------------------------------------------------------------
int CmdMoney(const char*, const char* arguments) {
  Words w(arguments);
  // Int would give 0 for a missing word, so this test is what separates a bare "money" from "money
  // 0", which is sent.
  if (!w.Has(0)) {
    ConsoleWrite("Usage: money [copper]", 4);
    return 0;
  }
  SendUInt(36, (uint32_t)w.Int(0));
  return 1;
}

int CmdSave(const char*, const char*) {
  SendEmpty(326);
  return 1;
}

int CmdDeathBind(const char*, const char*) {
  if (ClientActivePlayer())
    SendEmpty(327);
  return 1;
}

int CmdDb(const char*, const char* arguments) {
  // The rest of the line goes out as one text rather than as words, so names with blanks inside
  // stay whole.
  SendText(2, SkipBlanks(arguments));
  return 1;
}

int CmdDrawLog(const char*, const char*) {
  ConsoleWrite(ModelRenderLogEnable("RenderLog.txt") ? "Model render logging started" : "Model render logging stopped", 0);
  return 1;
}

int CmdAnimLog(const char*, const char*) {
  ConsoleWrite(ModelAnimLogEnable(1) ? "Model animation logging started" : "Model animation logging stopped",
               0);
  return 1;
}

int CmdShowPlayer(const char*, const char*) {
  if (CGWorldFrame::GetWorldFrame())
    ConsoleWrite(PlayerToggleVisible() ? "player visible" : "player hidden", 0);
  return 1;
}

int CmdMotionBlend(const char*, const char*) {
  HMODEL model = TrackedModel();
  if (!model)
    return 0;
  // The negation gives exactly 1 or 0, and the same value drives both the setter and the printed
  // text.
  int on = !ModelGetMotionBlend(model);
  ModelSetMotionBlend(model, on);
  ConsoleWrite(on ? "Motion blending enabled" : "Motion blending disabled", 0);
  return 1;
}

int CmdBeastMaster(const char*, const char* arguments) {
  Words w(arguments);
  CDataStore msg;
  // Only "off", in any letter case, turns it off. Any other word, or none at all, sends 1.
  msg.Put(33u).Put((uint8_t)(strcasecmp(w.Text(0), "off") == 0 ? 0 : 1));
  Send(msg);
  return 1;
}

int CmdSendEvent(const char*, const char* a) {
  SendInt(45, Words(a).Int(0));
  return 1;
}

int CmdRecharge(const char*, const char*) {
  SendEmpty(15);
  return 1;
}

int SendLevel(uint32_t id, const char* arguments) {
  int32_t level = Words(arguments).Int(0);
  // Levels 1 and 100 are both accepted. A missing word reads as 0 and is refused here, so it needs
  // no test of its own.
  if (level < 1 || level > 100) {
    ConsoleWrite("Invalid level specified\n", 0);
    return 1;
  }
  SendUInt(id, (uint32_t)level);
  return 1;
}

int CmdLevel(const char*, const char* a)    { return SendLevel(37, a); }
int CmdPetLevel(const char*, const char* a) { return SendLevel(38, a); }

int SendQuest(uint32_t id, int32_t lowest, const char* arguments) {
  int32_t quest = Words(arguments).Int(0);
  // The lowest id differs by command: "clearquest" passes 0, so without a word it sends quest 0,
  // while "flagquest" and "finishquest" pass 1 and refuse a missing word.
  if (quest < lowest) {
    ConsoleWrite("Invalid quest specified\n", 0);
    return 1;
  }
  SendUInt(id, (uint32_t)quest);
  return 1;
}

int CmdClearQuest(const char*, const char* a)  { return SendQuest(44, 0, a); }
int CmdFlagQuest(const char*, const char* a)   { return SendQuest(42, 1, a); }
int CmdFinishQuest(const char*, const char* a) { return SendQuest(43, 1, a); }

int CmdTaxiClear(const char*, const char*) {
  SendEmpty(408);
  return 1;
}

int CmdTaxiEnable(const char*, const char*) {
  SendEmpty(409);
  return 1;
}

int CmdChangeCellZone(const char*, const char* a) {
  SendInt(12, Words(a).Int(0));
  return 1;
}

int CmdPlayed(const char*, const char*) {
  SendEmpty(445);
  return 1;
}

int CmdLootMethod(const char*, const char* arguments) {
  // Only the first letter counts, so "r" and "roundrobin" are the same. The character is copied
  // out within this statement because the temporary Words, which owns the text, is gone after it.
  // A missing word gives NUL and falls to the default case.
  char     letter = (char)tolower((unsigned char)Words(arguments).Text(0)[0]);
  uint32_t method;
  switch (letter) {
    case 'f': method = 0; break;
    case 'r': method = 1; break;
    case 'm': method = 2; break;
    default:
      ConsoleWrite("Valid lootMethods are freeforall, roundrobin, and master", 0);
      return 1;
  }
  CDataStore msg;
  // The locked target goes along for the master method and 0 for the others. Both branches are 64
  // bits wide, so the message has the same length for each method.
  msg.Put(122u).Put(method).Put(method == 2 ? CGGameUI::GetLockedTarget() : (uint64_t)0);
  Send(msg);
  return 1;
}

int CmdCameraTarget(const char*, const char*) {
  if (CGObject_C* target = Object(CGGameUI::GetLockedTarget()))
    CGWorldFrame::SetCameraTarget(target);
  return 1;
}

// ---- quests, corpses, trainers and merchants -----------------------------------------------------------
int CmdQuest(const char* command, const char* arguments) {
  Words w(arguments);
  if (!w.Has(0)) {
    ConsoleWrite("Expected questGiver.", 0);
    return 0;
  }
  if (!w.Has(1)) {
    ConsoleWrite("Expected questID.", 0);
    return 0;
  }
  uint64_t   giver = w.Guid(0);
  uint32_t   quest = (uint32_t)w.Int(1);
  CDataStore msg;
  // "questcancel" sends neither giver nor full quest number, just the second word as one byte, so
  // that word has to lie within 0 to 255. The first word must still be typed to keep the positions
  // the same.
  if (strcasecmp(command, "questcancel") == 0) {
    msg.Put(400u).Put((uint8_t)quest);
  } else {
    // The last id is what remains for "questcomplete". A further command given this handler would
    // also get 390 unless it has a case of its own.
    uint32_t id = strcasecmp(command, "questquery") == 0 ? 386 : strcasecmp(command, "questaccept") == 0 ? 389 : 390;
    msg.Put(id).Put(giver).Put(quest);
  }
  Send(msg);
  return 1;
}

// Prints the text of the first missing word and fails; true when all `count` are there.
bool Expect(const Words& w, std::initializer_list<const char*> texts) {
  uint32_t i = 0;
  for (const char* text : texts) {
    if (!w.Has(i++)) {
      ConsoleWrite(text, 0);
      return false;
    }
  }
  return true;
}

int CmdReclaim(const char*, const char* arguments) {
  Words w(arguments);
  if (!Expect(w, {"Expected corpseGUID."}))
    return 0;
  SendGuid(451, w.Guid(0));
  return 1;
}

int CmdBuySpell(const char*, const char* arguments) {
  Words w(arguments);
  if (!Expect(w, {"Expected trainer.", "Expected spellID"}))
    return 0;
  CDataStore msg;
  msg.Put(420u).Put(w.Guid(0)).Put((uint32_t)w.Int(1));
  Send(msg);
  return 1;
}

int CmdSellItem(const char*, const char* arguments) {
  Words w(arguments);
  if (!Expect(w, {"Expected merchant.", "Expected item."}))
    return 0;
  CDataStore msg;
  // The third word is optional and goes out as 0 when missing.
  msg.Put(368u).Put(w.Guid(0)).Put(w.Guid(1)).Put((uint8_t)w.Int(2));
  Send(msg);
  return 1;
}

int CmdBuyItem(const char*, const char* arguments) {
  Words w(arguments);
  if (!Expect(w, {"Expected merchant.", "Expected muid.", "Expected quantity."}))
    return 0;
  CDataStore msg;
  // The optional fourth word is a flag: any nonzero number is sent as 1.
  msg.Put(370u).Put(w.Guid(0)).Put((uint32_t)w.Int(1)).Put((uint32_t)w.Int(2)).Put((uint8_t)(w.Int(3) ? 1 : 0));
  Send(msg);
  return 1;
}

int CmdBuyItemInSlot(const char*, const char* arguments) {
  Words w(arguments);
  if (!Expect(w, {"Expected merchant.", "Expected muid.", "Expected container.", "Expected quantity."}))
    return 0;
  // 255 stands for no slot given. Has is needed because slot 0 is a valid word and must not be
  // mistaken for a missing one.
  uint8_t    slot = w.Has(4) ? (uint8_t)w.Int(4) : 255;
  CDataStore msg;
  // The message order differs from the typed order: the slot is typed last, after the quantity,
  // but is sent before it.
  msg.Put(371u).Put(w.Guid(0)).Put((uint32_t)w.Int(1)).Put(w.Guid(2)).Put(slot).Put((uint32_t)w.Int(3));
  Send(msg);
  return 1;
}

// ---- the memory dump -----------------------------------------------------------------------------------
struct MEMITEM {
  uint32_t numbers[3];
  char     text[CLIENTDEBUG_MEM_LINE];
};

struct MEMDUMP {
  std::vector<MEMITEM> items;
  // Sums are 64 bits wide since the 32-bit numbers can outgrow their own type together: two lines
  // of 3000000000 make 6000000000.
  uint64_t             sums[3] = {};
};

void DefaultDumpSource(CLIENTMEMDUMPLINEPROC output, void* userData) { YMemDumpState(output, userData); }

// Not null at any time: setting a null source puts the default back, so "mem" calls it without a
// test.
CLIENTMEMDUMPPROC s_dumpSource = DefaultDumpSource;

// Called by the source once per line, with the MEMDUMP as user data. Lines without a blank are
// skipped and count in neither the sums nor the averages.
void CollectLine(void* userData, const char* line) {
  MEMDUMP* dump = static_cast<MEMDUMP*>(userData);
  MEMITEM  item;
  if (!line || !ClientParseMemLine(line, item.numbers))
    return;
  YStrCopy(item.text, line, sizeof(item.text));
  // Grows in fixed steps of 256 items instead of leaving the growth to push_back.
  if (dump->items.size() == dump->items.capacity())
    dump->items.reserve(dump->items.size() + CLIENTDEBUG_MEM_GROWTH);
  dump->items.push_back(item);
  for (int i = 0; i < 3; ++i)
    dump->sums[i] += item.numbers[i];
}

void WriteTotals(FILE* file, const MEMDUMP& dump) {
  char     text[256];
  // The dump must hold at least one item, as the averages divide by this count; "mem" returns
  // early on an empty one. The division drops the fraction: a sum of 10 over 4 items prints 2.
  uint64_t n = dump.items.size();
  YStrPrintf(text, sizeof(text), "   ***     sums: %" PRId64 "k/%" PRId64 "k/%" PRId64 "k ***\n", (int64_t)dump.sums[0],
             (int64_t)dump.sums[1], (int64_t)dump.sums[2]);
  file ? (void)fputs(text, file) : OsOutputDebugString("%s", text);
  YStrPrintf(text, sizeof(text), "   *** averages: %uk/%uk/%uk ***\n", (uint32_t)(dump.sums[0] / n),
             (uint32_t)(dump.sums[1] / n), (uint32_t)(dump.sums[2] / n));
  file ? (void)fputs(text, file) : OsOutputDebugString("%s", text);
}

// A null file means the debug output. The text is passed through "%s" because dump lines may
// contain percent signs, which would otherwise be read as formats.
void WriteLine(FILE* file, const char* text) { file ? (void)fputs(text, file) : OsOutputDebugString("%s", text); }

FILE* OpenDumpFile(const char* name) {
  // Checked before the path is built, so that the dump lands directly in the log folder.
  if (!ClientMemFileNameValid(name)) {
    ConsolePrintf("Failed to open %s for writing:", 4, name);
    ConsoleWrite("the name must be a bare file name", 4);
    return nullptr;
  }
  // The result is ignored because the folder usually exists already. If it could not be made, the
  // fopen below fails and reports it.
  mkdir(CLIENTDEBUG_MEM_FOLDER, 0755);
  std::string path = std::string(CLIENTDEBUG_MEM_FOLDER) + name;
  FILE*       file = fopen(path.c_str(), "w");
  if (!file) {
    ConsolePrintf("Failed to open %s for writing:", 4, name);
    ConsoleWrite(strerror(errno), 4);
  }
  return file;
}

int CmdMem(const char*, const char* arguments) {
  MEMDUMP dump;
  // The whole dump is collected before a file is opened. Opening with "w" empties an existing
  // file, so a source that yields nothing leaves an earlier dump intact.
  s_dumpSource(CollectLine, &dump);
  if (dump.items.empty())
    return 1;
  // Orders by the whole line, byte by byte, which puts lines with the same beginning next to each
  // other.
  std::sort(dump.items.begin(), dump.items.end(),
            [](const MEMITEM& a, const MEMITEM& b) { return strcmp(a.text, b.text) < 0; });
  Words w(arguments);
  FILE* file = nullptr;
  // A named file that cannot be opened ends the command. Going on with a null file would send the
  // dump to the debug output instead.
  if (w.Has(0) && !(file = OpenDumpFile(w.Text(0))))
    return 1;
  WriteLine(file, "*** MEMORY DUMP BEGIN ***\n");
  WriteTotals(file, dump);
  for (const MEMITEM& item : dump.items) {
    WriteLine(file, item.text);
    WriteLine(file, "\n");
  }
  WriteLine(file, "*** MEMORY DUMP END ***\n");
  WriteTotals(file, dump);
  if (file)
    fclose(file);
  return 1;
}

// ---- the table ---------------------------------------------------------------------------------------
struct DEBUGCOMMAND {
  const char*        name;
  COMMANDHANDLERPROC handler;
  uint32_t           category;
  const char*        help;
};

// A new command needs just a row here, since registration and removal both read this table. Names
// matter beyond lookup for the quest rows, whose handler compares them.
const DEBUGCOMMAND s_commands[] = {
    {"loc", CmdLoc, 0, nullptr},
    {"dloc", CmdDloc, 0, nullptr},
    {"facing", CmdFacing, 0, nullptr},
    {"dfacing", CmdDfacing, 0, nullptr},
    {"showbounds", CmdShowBounds, 0, nullptr},
    {"tloc", CmdTloc, 0, nullptr},
    {"TerminalVelocity", CmdTerminalVelocity, 0, nullptr},
    {"ci", CmdCi, 4, nullptr},
    {"cm", CmdCm, 4, nullptr},
    {"cgo", CmdCgo, 4, nullptr},
    {"pet", CmdPet, 4, nullptr},
    {"dm", CmdDm, 4, nullptr},
    {"attackme", CmdAttackMe, 3, nullptr},
    {"targetattack", CmdTargetAttack, 3, nullptr},
    {"speed", CmdSpeed, 0, nullptr},
    {"walkspeed", CmdWalkSpeed, 0, nullptr},
    {"swimspeed", CmdSwimSpeed, 0, nullptr},
    {"turnspeed", CmdTurnSpeed, 0, nullptr},
    {"port", CmdPort, 0, nullptr},
    {"worldport", CmdWorldPort, 0, nullptr},
    {"money", CmdMoney, 0, nullptr},
    {"save", CmdSave, 4, nullptr},
    {"deathbind", CmdDeathBind, 4, nullptr},
    {"db", CmdDb, 0, "TableName (Name or #ID) Note:Wildcard use * in TableName or Name not ID though"},
    {"drawlog", CmdDrawLog, 0, nullptr},
    {"animlog", CmdAnimLog, 0, nullptr},
    {"showplayer", CmdShowPlayer, 1, nullptr},
    {"motionBlend", CmdMotionBlend, 1, nullptr},
    {"beastmaster", CmdBeastMaster, 0, nullptr},
    {"sendevent", CmdSendEvent, 0, nullptr},
    {"recharge", CmdRecharge, 4, nullptr},
    {"mem", CmdMem, 0, nullptr},
    {"level", CmdLevel, 0, nullptr},
    {"petlevel", CmdPetLevel, 0, nullptr},
    {"clearquest", CmdClearQuest, 0, nullptr},
    {"flagquest", CmdFlagQuest, 0, nullptr},
    {"TaxiClearAllNodes", CmdTaxiClear, 0, nullptr},
    {"TaxiEnableAllNodes", CmdTaxiEnable, 0, nullptr},
    {"ChangeCellZone", CmdChangeCellZone, 0, nullptr},
    {"played", CmdPlayed, 4, nullptr},
    {"lootMethod", CmdLootMethod, 4, nullptr},
    {"finishquest", CmdFinishQuest, 0, nullptr},
    {"cameratarget", CmdCameraTarget, 0, nullptr},
    {"questquery", CmdQuest, 0, nullptr},
    {"questaccept", CmdQuest, 0, nullptr},
    {"questcomplete", CmdQuest, 0, nullptr},
    {"questcancel", CmdQuest, 0, nullptr},
    {"reclaim", CmdReclaim, 0, nullptr},
    {"buyspell", CmdBuySpell, 0, nullptr},
    {"sellitem", CmdSellItem, 0, nullptr},
    {"buyitem", CmdBuyItem, 0, nullptr},
    {"buyiteminslot", CmdBuyItemInSlot, 0, nullptr},
};

}  // namespace

// ---- registration --------------------------------------------------------------------------------------
void ClientRegisterDebugCommands() {
  for (const DEBUGCOMMAND& c : s_commands)
    ConsoleCommandRegister(c.name, c.handler, c.category, c.help);
  ClientRegisterGMCommands();
}

void ClientUnregisterDebugCommands() {
  for (const DEBUGCOMMAND& c : s_commands)
    ConsoleCommandUnregister(c.name);
  ClientUnregisterGMCommands();
  // Forgets the remembered unit, so that after the next registration "tloc" does not fall back on
  // one from before.
  s_tlocUnit = 0;
}

// ---- objects -------------------------------------------------------------------------------------------
CGObject_C* ClientActivePlayer() { return Object(ClntObjMgrGetActivePlayer()); }

// Reads the target from the player's own object fields, not from the interface's locked target
// that "lootMethod" and "cameratarget" use.
uint64_t ClientPlayerTarget() {
  CGObject_C* player = ClientActivePlayer();
  return player ? UnitTarget(player) : 0;
}

// ---- the memory dump -----------------------------------------------------------------------------------
void ClientSetMemDumpSource(CLIENTMEMDUMPPROC source) { s_dumpSource = source ? source : DefaultDumpSource; }

bool ClientParseMemLine(const char* line, uint32_t numbers[3]) {
  const char* at = strrchr(line, ' ');
  if (!at)
    return false;
  for (int i = 0; i < 3; ++i) {
    numbers[i] = 0;
    // Skips units and slashes up to the next digit. At the end of the line the position stays on
    // the NUL, so the remaining numbers become 0.
    while (*at && !isdigit((unsigned char)*at))
      ++at;
    uint64_t value = 0;
    while (isdigit((unsigned char)*at)) {
      // Limiting the value at each digit keeps the 64-bit product from overflowing, however long
      // the number is. 5000000000 ends as 4294967295.
      value = std::min<uint64_t>(value * 10 + (uint64_t)(*at - '0'), UINT32_MAX);
      ++at;
    }
    numbers[i] = (uint32_t)value;
  }
  return true;
}

bool ClientMemFileNameValid(const char* name) {
  // Null and empty are tested before the search, which needs a real string. Two dots are refused
  // anywhere, so "a..b" fails as well, while "mem.txt" passes.
  if (!name || !name[0] || strstr(name, ".."))
    return false;
  return !strpbrk(name, "/\\:");
}
