// The game message table and its display.
#include "Ui/CGGameUI.h"

#include "Console/ConsoleClient.h"
#include "FrameScript/FrameScript.h"
#include "FrameScript/FrameScript_Object.h"
#include "Services/SysMessage.h"
#include "SoundInterface/SoundInterface.h"
#include "SoundInterface/SoundSpeech.h"
#include "Ui/CGChatFrame.h"
#include "Ui/CGScriptEvents.h"
#include "Ui/GameUIHooks.h"
#include "YErr.h"
#include "YStr.h"

#include <cstdarg>
#include <cstring>

namespace {

// The speech number of a row that has no spoken line. It can't be 0, because 0 is a speech number
// in its own right: ERR_INV_FULL uses it. A new row without speech must therefore hold 66 and not
// be left at zero.
constexpr uint32_t NO_SPEECH        = 66;
// The colour passed to ConsoleWrite for a row whose kind is not 0, 1 or 2; see the default case of
// Show.
constexpr uint32_t CONSOLE_COLOR    = 3;

// Indexed directly by error type, so a row's position is its meaning: the number in the trailing
// comment must equal the type's value, and inserting or removing a row in the middle shifts the
// message, sound and display of those after it. The columns are the text's key, the kind that Show
// switches on, the sound name, the speech number and the chat type. Rows beyond GERR_NUM_TYPES
// fail to compile, while too few would leave zero-filled rows at the end.
const GAMEERRORROW s_rows[GERR_NUM_TYPES] = {
    {"ERR_INV_FULL", 2, "GAMEERRORUNABLETOEQUIP", 0, 9},   // 0
    {"ERR_CANT_EQUIP_LEVEL_I", 2, "GAMEERRORUNABLETOEQUIP", 2, 9},   // 1
    {"ERR_CANT_EQUIP_SKILL", 2, "GAMEERRORUNABLETOEQUIP", 2, 9},   // 2
    {"ERR_CANT_EQUIP_EVER", 2, "GAMEERRORUNABLETOEQUIP", 3, 9},   // 3
    {"ERR_PROFICIENCY_NEEDED", 2, "GAMEERRORUNABLETOEQUIP", 48, 9},   // 4
    {"ERR_WRONG_SLOT", 2, "GAMEERRORUNABLETOEQUIP", 27, 9},   // 5
    {"ERR_BAG_FULL", 2, "GAMEERRORUNABLETOEQUIP", 29, 9},   // 6
    {"ERR_DESTROY_NONEMPTY_BAG", 2, "GAMEERRORUNABLETOEQUIP", 66, 9},   // 7
    {"ERR_BAG_IN_BAG", 2, "GAMEERRORUNABLETOEQUIP", 26, 9},   // 8
    {"ERR_AMMO_ONLY", 2, "GAMEERRORUNABLETOEQUIP", 28, 9},   // 9
    {"ERR_NO_SLOT_AVAILABLE", 2, "GAMEERRORUNABLETOEQUIP", 66, 9},   // 10
    {"ERR_WRONG_BAG_TYPE", 2, "GAMEERRORUNABLETOEQUIP", 66, 9},   // 11
    {"ERR_ITEM_MAX_COUNT", 2, "GAMEERRORUNABLETOEQUIP", 30, 9},   // 12
    {"ERR_NOT_EQUIPPABLE", 2, "GAMEERRORUNABLETOEQUIP", 44, 9},   // 13
    {"ERR_CANT_STACK", 2, "GAMEERRORUNABLETOEQUIP", 66, 9},   // 14
    {"ERR_CANT_SWAP", 2, "GAMEERRORUNABLETOEQUIP", 66, 9},   // 15
    {"ERR_SLOT_EMPTY", 2, "GAMEERRORUNABLETOEQUIP", 66, 9},   // 16
    {"ERR_ITEM_NOT_FOUND", 2, "GAMEERRORUNABLETOEQUIP", 66, 9},   // 17
    {"ERR_TOO_FEW_TO_SPLIT", 2, "GAMEERRORUNABLETOEQUIP", 66, 9},   // 18
    {"ERR_SPLIT_FAILED", 2, "GAMEERRORUNABLETOEQUIP", 66, 9},   // 19
    {"ERR_NOT_ENOUGH_GOLD", 2, "GAMEERRORUNABLETOEQUIP", 66, 9},   // 20
    {"ERR_NOT_A_BAG", 2, "GAMEERRORUNABLETOEQUIP", 25, 9},   // 21
    {"ERR_NOT_OWNER", 2, "GAMEERRORUNABLETOEQUIP", 60, 9},   // 22
    {"ERR_ONLY_ONE_QUIVER", 2, "GAMEERRORUNABLETOEQUIP", 66, 9},   // 23
    {"ERR_NO_BANK_SLOT", 2, "GAMEERRORUNABLETOEQUIP", 66, 9},   // 24
    {"ERR_NO_BANK_HERE", 2, "GAMEERRORUNABLETOEQUIP", 66, 9},   // 25
    {"ERR_ITEM_LOCKED", 2, "GAMEERRORUNABLETOEQUIP", 61, 9},   // 26
    {"ERR_2HANDED_EQUIPPED", 2, "GAMEERRORUNABLETOEQUIP", 42, 9},   // 27
    {"ERR_VENDOR_NOT_INTERESTED", 2, "GAMEERRORUNABLETOEQUIP", 66, 9},   // 28
    {"ERR_VENDOR_HATES_YOU", 2, "GAMEERRORUNABLETOEQUIP", 66, 9},   // 29
    {"ERR_VENDOR_SOLD_OUT", 2, "GAMEERRORUNABLETOEQUIP", 66, 9},   // 30
    {"ERR_VENDOR_TOO_FAR", 2, "GAMEERRORUNABLETOEQUIP", 66, 9},   // 31
    {"ERR_NOT_ENOUGH_MONEY", 2, "GAMEERRORUNABLETOEQUIP", 40, 9},   // 32
    {"ERR_RECEIVE_ITEM_S", 0, "ITEMGENERICSOUND", 66, 9},   // 33
    {"ERR_DROP_BOUND_ITEM", 2, "NONE", 4, 9},   // 34
    {"ERR_TRADE_BOUND_ITEM", 2, "NONE", 59, 9},   // 35
    {"ERR_TRADE_QUEST_ITEM", 2, "NONE", 59, 9},   // 36
    {"ERR_TRADE_GROUND_ITEM", 2, "NONE", 66, 9},   // 37
    {"ERR_TRADE_BAG", 2, "NONE", 59, 9},   // 38
    {"ERR_SPELL_FAILED_S", 2, "NONE", 66, 9},   // 39
    {"ERR_ITEM_COOLDOWN", 2, "NONE", 5, 9},   // 40
    {"ERR_POTION_COOLDOWN", 2, "NONE", 6, 9},   // 41
    {"ERR_FOOD_COOLDOWN", 2, "NONE", 7, 9},   // 42
    {"ERR_SPELL_COOLDOWN", 2, "NONE", 12, 9},   // 43
    {"ERR_ABILITY_COOLDOWN", 2, "NONE", 50, 9},   // 44
    {"ERR_SPELL_ALREADY_KNOWN_S", 2, "NONE", 13, 9},   // 45
    {"ERR_SKILL_GAINED_S", 0, "NONE", 66, 23},   // 46
    {"ERR_SKILL_UP_SI", 0, "NONE", 66, 23},   // 47
    {"ERR_LEARN_SPELL_S", 0, "NONE", 66, 9},   // 48
    {"ERR_LEARN_ABILITY_S", 0, "NONE", 66, 9},   // 49
    {"ERR_LEARN_RECIPE_S", 0, "NONE", 66, 9},   // 50
    {"ERR_INVITE_PLAYER_S", 0, "NONE", 66, 9},   // 51
    {"ERR_INVITED_TO_GROUP_S", 0, "NONE", 66, 9},   // 52
    {"ERR_ALREADY_IN_GROUP_S", 0, "NONE", 8, 9},   // 53
    {"ERR_PLAYER_BUSY_S", 0, "NONE", 66, 9},   // 54
    {"ERR_NEW_LEADER_S", 0, "NONE", 66, 9},   // 55
    {"ERR_NEW_LEADER_YOU", 0, "NONE", 66, 9},   // 56
    {"ERR_LEFT_GROUP_S", 0, "NONE", 66, 9},   // 57
    {"ERR_LEFT_GROUP_YOU", 0, "NONE", 66, 9},   // 58
    {"ERR_GROUP_DISBANDED", 0, "NONE", 66, 9},   // 59
    {"ERR_DECLINE_GROUP_S", 0, "igPlayerInviteDecline", 66, 9},   // 60
    {"ERR_JOINED_GROUP_S", 0, "igPlayerInviteAccept", 66, 9},   // 61
    {"ERR_UNINVITE_YOU", 0, "NONE", 66, 9},   // 62
    {"ERR_BAD_PLAYER_NAME_S", 0, "NONE", 66, 9},   // 63
    {"ERR_NOT_IN_GROUP", 0, "NONE", 66, 9},   // 64
    {"ERR_TARGET_NOT_IN_GROUP_S", 0, "NONE", 66, 9},   // 65
    {"ERR_GROUP_FULL", 0, "NONE", 66, 9},   // 66
    {"ERR_NOT_LEADER", 0, "NONE", 66, 9},   // 67
    {"ERR_PLAYER_DIED_S", 0, "NONE", 66, 9},   // 68
    {"ERR_GUILD_CREATE_S", 0, "LEVELUP", 66, 9},   // 69
    {"ERR_GUILD_INVITE_S", 0, "NONE", 66, 9},   // 70
    {"ERR_INVITED_TO_GUILD_SS", 0, "LEVELUP", 66, 9},   // 71
    {"ERR_ALREADY_IN_GUILD_S", 0, "NONE", 66, 9},   // 72
    {"ERR_ALREADY_INVITED_TO_GUILD_S", 0, "NONE", 66, 9},   // 73
    {"ERR_INVITED_TO_GUILD", 0, "NONE", 66, 9},   // 74
    {"ERR_ALREADY_IN_GUILD", 0, "NONE", 66, 9},   // 75
    {"ERR_GUILD_ACCEPT", 0, "NONE", 66, 9},   // 76
    {"ERR_GUILD_DECLINE_S", 0, "NONE", 66, 9},   // 77
    {"ERR_GUILD_PERMISSIONS", 0, "NONE", 62, 9},   // 78
    {"ERR_GUILD_JOIN_S", 0, "NONE", 66, 9},   // 79
    {"ERR_GUILD_FOUNDER_S", 0, "NONE", 66, 9},   // 80
    {"ERR_GUILD_PROMOTE_SS", 0, "NONE", 66, 9},   // 81
    {"ERR_GUILD_DEMOTE_SS", 0, "NONE", 66, 9},   // 82
    {"ERR_GUILD_QUIT_S", 0, "NONE", 66, 9},   // 83
    {"ERR_GUILD_LEAVE_S", 0, "NONE", 66, 9},   // 84
    {"ERR_GUILD_REMOVE_SS", 0, "NONE", 66, 9},   // 85
    {"ERR_GUILD_REMOVE_SELF", 0, "NONE", 66, 9},   // 86
    {"ERR_GUILD_DISBAND_S", 0, "NONE", 66, 9},   // 87
    {"ERR_GUILD_DISBAND_SELF", 0, "NONE", 66, 9},   // 88
    {"ERR_GUILD_LEADER_S", 0, "NONE", 66, 9},   // 89
    {"ERR_GUILD_LEADER_SELF", 0, "NONE", 66, 9},   // 90
    {"ERR_GUILD_MOTD_S", 0, "NONE", 66, 9},   // 91
    {"ERR_GUILD_PLAYER_NOT_FOUND_S", 0, "NONE", 66, 9},   // 92
    {"ERR_GUILD_PLAYER_NOT_IN_GUILD_S", 0, "NONE", 66, 9},   // 93
    {"ERR_GUILD_PLAYER_NOT_IN_GUILD", 0, "NONE", 66, 9},   // 94
    {"ERR_GUILD_CANT_PROMOTE_S", 0, "NONE", 66, 9},   // 95
    {"ERR_GUILD_CANT_DEMOTE_S", 0, "NONE", 66, 9},   // 96
    {"ERR_GUILD_NOT_IN_A_GUILD", 0, "NONE", 66, 9},   // 97
    {"ERR_GUILD_INTERNAL", 0, "NONE", 66, 9},   // 98
    {"ERR_GUILD_LEADER_IS_S", 0, "NONE", 66, 9},   // 99
    {"ERR_GUILD_LEADER_CHANGED_SS", 0, "NONE", 66, 9},   // 100
    {"ERR_GUILD_DISBANDED", 0, "NONE", 66, 9},   // 101
    {"ERR_GUILD_NOT_ALLIED", 0, "NONE", 66, 9},   // 102
    {"ERR_GUILD_LEADER_LEAVE", 0, "NONE", 66, 9},   // 103
    {"ERR_GUILD_NAME_INVALID", 2, "NONE", 66, 9},   // 104
    {"ERR_GUILD_NAME_EXISTS_S", 2, "NONE", 66, 9},   // 105
    {"ERR_GUILD_ENTER_NAME", 2, "NONE", 66, 9},   // 106
    {"ERR_GUILD_NAME_TOO_SHORT", 2, "NONE", 66, 9},   // 107
    {"ERR_GUILD_NAME_MIXED_LANGUAGES", 2, "NONE", 66, 9},   // 108
    {"ERR_GUILD_NAME_PROFANE", 2, "NONE", 66, 9},   // 109
    {"ERR_GUILD_NAME_RESERVED", 2, "NONE", 66, 9},   // 110
    {"ERR_NO_GUILD_CHARTER", 2, "NONE", 66, 9},   // 111
    {"ERR_OUT_OF_RANGE", 2, "NONE", 10, 9},   // 112
    {"ERR_PLAYER_DEAD", 2, "NONE", 66, 9},   // 113
    {"ERR_CLIENT_LOCKED_OUT", 2, "NONE", 66, 9},   // 114
    {"ERR_KILLED_BY_S", 0, "NONE", 66, 9},   // 115
    {"ERR_LOOT_LOCKED", 2, "NONE", 33, 9},   // 116
    {"ERR_LOOT_TOO_FAR", 2, "GAMEERRORINVALIDTARGET", 35, 9},   // 117
    {"ERR_LOOT_DIDNT_KILL", 2, "GAMEERRORINVALIDTARGET", 31, 9},   // 118
    {"ERR_LOOT_BAD_FACING", 2, "GAMEERRORINVALIDTARGET", 32, 9},   // 119
    {"ERR_LOOT_NOTSTANDING", 2, "NONE", 34, 9},   // 120
    {"ERR_LOOT_STUNNED", 2, "NONE", 66, 9},   // 121
    {"ERR_LOOT_NO_UI", 2, "NONE", 66, 9},   // 122
    {"ERR_QUEST_ACCEPTED_S", 0, "QUESTADDED", 66, 9},   // 123
    {"ERR_QUEST_COMPLETE_S", 0, "igQuestListComplete", 66, 9},   // 124
    {"ERR_QUEST_FAILED_S", 0, "igQuestFailed", 66, 9},   // 125
    {"ERR_QUEST_FAILED_BAG_FULL_S", 0, "igQuestFailed", 66, 9},   // 126
    {"ERR_QUEST_FAILED_MAX_COUNT_S", 0, "igQuestFailed", 66, 9},   // 127
    {"ERR_QUEST_FAILED_LOW_LEVEL", 0, "igQuestFailed", 66, 9},   // 128
    {"ERR_QUEST_FAILED_MISSING_ITEMS", 0, "igQuestFailed", 66, 9},   // 129
    {"ERR_QUEST_REWARD_EXP_I", 0, "NONE", 66, 9},   // 130
    {"ERR_QUEST_REWARD_ITEM_S", 0, "NONE", 66, 9},   // 131
    {"ERR_QUEST_REWARD_MONEY_S", 0, "NONE", 66, 9},   // 132
    {"ERR_QUEST_MUST_CHOOSE", 2, "igQuestFailed", 66, 9},   // 133
    {"ERR_QUEST_LOG_FULL", 2, "igQuestFailed", 66, 9},   // 134
    {"ERR_COMBAT_DAMAGE_SSI", 0, "NONE", 66, 9},   // 135
    {"ERR_INSPECT_S", 0, "NONE", 66, 9},   // 136
    {"ERR_CANT_USE_ITEM", 2, "NONE", 51, 9},   // 137
    {"ERR_MUST_EQUIP_ITEM", 2, "NONE", 49, 9},   // 138
    {"ERR_PASSIVE_ABILITY", 2, "NONE", 66, 9},   // 139
    {"ERR_2HSKILLNOTFOUND", 2, "NONE", 41, 9},   // 140
    {"ERR_NO_ATTACK_TARGET", 2, "GAMEERROROUTOFRANGE", 38, 9},   // 141
    {"ERR_INVALID_ATTACK_TARGET", 2, "NONE", 11, 9},   // 142
    {"ERR_ATTACK_PACIFIED", 2, "NONE", 66, 9},   // 143
    {"ERR_ATTACK_DEAD", 2, "NONE", 66, 9},   // 144
    {"ERR_HUNGER_VERY_LOW", 1, "NONE", 66, 9},   // 145
    {"ERR_HUNGER_LOW", 1, "NONE", 66, 9},   // 146
    {"ERR_HUNGER_MED", 1, "NONE", 66, 9},   // 147
    {"ERR_HUNGER_HIGH", 1, "NONE", 66, 9},   // 148
    {"ERR_HUNGER_SATIATED", 1, "NONE", 66, 9},   // 149
    {"ERR_THIRST_VERY_LOW", 1, "NONE", 66, 9},   // 150
    {"ERR_THIRST_LOW", 1, "NONE", 66, 9},   // 151
    {"ERR_THIRST_MED", 1, "NONE", 66, 9},   // 152
    {"ERR_THIRST_HIGH", 1, "NONE", 66, 9},   // 153
    {"ERR_THIRST_SATIATED", 1, "NONE", 66, 9},   // 154
    {"ERR_TAXISAMENODE", 2, "NONE", 66, 9},   // 155
    {"ERR_TAXINOSUCHPATH", 1, "NONE", 66, 9},   // 156
    {"ERR_TAXIUNSPECIFIEDSERVERERROR", 2, "NONE", 66, 9},   // 157
    {"ERR_TAXINOTENOUGHMONEY", 1, "NONE", 54, 9},   // 158
    {"ERR_TAXITOOFARAWAY", 1, "NONE", 66, 9},   // 159
    {"ERR_TAXINOVENDORNEARBY", 1, "NONE", 66, 9},   // 160
    {"ERR_TAXINOTVISITED", 1, "NONE", 66, 9},   // 161
    {"ERR_TAXIPLAYERBUSY", 2, "NONE", 66, 9},   // 162
    {"ERR_TAXIPLAYERALREADYMOUNTED", 2, "NONE", 66, 9},   // 163
    {"ERR_TAXIPLAYERSHAPESHIFTED", 2, "NONE", 66, 9},   // 164
    {"ERR_TAXIPLAYERMOVING", 1, "NONE", 66, 9},   // 165
    {"ERR_TAXINOPATHS", 1, "NONE", 66, 9},   // 166
    {"ERR_NO_REPLY_TARGET", 0, "NONE", 66, 9},   // 167
    {"ERR_GENERIC_NO_TARGET", 2, "GAMEERRORINVALIDTARGET", 45, 9},   // 168
    {"ERR_INITIATE_TRADE_S", 0, "NONE", 66, 9},   // 169
    {"ERR_TRADE_REQUEST_S", 0, "LEVELUP", 66, 9},   // 170
    {"ERR_TRADE_TOO_FAR", 2, "NONE", 66, 9},   // 171
    {"ERR_TRADE_CANCELLED", 1, "NONE", 66, 9},   // 172
    {"ERR_TRADE_COMPLETE", 1, "NONE", 66, 9},   // 173
    {"ERR_TRADE_BAG_FULL", 2, "NONE", 66, 9},   // 174
    {"ERR_TRADE_TARGET_BAG_FULL", 2, "NONE", 66, 9},   // 175
    {"ERR_TRADE_MAX_COUNT_EXCEEDED", 2, "NONE", 66, 9},   // 176
    {"ERR_TRADE_TARGET_MAX_COUNT_EXCEEDED", 2, "NONE", 66, 9},   // 177
    {"ERR_MOUNT_INVALIDMOUNTEE", 0, "NONE", 66, 9},   // 178
    {"ERR_MOUNT_TOOFARAWAY", 0, "NONE", 66, 9},   // 179
    {"ERR_MOUNT_ALREADYMOUNTED", 0, "NONE", 66, 9},   // 180
    {"ERR_MOUNT_NOTMOUNTABLE", 0, "NONE", 66, 9},   // 181
    {"ERR_MOUNT_NOTYOURPET", 0, "NONE", 66, 9},   // 182
    {"ERR_MOUNT_OTHER", 0, "NONE", 66, 9},   // 183
    {"ERR_MOUNT_LOOTING", 0, "NONE", 66, 9},   // 184
    {"ERR_MOUNT_RACECANTMOUNT", 0, "NONE", 66, 9},   // 185
    {"ERR_MOUNT_SHAPESHIFTED", 0, "NONE", 66, 9},   // 186
    {"ERR_DISMOUNT_NOPET", 0, "NONE", 66, 9},   // 187
    {"ERR_DISMOUNT_NOTMOUNTED", 0, "NONE", 66, 9},   // 188
    {"ERR_DISMOUNT_NOTYOURPET", 0, "NONE", 66, 9},   // 189
    {"ERR_SPELL_FAILED_TOTEMS", 2, "NONE", 66, 9},   // 190
    {"ERR_SPELL_FAILED_REAGENTS", 2, "NONE", 66, 9},   // 191
    {"ERR_SPELL_FAILED_EQUIPPED_ITEM", 2, "NONE", 66, 9},   // 192
    {"ERR_SPELL_FAILED_EQUIPPED_ITEM_CLASS_S", 2, "NONE", 66, 9},   // 193
    {"ERR_SPELL_FAILED_SHAPESHIFT_FORM_S", 2, "NONE", 66, 9},   // 194
    {"ERR_BADATTACKFACING", 2, "NONE", 66, 9},   // 195
    {"ERR_BADATTACKPOS", 2, "NONE", 66, 9},   // 196
    {"ERR_CHEST_IN_USE", 2, "NONE", 52, 9},   // 197
    {"ERR_USE_CANT_OPEN", 2, "NONE", 66, 9},   // 198
    {"ERR_USE_LOCKED", 2, "NONE", 61, 9},   // 199
    {"ERR_USE_LOCKED_WITH_ITEM_S", 2, "NONE", 66, 9},   // 200
    {"ERR_USE_LOCKED_WITH_SPELL_S", 2, "NONE", 66, 9},   // 201
    {"ERR_USE_LOCKED_WITH_SPELL_KNOWN_SI", 2, "NONE", 66, 9},   // 202
    {"ERR_USE_TOO_FAR", 2, "NONE", 57, 9},   // 203
    {"ERR_USE_BAD_ANGLE", 2, "NONE", 66, 9},   // 204
    {"ERR_USE_OBJECT_MOVING", 2, "NONE", 66, 9},   // 205
    {"ERR_USE_SPELL_FOCUS", 1, "NONE", 66, 9},   // 206
    {"ERR_USE_DESTROYED", 2, "NONE", 66, 9},   // 207
    {"ERR_CANTATTACK_NOTSTANDING", 2, "NONE", 37, 9},   // 208
    {"ERR_SET_LOOT_FREEFORALL", 0, "NONE", 66, 9},   // 209
    {"ERR_SET_LOOT_ROUNDROBIN", 0, "NONE", 66, 9},   // 210
    {"ERR_SET_LOOT_MASTER", 0, "NONE", 66, 9},   // 211
    {"ERR_NEW_LOOT_MASTER_S", 0, "NONE", 66, 9},   // 212
    {"ERR_SPECIFY_MASTER_LOOTER", 2, "NONE", 66, 9},   // 213
    {"ERR_TAME_FAILED", 2, "NONE", 66, 9},   // 214
    {"ERR_CHAT_WHILE_DEAD", 2, "NONE", 66, 9},   // 215
    {"ERR_NEWTAXIPATH", 2, "TaxiNodeDiscovered", 66, 9},   // 216
    {"ERR_NO_PET", 2, "NONE", 66, 9},   // 217
    {"ERR_NOTYOURPET", 2, "NONE", 66, 9},   // 218
    {"ERR_PET_NOT_RENAMEABLE", 2, "NONE", 66, 9},   // 219
    {"ERR_NULL_PETNAME", 2, "NONE", 66, 9},   // 220
    {"ERR_INVALID_PETNAME", 2, "NONE", 66, 9},   // 221
    {"ERR_QUEST_OBJECTIVE_COMPLETE_S", 1, "NONE", 66, 9},   // 222
    {"ERR_QUEST_UNKNOWN_COMPLETE", 1, "NONE", 66, 9},   // 223
    {"ERR_QUEST_ADD_KILL_SII", 1, "NONE", 66, 9},   // 224
    {"ERR_QUEST_ADD_FOUND_SII", 1, "NONE", 66, 9},   // 225
    {"ERR_QUEST_ADD_ITEM_SII", 1, "NONE", 66, 9},   // 226
    {"ERR_CANNOTCREATEDIRECTORY", 2, "NONE", 66, 9},   // 227
    {"ERR_CANNOTCREATEFILE", 2, "NONE", 66, 9},   // 228
    {"ERR_PLAYER_WRONG_FACTION", 2, "GAMEERRORINVALIDTARGET", 66, 9},   // 229
    {"ERR_BANKSLOT_FAILED_TOO_MANY", 2, "NONE", 66, 9},   // 230
    {"ERR_BANKSLOT_INSUFFICIENT_FUNDS", 2, "NONE", 22, 9},   // 231
    {"ERR_BANKSLOT_NOTBANKER", 2, "NONE", 66, 9},   // 232
    {"ERR_FRIEND_DB_ERROR", 0, "NONE", 66, 9},   // 233
    {"ERR_FRIEND_LIST_FULL", 0, "NONE", 66, 9},   // 234
    {"ERR_FRIEND_ADDED_S", 0, "NONE", 66, 9},   // 235
    {"ERR_FRIEND_ONLINE_S", 0, "FRIENDJOINGAME", 66, 9},   // 236
    {"ERR_FRIEND_OFFLINE_S", 0, "NONE", 66, 9},   // 237
    {"ERR_FRIEND_NOT_FOUND", 0, "NONE", 66, 9},   // 238
    {"ERR_FRIEND_WRONG_FACTION", 0, "NONE", 66, 9},   // 239
    {"ERR_FRIEND_REMOVED_S", 0, "NONE", 66, 9},   // 240
    {"ERR_FRIEND_ERROR", 0, "NONE", 66, 9},   // 241
    {"ERR_FRIEND_ALREADY_S", 0, "NONE", 66, 9},   // 242
    {"ERR_FRIEND_SELF", 0, "NONE", 66, 9},   // 243
    {"ERR_IGNORE_FULL", 0, "NONE", 66, 9},   // 244
    {"ERR_IGNORE_SELF", 0, "NONE", 66, 9},   // 245
    {"ERR_IGNORE_NOT_FOUND", 0, "NONE", 66, 9},   // 246
    {"ERR_IGNORE_ALREADY_S", 0, "NONE", 66, 9},   // 247
    {"ERR_IGNORE_ADDED_S", 0, "NONE", 66, 9},   // 248
    {"ERR_IGNORE_REMOVED_S", 0, "NONE", 66, 9},   // 249
    {"ERR_ONLY_ONE_BOLT", 2, "GAMEERRORUNABLETOEQUIP", 66, 9},   // 250
    {"ERR_ONLY_ONE_AMMO", 2, "GAMEERRORUNABLETOEQUIP", 66, 9},   // 251
    {"ERR_SPELL_FAILED_EQUIPPED_SPECIFIC_ITEM", 2, "NONE", 66, 9},   // 252
    {"ERR_WRONG_BAG_TYPE_SUBCLASS", 2, "NONE", 66, 9},   // 253
    {"ERR_CANT_WRAP_STACKABLE", 2, "NONE", 66, 9},   // 254
    {"ERR_CANT_WRAP_EQUIPPED", 2, "NONE", 66, 9},   // 255
    {"ERR_CANT_WRAP_WRAPPED", 2, "NONE", 66, 9},   // 256
    {"ERR_CANT_WRAP_BOUND", 2, "NONE", 66, 9},   // 257
    {"ERR_CANT_WRAP_UNIQUE", 2, "NONE", 66, 9},   // 258
    {"ERR_CANT_WRAP_BAGS", 2, "NONE", 66, 9},   // 259
    {"ERR_OUT_OF_MANA", 2, "NONE", 15, 9},   // 260
    {"ERR_OUT_OF_RAGE", 2, "NONE", 66, 9},   // 261
    {"ERR_OUT_OF_FOCUS", 2, "NONE", 66, 9},   // 262
    {"ERR_OUT_OF_ENERGY", 2, "NONE", 66, 9},   // 263
    {"ERR_OUT_OF_HEALTH", 2, "NONE", 66, 9},   // 264
    {"ERR_LOOT_GONE", 2, "NONE", 66, 9},   // 265
    {"ERR_MOUNT_FORCEDDISMOUNT", 2, "NONE", 66, 9},   // 266
    {"ERR_AUTOFOLLOW_TOO_FAR", 2, "NONE", 66, 9},   // 267
    {"ERR_UNIT_NOT_FOUND", 2, "NONE", 66, 9},   // 268
    {"ERR_INVALID_FOLLOW_TARGET", 2, "NONE", 66, 9},   // 269
    {"ERR_GUILDEMBLEM_SUCCESS", 2, "NONE", 66, 9},   // 270
    {"ERR_GUILDEMBLEM_INVALID_TABARD_COLORS", 2, "NONE", 66, 9},   // 271
    {"ERR_GUILDEMBLEM_NOGUILD", 2, "NONE", 66, 9},   // 272
    {"ERR_GUILDEMBLEM_COLORSPRESENT", 2, "NONE", 66, 9},   // 273
    {"ERR_GUILDEMBLEM_NOTGUILDMASTER", 2, "NONE", 66, 9},   // 274
    {"ERR_GUILDEMBLEM_NOTENOUGHMONEY", 2, "NONE", 66, 9},   // 275
    {"ERR_GUILDEMBLEM_INVALIDVENDOR", 2, "NONE", 66, 9},   // 276
    {"ERR_SPELL_OUT_OF_RANGE", 2, "GAMEERROROUTOFRANGE", 46, 9},   // 277
    {"ERR_COMMAND_NEEDS_TARGET", 0, "NONE", 66, 9},   // 278
    {"ERR_NOAMMO_S", 2, "NONE", 1, 9},   // 279
    {"ERR_TOOBUSYTOFOLLOW", 2, "NONE", 66, 9},   // 280
    {"ERR_DUEL_REQUESTED", 0, "LEVELUP", 66, 9},   // 281
    {"ERR_DUEL_CANCELLED", 1, "NONE", 66, 9},   // 282
    {"ERR_DEATHBINDALREADYBOUND", 2, "NONE", 66, 9},   // 283
    {"ERR_NOEMOTEWHILERUNNING", 2, "NONE", 66, 9},   // 284
    {"ERR_ZONE_EXPLORED", 1, "TaxiNodeDiscovered", 66, 9},   // 285
    {"ERR_ZONE_EXPLORED_XP", 0, "NONE", 66, 9},   // 286
    {"ERR_INVALID_ITEM_TARGET", 2, "GAMEERRORINVALIDTARGET", 66, 9},   // 287
    {"ERR_IGNORING_YOU_S", 0, "NONE", 66, 9},   // 288
    {"ERR_FISH_NOT_HOOKED", 1, "NONE", 66, 9},   // 289
    {"ERR_FISH_ESCAPED", 1, "GAMEERRORINVALIDTARGET", 66, 9},   // 290
    {"ERR_SPELL_FAILED_NOTUNSHEATHED", 1, "NONE", 66, 9},   // 291
    {"ERR_PETITION_SIGNED", 2, "NONE", 66, 9},   // 292
    {"ERR_PETITION_ALREADY_SIGNED", 2, "NONE", 66, 9},   // 293
    {"ERR_PETITION_IN_GUILD", 2, "NONE", 66, 9},   // 294
    {"ERR_PETITION_CREATOR", 2, "NONE", 66, 9},   // 295
    {"ERR_PETITION_NOT_ENOUGH_SIGNATURES", 2, "NONE", 66, 9},   // 296
};

// The last text that DisplayErrorKinds formatted, kept for GetLastErrorText. Static storage starts
// zeroed, so it reads as an empty string until the first message gets that far.
char s_lastText[GAMEUI_ERROR_CHARS];
// One flag per error type, so a text that does not fit its arguments is reported once and not each
// time the message comes up. Nothing here clears the flags again.
bool s_warned[GERR_NUM_TYPES];

// Chooses between a row's speech and its named sound; it never plays both. ERR_INV_FULL has speech
// 0, so the speech is used and its GAMEERRORUNABLETOEQUIP is passed over. ERR_DESTROY_NONEMPTY_BAG
// has 66, so that same sound name is played instead. ERR_OUT_OF_RAGE has 66 and NONE, so it is
// silent.
void PlaySound(const GAMEERRORROW& row) {
  if (row.speech == NO_SPEECH) {
    // The comparison gives zero for a match, so a sound is played only when the name differs from
    // NONE, the table's mark for a row without one.
    if (YStrCmpI(row.sound, "NONE", YSTR_NOBOUND))
      SoundInterfacePlayUISound(row.sound);
    // Returning here, even for NONE, keeps the 66 marker from being passed on as a speech number.
    return;
  }
  // Speech needs an active player whose object can be found. When either is missing the row stays
  // silent: there is no fallback to the named sound.
  uint64_t player = GameUIHooks().ActivePlayer();
  if (player && GameUIHooks().ObjectPtr(player))
    SoundInterfacePlayErrorSpeech(row.speech);
}

// The longest prefix of kinds that the text's conversions take: trailing arguments may go unused.
bool Format(uint32_t type, const char* text, const char* kinds, va_list args, char* out) {
  char   used[16];
  size_t given = strlen(kinds);
  // Kinds beyond the fifteenth are cut off: a list of 20 letters is tried as its first 15, which
  // leaves used[15] for the terminator.
  if (given >= sizeof used)
    given = sizeof used - 1;
  // Counts from the full list down to the empty one. With kinds "si", given is 2 and the body sees
  // n as 2, 1 and 0, trying "si", "s" and "". The comparison happens before the decrement, so the
  // unsigned n still gets its pass at 0 before the loop ends. Going from long to short matters:
  // the first match wins, so as many arguments as possible reach the text.
  for (size_t n = given + 1; n-- > 0;) {
    memcpy(used, kinds, n);
    used[n] = 0;
    // The check has to come before an argument is read: the text is looked up at run time, and a
    // conversion that disagrees with the type really passed would make the formatting read the
    // wrong thing.
    if (!YStrFormatMatches(text, used))
      continue;
    // Formatting consumes a va_list, so it works on a copy and the caller's args stays at its
    // first argument. The copy needs its own va_end; the caller still ends the original.
    va_list copy;
    va_copy(copy, args);
    YStrVPrintfChecked(out, GAMEUI_ERROR_CHARS, text, used, copy);
    va_end(copy);
    return true;
  }
  // No prefix fitted, not even the empty one, so the text goes out raw with its conversions
  // visible. The output buffer is therefore filled on both paths, and the caller can show it
  // whatever the result.
  YStrCopy(out, text, GAMEUI_ERROR_CHARS);
  // The type indexes s_warned and s_rows without a check here; DisplayErrorKinds has already
  // turned away values from GERR_NUM_TYPES up.
  if (!s_warned[type]) {
    s_warned[type] = true;
    SysMessagePrintf(SYSMSG_WARNING, SYSMSG_GENERAL, "The text of %s does not match its arguments; shown as it stands",
                     s_rows[type].key);
  }
  return false;
}

// Routes the finished text by the row's kind: 0 becomes a chat line, 1 an information message, 2
// an error message, and other values go to the console. The table uses 0, 1 and 2. The chat type
// is read only for kind 0: ERR_SKILL_GAINED_S goes to chat as type 23, while the 9 in ERR_INV_FULL
// plays no part.
void Show(const GAMEERRORROW& row, const char* text) {
  switch (row.kind) {
  case 0: CGChatFrame::AddChatMessage(text, row.chatType, nullptr, 0, nullptr, nullptr, nullptr); break;
  case 1: CGGameUI::SignalUIMessage(text, 0); break;
  case 2: CGGameUI::SignalUIMessage(text, 1); break;
  default: ConsoleWrite(text, CONSOLE_COLOR); break;
  }
}

// "CGGameUI::DisplayError(KEY)", with the text for a key ending in "_S" given one; by number past
// the table.
void TapDisplayError(uint32_t type, const char* kinds, va_list args) {
  // This runs before the caller's range check, so it must do its own before touching s_rows. A
  // type past the table still leaves a trace of the call.
  if (type >= GERR_NUM_TYPES) {
    GameUITapCall("CGGameUI::DisplayError(%u)", type);
    return;
  }
  const char* key    = s_rows[type].key;
  size_t      length = strlen(key);
  // The tail is compared at key + length - 2, so shorter keys must be ruled out first. Only an
  // exact "_S" ending counts: ERR_RECEIVE_ITEM_S is tapped with its text, while
  // ERR_GUILD_PROMOTE_SS ends in "SS" and ERR_SKILL_UP_SI in "SI", so these give the key alone.
  // The test of kinds guards the va_arg below, since reading a string pointer is valid only when a
  // string was passed first.
  if (length < 2 || strcmp(key + length - 2, "_S") || kinds[0] != 's') {
    GameUITapCall("CGGameUI::DisplayError(%s)", key);
    return;
  }
  // The first argument is read from a copy, leaving args where the caller started it.
  va_list copy;
  va_copy(copy, args);
  const char* text = va_arg(copy, const char*);
  va_end(copy);
  GameUITapCall("CGGameUI::DisplayError(%s, \"%s\")", key, text ? text : "(null)");
}

}  // namespace

