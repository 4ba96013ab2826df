// What the quest dialog and the item text window ask of the objects above the interface: item
// and game-object data, the player's bags and languages. The world frame module installs the
// answers; an uninstalled hook answers "none".
#pragma once

#include <cstdint>

class CGObject_C;
struct ItemStats_C;

typedef void (*NPCDIALOGCACHEPROC)(uint32_t key, const uint64_t* guid, void* param, bool found);

struct NPCDIALOGHOOKS {
  uint32_t (*ObjectEntry)       (CGObject_C* object);
  // A game object's page language and page material.
  int32_t  (*GameObjectPageLanguage)(CGObject_C* object);
  int32_t  (*GameObjectPageMaterial)(CGObject_C* object);
  // The object's first page; 0 while its record is asked for (callback runs with the answer).
  uint32_t (*PageTextId)        (CGObject_C* object, NPCDIALOGCACHEPROC callback);
  uint32_t (*ItemFieldFlags)    (CGObject_C* item);
  void     (*ReadItem)          (CGObject_C* item);   // 173
  // The active player's skill in the language; false when it does not know it.
  bool     (*KnowsLanguage)     (uint32_t language, uint32_t* skill);
  // How many of the item the active player carries in its backpack and bags.
  uint32_t (*PlayerItemCount)   (uint32_t itemId);
  int      (*CanUseItem)        (const ItemStats_C* record);
};

void                  NpcDialogSetHooks(const NPCDIALOGHOOKS* hooks);   // null: none
const NPCDIALOGHOOKS& NpcDialogHooks();
