// The animation, bone and camera names models are created with, and the lookup by name.
#include "Object/ObjectClient/CGObject_C.h"

#include "YErr.h"
#include "YStr.h"

#include <initializer_list>

// A name's index is its animation id: Stand is 0, Death 1, Walk 4. Inserting or reordering names
// shifts the ids after them, and a change of the array's size also shifts those AnimationIdByName
// gives to the tables below. A list shorter than the array would leave null pointers at its end,
// which the lookup would pass to the comparison.
const char* const g_objectAnimNames[NUM_OBJECTANIMATIONS] = {
  "Stand", "Death", "Spell", "Stop", "Walk", "Run", "Dead", "Rise", "StandWound", "CombatWound", "CombatCritical",
  "ShuffleLeft", "ShuffleRight", "Walkbackwards", "Stun", "HandsClosed", "AttackUnarmed", "Attack1H", "Attack2H",
  "Attack2HL", "ParryUnarmed", "Parry1H", "Parry2H", "Parry2HL", "ShieldBlock", "ReadyUnarmed", "Ready1H",
  "Ready2H", "Ready2HL", "ReadyBow", "Dodge", "SpellPrecast", "SpellCast", "SpellCastArea", "NPCWelcome",
  "NPCGoodbye", "Block", "JumpStart", "Jump", "JumpEnd", "Fall", "SwimIdle", "Swim", "SwimLeft", "SwimRight",
  "SwimBackwards", "AttackBow", "FireBow", "ReadyRifle", "AttackRifle", "Loot", "ReadySpellDirected",
  "ReadySpellOmni", "SpellCastDirected", "SpellCastOmni", "BattleRoar", "ReadyAbility", "Special1H", "Special2H",
  "ShieldBash", "EmoteTalk", "EmoteEat", "EmoteWork", "EmoteUseStanding", "EmoteTalkExclamation",
  "EmoteTalkQuestion", "EmoteBow", "EmoteWave", "EmoteCheer", "EmoteDance", "EmoteLaugh", "EmoteSleep",
  "EmoteSitGround", "EmoteRude", "EmoteRoar", "EmoteKneel", "EmoteKiss", "EmoteCry", "EmoteChicken", "EmoteBeg",
  "EmoteApplaud", "EmoteShout", "EmoteFlex", "EmoteShy", "EmotePoint", "Attack1HPierce", "Attack2HLoosePierce",
  "AttackOff", "AttackOffPierce", "Sheath", "HipSheath", "Mount", "RunRight", "RunLeft", "MountSpecial", "Kick",
  "SitGroundDown", "SitGround", "SitGroundUp", "SleepDown", "Sleep", "SleepUp", "SitChairLow", "SitChairMed",
  "SitChairHigh", "LoadBow", "LoadRifle", "AttackThrown", "ReadyThrown", "HoldBow", "HoldRifle", "HoldThrown",
  "LoadThrown", "EmoteSalute", "KneelStart", "KneelLoop", "KneelEnd", "AttackUnarmedOff", "SpecialUnarmed",
  "StealthWalk", "StealthStand", "Knockdown", "EatingLoop", "UseStandingLoop", "ChannelCastDirected",
  "ChannelCastOmni", "Whirlwind", "Birth", "UseStandingStart", "UseStandingEnd", "Howl", "Drown", "Drowned",
  "FishingCast", "FishingLoop",
};

// The lookup numbers these from NUM_OBJECTANIMATIONS on, so Closed is that count plus 1 and
// Custom0 that count plus 8.
const char* const g_gameObjectAnimNames[12] = {
  "Stand", "Closed", "Open", "Opened", "Close", "Destroy", "Destroyed", "Rebuild",
  "Custom0", "Custom1", "Custom2", "Custom3",
};

// These follow the twelve game-object names: Hold is NUM_OBJECTANIMATIONS + 13 and Decay
// NUM_OBJECTANIMATIONS + 14.
const char* const g_dynamicObjectAnimNames[3] = {"Stand", "Hold", "Decay"};

// Order matters here too, as a bone is known by its index: ArmL is 0 and Head 6.
const char* const g_objectBoneNames[NUM_OBJECTBONES] = {
  "ArmL", "ArmR", "ShoulderL", "ShoulderR", "SpineLow", "Waist", "Head", "Jaw", "IndexFingerR", "MiddleFingerR",
  "PinkyFingerR", "RingFingerR", "ThumbR", "IndexFingerL", "MiddleFingerL", "PinkyFingerL", "RingFingerL",
  "ThumbL", "$BTH", "$CSR", "$CSL", "_Breath", "_Name", "_NameMount", "$CHD", "$CCH",
};

const char* const g_objectCameraNames[2] = {"Portrait", "Paperdoll"};

namespace {
// Last in the lookup's numbering, after 12 and 3 names: InFlight is NUM_OBJECTANIMATIONS + 16.
const char* const s_furtherNames[4] = {"Stand", "InFlight", "BowPull", "BowRelease"};
// Flag words of the object animations; none carries bit 0 yet.
const uint8_t s_animFlags[NUM_OBJECTANIMATIONS] = {};
}  // namespace

// Walks the four tables as one numbered sequence, ignoring case, and returns the position of the
// first match. Null, empty and unknown names give -1.
int32_t AnimationIdByName(const char* name) {
  if (!name || !*name)
    return -1;
  int32_t id = 0;
  // Stand opens all four tables, but this one is searched first, so the name always yields 0.
  for (const char* n : g_objectAnimNames) {
    if (!YStrCmpI(n, name, YSTR_NOBOUND))
      return id;
    ++id;
  }
  for (const char* const* table : {g_gameObjectAnimNames, g_dynamicObjectAnimNames, s_furtherNames}) {
    // The loop sees only pointers, which carry no array size, so these counts must be changed
    // together with the arrays. A further table would need its own case, or it would be read as
    // having four names.
    uint32_t count = table == g_gameObjectAnimNames ? 12 : table == g_dynamicObjectAnimNames ? 3 : 4;
    for (uint32_t i = 0; i < count; ++i, ++id)
      if (!YStrCmpI(table[i], name, YSTR_NOBOUND))
        return id;
  }
  return -1;
}

int ObjectAnimHasFlag(uint32_t animation) {
  // The range is checked before the id is used as an index into the flags.
  YPARAMCHECK(animation < NUM_OBJECTANIMATIONS, "anim < NUM_OBJECTANIMATIONS");
  return s_animFlags[animation] & 1;
}
