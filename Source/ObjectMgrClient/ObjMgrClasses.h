// The classes by type id: record sizes, construction, post-initialisation and destruction in
// heap records. A record holds the class instance, then the field block at a 16-byte boundary.
#pragma once

#include "ObjectMgrClient/UpdateFields.h"

#include <cstddef>
#include <cstdint>

class CGObject_C;
struct CClientObjCreate;

constexpr uint32_t ObjMgrRoundUp16(size_t bytes) { return (uint32_t)((bytes + 15) & ~(size_t)15); }
constexpr uint32_t ObjMgrRoundUpLine(size_t bytes) { return (uint32_t)((bytes + 63) & ~(size_t)63); }

// Byte offset of the field block in a record of the type, and the record's size.
uint32_t    ObjMgrFieldBlockOffset(uint32_t typeId);
uint32_t    ObjMgrRecordBytes     (uint32_t typeId);
CGObject_C* ObjMgrConstructObject (uint32_t typeId, void* record, uint32_t time, const CClientObjCreate& create);
void        ObjMgrPostInitObject  (uint32_t typeId, CGObject_C* object, const CClientObjCreate& create);
void        ObjMgrDestructObject  (uint32_t typeId, CGObject_C* object);
