/*
 * Maps a type id to the right C++ class for every step of an object's life inside a heap record.
 * The size table drives the record layout: the instance comes first, then the field block at the
 * rounded class size, and the construction code hands that block's address to the constructor.
 * Construction, post-initialisation and destruction must be given the same type id for one record,
 * because the casts below trust it without checking the object.
 */
#include "ObjectMgrClient/ObjMgrClasses.h"

#include "Object/ObjectClient/CGContainer_C.h"
#include "Object/ObjectClient/CGCorpse_C.h"
#include "Object/ObjectClient/CGDynamicObject_C.h"
#include "Object/ObjectClient/CGGameObject_C.h"
#include "Object/ObjectClient/CGItem_C.h"
#include "Object/ObjectClient/Unit_C.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "YErr.h"

#include <new>

namespace {

// Indexed by type id, so the order here must follow the ID_ values used in the switches below.
// Rounding up keeps the field block on a 16-byte boundary: an instance of 100 bytes would take
// 112.
const uint32_t s_classBytes[NUM_CLIENT_OBJECT_TYPES] = {
  ObjMgrRoundUp16(sizeof(CGObject_C)),     ObjMgrRoundUp16(sizeof(CGItem_C)),
  ObjMgrRoundUp16(sizeof(CGContainer_C)),  ObjMgrRoundUp16(sizeof(CGUnit_C)),
  ObjMgrRoundUp16(sizeof(CGPlayer_C)),     ObjMgrRoundUp16(sizeof(CGGameObject_C)),
  ObjMgrRoundUp16(sizeof(CGDynamicObject_C)), ObjMgrRoundUp16(sizeof(CGCorpse_C)),
};

// T and typeId must name the same class: T sets how much of the record the instance fills, typeId
// where the field block starts.
template <class T>
CGObject_C* Construct(void* record, uint32_t typeId, uint32_t time, const CClientObjCreate& create) {
  uint32_t* block = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(record) + s_classBytes[typeId]);
  return new (record) T(block, time, create);
}

}  // namespace

uint32_t ObjMgrFieldBlockOffset(uint32_t typeId) { return typeId < NUM_CLIENT_OBJECT_TYPES ? s_classBytes[typeId] : 0; }

// Each field takes 4 bytes, and the sum is rounded again so that the record ends on a 16-byte
// boundary. With 112 class bytes and 6 fields, 112 + 24 = 136 becomes 144. An unknown type id
// gives 0.
uint32_t ObjMgrRecordBytes(uint32_t typeId) {
  if (typeId >= NUM_CLIENT_OBJECT_TYPES)
    return 0;
  return ObjMgrRoundUp16(s_classBytes[typeId] + ClntObjMgrTotalFields(ClntObjMgrTypeMaskOf(typeId)) * 4);
}

CGObject_C* ObjMgrConstructObject(uint32_t typeId, void* record, uint32_t time, const CClientObjCreate& create) {
  switch (typeId) {
    case ID_OBJECT:        return Construct<CGObject_C>(record, typeId, time, create);
    case ID_ITEM:          return Construct<CGItem_C>(record, typeId, time, create);
    case ID_CONTAINER:     return Construct<CGContainer_C>(record, typeId, time, create);
    case ID_UNIT:          return Construct<CGUnit_C>(record, typeId, time, create);
    case ID_PLAYER:        return Construct<CGPlayer_C>(record, typeId, time, create);
    case ID_GAMEOBJECT:    return Construct<CGGameObject_C>(record, typeId, time, create);
    case ID_DYNAMICOBJECT: return Construct<CGDynamicObject_C>(record, typeId, time, create);
    case ID_CORPSE:        return Construct<CGCorpse_C>(record, typeId, time, create);
    default:               YPARAMCHECK(false, "0");
  }
}

void ObjMgrPostInitObject(uint32_t typeId, CGObject_C* object, const CClientObjCreate& create) {
  // Each cast makes the call start from the class's own PostInit, so a class with its own version
  // gets it even through a base pointer.
  switch (typeId) {
    case ID_OBJECT:        object->PostInit(create); break;
    case ID_ITEM:          static_cast<CGItem_C*>(object)->PostInit(create); break;
    case ID_CONTAINER:     static_cast<CGContainer_C*>(object)->PostInit(create); break;
    case ID_UNIT:          static_cast<CGUnit_C*>(object)->PostInit(create); break;
    case ID_PLAYER:        static_cast<CGPlayer_C*>(object)->PostInit(create); break;
    case ID_GAMEOBJECT:    static_cast<CGGameObject_C*>(object)->PostInit(create); break;
    case ID_DYNAMICOBJECT: static_cast<CGDynamicObject_C*>(object)->PostInit(create); break;
    case ID_CORPSE:        static_cast<CGCorpse_C*>(object)->PostInit(create); break;
    default:               YPARAMCHECK(false, "0");
  }
}

// Destructors are chosen by the class's type id, kept by the manager, never by the block.
void ObjMgrDestructObject(uint32_t typeId, CGObject_C* object) {
  // The qualified names call exactly that class's destructor with no virtual dispatch. Only the
  // instance ends here; the record's memory stays allocated until the caller frees its handle.
  switch (typeId) {
    case ID_OBJECT:        object->CGObject_C::~CGObject_C(); break;
    case ID_ITEM:          static_cast<CGItem_C*>(object)->CGItem_C::~CGItem_C(); break;
    case ID_CONTAINER:     static_cast<CGContainer_C*>(object)->CGContainer_C::~CGContainer_C(); break;
    case ID_UNIT:          static_cast<CGUnit_C*>(object)->CGUnit_C::~CGUnit_C(); break;
    case ID_PLAYER:        static_cast<CGPlayer_C*>(object)->CGPlayer_C::~CGPlayer_C(); break;
    case ID_GAMEOBJECT:    static_cast<CGGameObject_C*>(object)->CGGameObject_C::~CGGameObject_C(); break;
    case ID_DYNAMICOBJECT: static_cast<CGDynamicObject_C*>(object)->CGDynamicObject_C::~CGDynamicObject_C(); break;
    case ID_CORPSE:        static_cast<CGCorpse_C*>(object)->CGCorpse_C::~CGCorpse_C(); break;
    default:               YPARAMCHECK(false, "0");
  }
}