namespace CGGameUI {

// Null is the answer for a type past the table, so callers must check. Otherwise the pointer
// refers to the constant table itself: it stays valid for the whole run and must not be freed.
const GAMEERRORROW* GetErrorRow(uint32_t errorType) { return errorType < GERR_NUM_TYPES ? &s_rows[errorType] : nullptr; }

// Takes a message from its type to the screen: tap, range check, sound, text lookup, formatting,
// record, display. The letters in kinds name the variable arguments in order, such as "s" for a
// string, and must describe what is really passed, because Format reads the arguments by them.
void DisplayErrorKinds(uint32_t errorType, const char* kinds, ...) {
  // The variable arguments are walked twice, once for the tap and once for Format, and each walk
  // has its own va_start and va_end. The early returns below lie between the two pairs, so they
  // leave no list open; a return added after the second va_start would need a va_end first.
  va_list args;
  va_start(args, kinds);
  TapDisplayError(errorType, kinds, args);
  va_end(args);
  // The assertion's result also ends the call, because the next step indexes the table with
  // errorType.
  if (!YASSERTTEXT(errorType < GERR_NUM_TYPES, "errorType < GERR_NUM_TYPES"))
    return;
  const GAMEERRORROW& row = s_rows[errorType];
  // Played before the interface check, so a message can be heard even when there is no text to
  // show.
  PlaySound(row);
  // The texts are the loaded interface's global strings: none without it.
  if (!row.key || !*row.key || !CGScriptEvents::IsActive())
    return;
  // The looked-up string is copied into a local buffer first, so the steps below no longer depend
  // on the pointer the script engine returned. A null lookup becomes the empty string.
  char        format[GAMEUI_ERROR_CHARS];
  const char* text = FrameScript_GetText(row.key, -1, 0);
  YStrCopy(format, text ? text : "", sizeof format);
  // A key without a text shows nothing, and GetLastErrorText keeps returning the previous message.
  if (!*format)
    return;
  char shown[GAMEUI_ERROR_CHARS];
  va_start(args, kinds);
  Format(errorType, format, kinds, args, shown);
  va_end(args);
  // Stored before Show, because Show may raise a script event; a handler that asks for the last
  // error text then gets this message and not the one before.
  YStrCopy(s_lastText, shown, sizeof s_lastText);
  Show(row, shown);
}

// Raises the on-screen message event for kinds 1 and 2, and can also be called directly. A text
// sent that way bypasses DisplayErrorKinds, so it plays no sound from the table and does not
// become the last error text.
void SignalUIMessage(const char* text, int isError) {
  if (!text || !*text || !CGScriptEvents::IsActive())
    return;
  // The text travels as an argument of "%s" and not as the format itself, so a percent sign in a
  // message is not taken for a conversion.
  FrameScript_SignalEventArgs(isError ? GAMEUIEVENT_UI_ERROR_MESSAGE : GAMEUIEVENT_UI_INFO_MESSAGE, "%s", text);
}

// Never null. The pointer is to the shared buffer, whose contents change with the next message, so
// a caller that needs the text for longer must copy it.
const char* GetLastErrorText() { return s_lastText; }

}  // namespace CGGameUI
