/*
 * Builds an animation instance from a binary model image or a parsed MDLDATA description, and
 * keeps instances built from animation files in a cache. Both forms take the same path: count the
 * elements, create the instance with room for those counts, read sequences and the non-node data,
 * map file ids to animation ids, read the nodes, and link parents last, when the objects of all
 * kinds exist. A BUILD carries the state of one creation through these steps, and a failed step
 * ends the build and discards the instance. The counting, the id map and the node readers test the
 * same creation flags, so a change to one of them must be made in the others. A description that
 * names an animation file is built from that file instead, which makes file and description
 * creation call each other; the file chain bounds that recursion.
 */
#include "Anim/AnimCreate.h"

#include "Anim/AnimBuild.h"
#include "Anim/AnimInt.h"
#include "Base/Status.h"
#include "MDLFile/MDLData.h"
#include "MDLFile/MDLFile.h"
#include "Services/EmitterHooks.h"
#include "Services/MatrixStack.h"
#include "Services/SysMessage.h"

#include "YErr.h"
#include "YStr.h"
#include "stpl.h"

#include <cstring>
#include <vector>

using NQuillan::C3Vector;

namespace {

// ---- file layout -----------------------------------------------------------------------------
constexpr uint32_t NODE_SIZE         = 96;    // size, name, id, parent, flags
// Counted from the section's data, after its size field. The word read there ends at byte 373, so
// a shorter MODL section fails the build.
constexpr uint32_t MODL_COUNT_OFFSET = 369;
// Stepped over as a whole; no value is taken from these bytes.
constexpr uint32_t LIGHT_STATIC_SIZE = 44;
constexpr uint32_t ATTACH_FIXED_SIZE = 265;   // attachment id, ancestor byte, path
// Serves here as the least size of a camera when the count is checked against the section.
constexpr uint32_t CAMERA_FIXED_SIZE = 120;
// Also taken as the least size of a geoset animation in CountImage.
constexpr uint32_t LAYER_FIXED_SIZE  = 28;

// ---- one build -------------------------------------------------------------------------------
struct BUILD {
  // Belongs to the build until FinishCreation turns it into a handle or deletes it.
  HANIM                 unique   = nullptr;
  // The data of unique, borrowed: it goes away with unique and is not released separately.
  HANIMDATA             shared   = nullptr;
  uint32_t              flags    = 0;
  int                   quality  = ANIM_QUALITY_FULL;
  CStatus*              status   = nullptr;     // null: system messages
  // ANIM_NONE marks a dropped object. Filled before any node is read, because RegisterNode looks
  // the ids up here.
  std::vector<uint32_t> idMap;                  // file id -> animation id
  // Same length as idMap, so one range check on a file id covers both. The description form leaves
  // it empty and takes parents from the nodes.
  std::vector<uint32_t> parents;                // file id -> file parent id (image form)
};

// A warning does not stop the build; the caller goes on with a replacement value.
void Warn(const BUILD& b, const char* text, const char* name, uint32_t id) {
  if (b.status)
    b.status->Add(1, "Warning: %s \"%s\" (%u)\n", text, name, id);
  else
    SysMessagePrintf(SYSMSG_WARNING, SYSMSG_ANIMATION, "%s \"%s\" (%u)", text, name, id);
}

// Prints the failure recorded by the last failed check, so it has to run before the next
// AnimLoadReset. The text for a status object leaves out what was being built.
void ReportFailure(CStatus* status, const char* what) {
  if (status)
    status->Add(2, "Error: animation not built: %s\n", AnimLoadError());
  else
    SysMessagePrintf(SYSMSG_ERROR, SYSMSG_ANIMATION, "Animation of %s not built: %s", what, AnimLoadError());
}

// Maps the file's node flags to the one-byte object flags. The billboard bits exclude each other
// and the lowest one set wins: 0x18 has both 0x8 and 0x10 and gives ANIMOBJ_BILLBOARDED alone.
uint8_t ConvertNodeFlags(uint32_t file) {
  uint8_t f = (uint8_t)(file & ANIMOBJ_DONTINHERIT);
  if (file & 0x8)
    f |= ANIMOBJ_BILLBOARDED;
  else if (file & 0x10)
    f |= ANIMOBJ_BILLBOARD_LOCKX;
  else if (file & 0x20)
    f |= ANIMOBJ_BILLBOARD_LOCKY;
  else if (file & 0x40)
    f |= ANIMOBJ_BILLBOARD_LOCKZ;
  // Bit 0x4000 does not fit in a byte, so it is mapped to a flag of its own rather than masked
  // through.
  if (file & 0x4000)
    f |= ANIMOBJ_PROJECT;
  return f;
}

// A geoset-animation id that the data does not hold becomes none.
uint8_t GeosetAnimId(const BUILD& b, const char* name, uint32_t geosetId, uint32_t geosetAnimId) {
  // Without a geoset the animation id has no meaning, so either missing id gives none and no
  // warning.
  if (geosetId == ANIM_NONE || geosetAnimId == ANIM_NONE)
    return ANIM_NO_GEOSETANIM;
  // The second limit keeps the id below the none marker, so the narrowing to one byte at the end
  // cannot turn a real id into none. A bad id costs a warning, not the build.
  if (geosetAnimId >= b.shared->geosetAnims.Count() || geosetAnimId >= ANIM_NO_GEOSETANIM) {
    Warn(b, "geoset animation id out of range for", name, geosetAnimId);
    return ANIM_NO_GEOSETANIM;
  }
  return (uint8_t)geosetAnimId;
}

// The step both forms share for a node: name, animation id and flags. The null test stands here so
// that callers can pass the result of an AnimDataNew call straight in.
bool RegisterNode(BUILD& b, CAnimObj* object, const char* name, uint32_t fileId, uint32_t fileFlags) {
  if (!object)
    return AnimLoadFail("currobj");
  YStrCopy(object->name, name, sizeof(object->name));
  // Callers rely on this check: once it has passed, fileId is also a valid index into the parents.
  if (fileId >= b.idMap.size())
    return AnimLoadFailf("index (0x%08X), array size (0x%08X)", fileId, (uint32_t)b.idMap.size());
  // The object is entered under its mapped id, not its file id. With file ids 1 and 2 dropped,
  // file id 3 is entered as 1.
  if (!AnimDataSetObjectId(b.shared, object, b.idMap[fileId]))
    return false;
  object->flags = ConvertNodeFlags(fileFlags);
  return true;
}

// ---- counts ----------------------------------------------------------------------------------
struct COUNTS {
  // Sizes for AnimDataCreate, which runs before any element is read. A count smaller than what the
  // readers later take makes the build fail.
  uint32_t objects[NUM_OBJ_TYPES] = {};
  uint32_t geosetAnims = 0, cameras = 0, texLayers = 0;
};

// ---- image form ------------------------------------------------------------------------------
struct IMAGE {
  const uint8_t* base;
  uint32_t       size;
};

// data points at the count word, so elements start at data + 4 or later. An absent section has
// null pointers and a count of 0, which callers treat as nothing to read.
struct SECTIONDATA {
  const uint8_t* data = nullptr;   // after the size field
  const uint8_t* end  = nullptr;
  uint32_t       count = 0;
  bool           present = false;
};

SECTIONDATA Section(const IMAGE& img, const char* tag) {
  SECTIONDATA s;
  uint32_t bytes = 0;
  // The first character goes into the lowest byte: "HELP" gives 0x504C4548. The casts through
  // uint8_t keep a character above 127 from spreading its sign into the higher bytes.
  uint32_t tagWord = (uint32_t)(uint8_t)tag[0] | (uint32_t)(uint8_t)tag[1] << 8 | (uint32_t)(uint8_t)tag[2] << 16 |
                     (uint32_t)(uint8_t)tag[3] << 24;
  s.count   = AnimSectionCount(img.base, img.size, tagWord, &s.data, &bytes);
  s.present = s.data != nullptr;
  s.end     = s.data ? s.data + bytes : nullptr;
  return s;
}

// Every element of a node section holds at least a node record: a count beyond that is false.
bool CountFits(const SECTIONDATA& s, uint32_t least, const char* tag) {
  // A coarse bound that stops a false count before memory is requested for it. It ignores the
  // count word itself and longer elements; the readers check the exact layout later.
  if (!s.present)
    return true;
  // The product needs 64 bits: 0x10000000 elements of 96 bytes are 0x600000000, which would wrap
  // to 0 in 32 bits and pass.
  if ((uint64_t)s.count * least > AnimBytesLeft(s.data, s.end))
    return AnimLoadFailf("%s count %u exceeds its section", tag, s.count);
  return true;
}

// Runs before anything is allocated. The flags decide here which kinds get room, and
// ReadImageNodes must skip or read the same kinds.
bool CountImage(const IMAGE& img, uint32_t flags, COUNTS* c) {
  SECTIONDATA help = Section(img, "HELP"), lite = Section(img, "LITE"), atch = Section(img, "ATCH"),
              bone = Section(img, "BONE"), htst = Section(img, "HTST"), pre2 = Section(img, "PRE2"),
              ribb = Section(img, "RIBB"), evts = Section(img, "EVTS"), geoa = Section(img, "GEOA"),
              cams = Section(img, "CAMS"), mtls = Section(img, "MTLS");
  // The additions to NODE_SIZE are what surrounds the node in an element: 4 bytes for an element's
  // own size word, 8 for the two geoset words after a bone.
  if (!CountFits(help, NODE_SIZE, "HELP") || !CountFits(lite, NODE_SIZE + 4, "LITE") ||
      !CountFits(atch, NODE_SIZE + 4, "ATCH") || !CountFits(bone, NODE_SIZE + 8, "BONE") ||
      !CountFits(htst, NODE_SIZE + 4, "HTST") || !CountFits(pre2, NODE_SIZE + 4, "PRE2") ||
      !CountFits(ribb, NODE_SIZE + 4, "RIBB") || !CountFits(evts, NODE_SIZE + 4, "EVTS") ||
      !CountFits(geoa, LAYER_FIXED_SIZE, "GEOA") || !CountFits(cams, CAMERA_FIXED_SIZE, "CAMS"))
    return false;
  c->objects[OBJ_TYPE_HELPER]   = help.count;
  c->objects[OBJ_TYPE_LIGHT]    = flags & ANIM_CREATE_NOLIGHTS ? 0 : lite.count;
  c->objects[OBJ_TYPE_MODEL]    = atch.count;
  // Hit-test shapes are built as bones, so they take their room from the same count.
  c->objects[OBJ_TYPE_BONE]     = bone.count + (flags & ANIM_CREATE_HITTEST ? htst.count : 0);
  c->objects[OBJ_TYPE_EMITTER2] = pre2.count;
  c->objects[OBJ_TYPE_RIBBON]   = ribb.count;
  c->objects[OBJ_TYPE_EVENT]    = evts.count;
  c->geosetAnims = geoa.count;
  c->cameras     = cams.count;
  // Only a section that is present has its second word read, and the 8 bytes tested cover the
  // element count and the layer count after it.
  if (mtls.present) {
    if (AnimBytesLeft(mtls.data, mtls.end) < 8)
      return AnimLoadFail("data == dataDone");
    c->texLayers = AnimGetU32(mtls.data + 4);
    // An animated layer is larger than the fixed part of a layer.
    if ((uint64_t)c->texLayers * (LAYER_FIXED_SIZE + 1) > AnimBytesLeft(mtls.data, mtls.end))
      return AnimLoadFail("numLayers");
  }
  return true;
}

// The node record at p, within end: registers the object and reads its transform tracks.
// Returns the position after the node, or null.
const uint8_t* ReadImageNode(BUILD& b, const uint8_t* p, const uint8_t* end, CAnimObj* object) {
  // The fixed 96 bytes must be there before the size word or any other field is read.
  if (AnimBytesLeft(p, end) < NODE_SIZE)
    return AnimLoadFail("data == dataDone"), nullptr;
  uint32_t size = AnimGetU32(p);
  // The size counts its own word and includes the tracks, so less than NODE_SIZE cannot be right.
  // From here on nodeEnd, not the section's end, limits the reads.
  if (size < NODE_SIZE || size > AnimBytesLeft(p, end))
    return AnimLoadFail("data == dataDone"), nullptr;
  const uint8_t* nodeEnd = p + size;
  char name[ANIM_NAME_CHARS];
  memcpy(name, p + 4, sizeof(name));
  // The name field may be filled to its last byte without a terminator; this ends the copy before
  // it is used as a string.
  name[sizeof(name) - 1] = 0;
  uint32_t fileId = AnimGetU32(p + 84);
  // Has to come before the write to parents, since it is what refuses a file id outside the map.
  if (!RegisterNode(b, object, name, fileId, AnimGetU32(p + 92)))
    return nullptr;
  // Kept as a file id. It may point to a node that comes later, so it is translated in
  // LinkParents.
  b.parents[fileId] = AnimGetU32(p + 88);
  const uint8_t* q = p + NODE_SIZE;
  // An absent track leaves q where it is, so all three are optional but their order is fixed. A
  // KGTR after a KGRT is not taken by any of these calls and fails the end check below.
  if (!(q = AnimReadTrack(q, AnimBytesLeft(q, nodeEnd), b.shared, &object->translation, b.quality, MDLTag("KGTR"))) ||
      !(q = AnimReadTrack(q, AnimBytesLeft(q, nodeEnd), b.shared, &object->rotation, b.quality, MDLTag("KGRT"))) ||
      !(q = AnimReadTrack(q, AnimBytesLeft(q, nodeEnd), b.shared, &object->scaling, b.quality, MDLTag("KGSC"))))
    return nullptr;
  // Bytes left over mean an unknown or misplaced chunk, which fails the build instead of being
  // skipped.
  if (q != nodeEnd)
    return AnimLoadFail("data == dataDone"), nullptr;
  return nodeEnd;
}

// An element that begins with its own size and then a node: the element's end, or null.
const uint8_t* ElementEnd(const uint8_t* p, const uint8_t* end) {
  // The smallest element is 100 bytes: its size word and a node record without tracks.
  if (AnimBytesLeft(p, end) < 4 + NODE_SIZE)
    return AnimLoadFail("data == (fileData + sectionLength)"), nullptr;
  uint32_t size = AnimGetU32(p);
  if (size < 4 + NODE_SIZE || size > AnimBytesLeft(p, end))
    return AnimLoadFail("data == (fileData + sectionLength)"), nullptr;
  return p + size;
}

// Called with p after the element's size word. A reader returns null with the failure recorded, or
// the position it reached, which ReadElements compares with the element's end.
typedef const uint8_t* (*ELEMENTREADER)(BUILD& b, const uint8_t* p, const uint8_t* elementEnd);

// Walks a section of elements that begin with their own size. skipWords counts the words between
// the element count and the first element: with 1, as for ATCH, elements start at data + 8.
bool ReadElements(BUILD& b, const IMAGE& img, const char* tag, uint32_t skipWords, ELEMENTREADER reader) {
  SECTIONDATA s = Section(img, tag);
  if (!s.present)
    return true;
  const uint8_t* p = s.data + 4 + 4 * skipWords;
  if (p > s.end)
    return AnimLoadFail("data == dataDone");
  for (uint32_t i = 0; i < s.count; ++i) {
    const uint8_t* elementEnd = ElementEnd(p, s.end);
    if (!elementEnd)
      return false;
    const uint8_t* q = reader(b, p + 4, elementEnd);
    if (!q)
      return false;
    // A reader that stops early has met a chunk it does not know or one out of order.
    if (q != elementEnd)
      return AnimLoadFail("data == (fileData + sectionLength)");
    p = elementEnd;
  }
  // The count and the section size have to agree; bytes after the last element are refused.
  if (p != s.end)
    return AnimLoadFail("data == dataDone");
  return true;
}

// A static block that begins with its own size.
const uint8_t* SkipStatic(const uint8_t* p, const uint8_t* end) {
  // The size includes its own word, so 4 is an empty block and less would not move past the word.
  if (AnimBytesLeft(p, end) < 4)
    return AnimLoadFail("data == (fileData + sectionLength)"), nullptr;
  uint32_t size = AnimGetU32(p);
  if (size < 4 || size > AnimBytesLeft(p, end))
    return AnimLoadFail("data == (fileData + sectionLength)"), nullptr;
  return p + size;
}

// Relies on the names p, end and b in the reader that uses it, and leaves that reader with null on
// a malformed track. An absent track leaves p unchanged, so the uses must follow the order of the
// chunks in the file.
#define READ_TRACK(track, tag)                                                                    \
  if (!(p = AnimReadTrack(p, AnimBytesLeft(p, end), b.shared, &(track), b.quality, MDLTag(tag)))) \
    return nullptr;

// Turns a hit-test shape into a bone without a geoset animation, so that it moves with the
// skeleton like any other node.
const uint8_t* ReadHitTestElement(BUILD& b, const uint8_t* p, const uint8_t* end) {
  CAnimBone* bone = AnimDataNewBone(b.shared);
  if (!ReadImageNode(b, p, end, bone))
    return nullptr;
  bone->geosetAnimId = ANIM_NO_GEOSETANIM;
  return end;   // the shape data is skipped
}

const uint8_t* ReadLightElement(BUILD& b, const uint8_t* p, const uint8_t* end) {
  CAnimLight* light = AnimDataNewLight(b.shared);
  if (!(p = ReadImageNode(b, p, end, light)))
    return nullptr;
  // Tested before the step, so p does not pass the element's end.
  if (AnimBytesLeft(p, end) < LIGHT_STATIC_SIZE)
    return AnimLoadFail("data == (fileData + sectionLength)"), nullptr;
  p += LIGHT_STATIC_SIZE;
  READ_TRACK(light->attenuationStart, "KLAS");
  READ_TRACK(light->attenuationEnd, "KLAE");
  READ_TRACK(light->color, "KLAC");
  READ_TRACK(light->intensity, "KLAI");
  READ_TRACK(light->ambColor, "KLBC");
  READ_TRACK(light->ambIntensity, "KLBI");
  READ_TRACK(light->visibility, "KVIS");
  return p;
}

const uint8_t* ReadAttachmentElement(BUILD& b, const uint8_t* p, const uint8_t* end) {
  CAnimModelObj* attachment = AnimDataNewModelObj(b.shared);
  if (!(p = ReadImageNode(b, p, end, attachment)))
    return nullptr;
  if (AnimBytesLeft(p, end) < ATTACH_FIXED_SIZE)
    return AnimLoadFail("data == (fileData + sectionLength)"), nullptr;
  // One byte in the file, at offset 4 after the attachment id.
  uint8_t ancestor = p[4];
  // None is tested first because GeosetAnimId would take the marker for an id out of range and
  // warn. The 0 stands in for a geoset id, so that only the animation id is checked.
  attachment->geosetAnimId =
      ancestor == ANIM_NO_GEOSETANIM ? ANIM_NO_GEOSETANIM : GeosetAnimId(b, attachment->name, 0, ancestor);
  p += ATTACH_FIXED_SIZE;
  READ_TRACK(attachment->visibility, "KVIS");
  return p;
}

const uint8_t* ReadEmitterElement(BUILD& b, const uint8_t* p, const uint8_t* end) {
  CAnimEmitter2* emitter = AnimDataNewEmitter(b.shared);
  // The static block carries its own size and may therefore vary in length. The short-circuit
  // keeps SkipStatic from being called with the null of a failed node.
  if (!(p = ReadImageNode(b, p, end, emitter)) || !(p = SkipStatic(p, end)))
    return nullptr;
  if (AnimBytesLeft(p, end) < 4)
    return AnimLoadFail("data == (fileData + sectionLength)"), nullptr;
  // A plain word between the static block and the tracks, present even if no track follows.
  emitter->emitterParam = AnimGetU32(p);
  p += 4;
  READ_TRACK(emitter->emissionRate, "KP2E");
  READ_TRACK(emitter->gravity, "KP2G");
  READ_TRACK(emitter->longitude, "KPLN");
  READ_TRACK(emitter->latitude, "KP2L");
  READ_TRACK(emitter->speed, "KP2S");
  READ_TRACK(emitter->variation, "KP2R");
  READ_TRACK(emitter->length, "KP2N");
  READ_TRACK(emitter->width, "KP2W");
  READ_TRACK(emitter->zSource, "KP2Z");
  READ_TRACK(emitter->visibility, "KVIS");
  READ_TRACK(emitter->lifeSpan, "KLIF");
  return p;
}

const uint8_t* ReadRibbonElement(BUILD& b, const uint8_t* p, const uint8_t* end) {
  CAnimRibbon* ribbon = AnimDataNewRibbon(b.shared);
  if (!(p = ReadImageNode(b, p, end, ribbon)) || !(p = SkipStatic(p, end)))
    return nullptr;
  READ_TRACK(ribbon->heightAbove, "KRHA");
  READ_TRACK(ribbon->heightBelow, "KRHB");
  READ_TRACK(ribbon->alpha, "KRAL");
  READ_TRACK(ribbon->color, "KRCO");
  // Texture slots are integer keys that are not interpolated, so they have a reader of their own
  // that takes no quality.
  if (!(p = AnimReadIntTrack(p, AnimBytesLeft(p, end), b.shared, &ribbon->textureSlot, MDLTag("KRTX"))))
    return nullptr;
  READ_TRACK(ribbon->visibility, "KVIS");
  return p;
}

const uint8_t* ReadEventElement(BUILD& b, const uint8_t* p, const uint8_t* end) {
  CAnimEvent* event = AnimDataNewEvent(b.shared);
  if (!(p = ReadImageNode(b, p, end, event)))
    return nullptr;
  // Without an event track this returns p, which ReadElements accepts if the node was the whole
  // element.
  return AnimReadEventTrack(p, AnimBytesLeft(p, end), b.shared, event);
}

#undef READ_TRACK

// Bones carry no size of their own: a node record is followed directly by two words. That is why
// they do not go through ReadElements.
bool ReadImageBones(BUILD& b, const IMAGE& img) {
  SECTIONDATA s = Section(img, "BONE");
  if (!s.present)
    return true;
  const uint8_t* p = s.data + 4;
  for (uint32_t i = 0; i < s.count; ++i) {
    CAnimBone* bone = AnimDataNewBone(b.shared);
    if (!(p = ReadImageNode(b, p, s.end, bone)))
      return false;
    if (AnimBytesLeft(p, s.end) < 8)
      return AnimLoadFail("data == dataDone");
    // The geoset id comes first, the geoset animation id second. GeosetAnimId needs the bone's
    // name for its warning, so the node is read before this.
    bone->geosetAnimId = GeosetAnimId(b, bone->name, AnimGetU32(p), AnimGetU32(p + 4));
    p += 8;
  }
  if (p != s.end)
    return AnimLoadFail("data == dataDone");
  return true;
}

// A helper is a bare node, so the end of one is the start of the next.
bool ReadImageHelpers(BUILD& b, const IMAGE& img) {
  SECTIONDATA s = Section(img, "HELP");
  if (!s.present)
    return true;
  const uint8_t* p = s.data + 4;
  for (uint32_t i = 0; i < s.count; ++i)
    if (!(p = ReadImageNode(b, p, s.end, AnimDataNewHelper(b.shared))))
      return false;
  if (p != s.end)
    return AnimLoadFail("data == dataDone");
  return true;
}

// The two flag tests match those in CountImage and FillIdMap: a kind skipped here got no room and
// has its ids dropped. CopyMdlNodesAll goes through the kinds in the same order.
bool ReadImageNodes(BUILD& b, const IMAGE& img) {
  return ReadImageBones(b, img) &&
         (!(b.flags & ANIM_CREATE_HITTEST) || ReadElements(b, img, "HTST", 0, ReadHitTestElement)) &&
         ((b.flags & ANIM_CREATE_NOLIGHTS) || ReadElements(b, img, "LITE", 0, ReadLightElement)) &&
         ReadImageHelpers(b, img) && ReadElements(b, img, "ATCH", 1, ReadAttachmentElement) &&
         ReadElements(b, img, "PRE2", 0, ReadEmitterElement) && ReadElements(b, img, "RIBB", 0, ReadRibbonElement) &&
         ReadElements(b, img, "EVTS", 0, ReadEventElement);
}

// ---- object-id maps --------------------------------------------------------------------------
struct DROPRANGE {
  // Covers file ids first to first + count - 1. The defaults describe an empty range, which drops
  // nothing and passes the test for consecutive ids.
  uint32_t first = 0;
  uint32_t count = 0;
  bool     consecutive = true;   // every element's id follows the one before
};

struct DROPRANGES {
  DROPRANGE shapes, lights, emitters1;   // emitters1: first-generation particle emitters
};

// The ids of a node section whose elements begin with their size, then the node.
DROPRANGE ImageRange(const IMAGE& img, const char* tag) {
  DROPRANGE r;
  SECTIONDATA s = Section(img, tag);
  if (!s.present || !s.count)
    return r;
  r.count = s.count;
  const uint8_t* p = s.data + 4;
  for (uint32_t i = 0; i < s.count; ++i) {
    // PREM is not among the sections CountImage checks, and the public id-map call does no
    // counting at all, so the count is not relied on here. Each further round moves at least 100
    // bytes, which ends the loop within the section.
    if (AnimBytesLeft(p, s.end) < 4 + NODE_SIZE) {
      r.consecutive = false;
      break;
    }
    // 4 bytes of element size, then the id at offset 84 of the node record, as in ReadImageNode.
    uint32_t id = AnimGetU32(p + 4 + 84);
    if (i == 0)
      r.first = id;
    else if (id != r.first + i)
      r.consecutive = false;
    uint32_t size = AnimGetU32(p);
    if (size < 4 + NODE_SIZE || size > AnimBytesLeft(p, s.end)) {
      // The size is needed only to reach the next element. A bad one on the last element leaves
      // the range as found; an earlier one leaves ids unread, so the range no longer counts as
      // consecutive.
      r.consecutive = i + 1 == s.count && r.consecutive;
      break;
    }
    p += size;
  }
  return r;
}

template <class T>
DROPRANGE MdlRange(const TYGrowableArray<T>& nodes) {
  DROPRANGE r;
  r.count = nodes.Count();
  // The array order must be the id order: ids 4, 5, 6 are consecutive, while 5, 4, 6 are not.
  for (uint32_t i = 0; i < r.count; ++i) {
    if (i == 0)
      r.first = nodes[i].objectId;
    else if (nodes[i].objectId != r.first + i)
      r.consecutive = false;
  }
  return r;
}

DROPRANGES ImageRanges(const IMAGE& img) {
  // The values follow the field order of DROPRANGES: shapes, lights, emitters1.
  return {ImageRange(img, "HTST"), ImageRange(img, "LITE"), ImageRange(img, "PREM")};
}

DROPRANGES MdlRanges(const MDLDATA* mdl) {
  return {MdlRange(mdl->hitTestShapes), MdlRange(mdl->lights), MdlRange(mdl->particleEmitters)};
}

// Drops a range of file ids; later ids move down. False when the range lies outside the map.
bool DropRange(uint32_t* map, uint32_t numObjects, const DROPRANGE& r, uint32_t* dropped) {
  if (!r.count)
    return true;
  // Added in 64 bits so that a large first id cannot wrap around and pass. A refused range leaves
  // the map unchanged.
  if ((uint64_t)r.first + r.count > numObjects)
    return false;
  // With 6 objects, dropping ids 1 and 2 gives 0, none, none, 1, 2, 3. Dropping file id 4 after
  // that gives 0, none, none, 1, none, 2. Ranges are always given in file ids, however far earlier
  // drops have moved the values.
  for (uint32_t i = r.first; i < r.first + r.count; ++i)
    map[i] = ANIM_NONE;
  // Entries the first range already moved move on from their value, so ids stay dense.
  for (uint32_t i = r.first + r.count; i < numObjects; ++i)
    if (map[i] != ANIM_NONE)
      map[i] -= r.count;
  *dropped += r.count;
  return true;
}

bool DropKind(uint32_t* map, uint32_t numObjects, const DROPRANGE& r, const char* kind, uint32_t* dropped) {
  // Checked first, because a range with gaps would also drop the ids of objects that stay.
  if (!r.consecutive)
    return AnimLoadFailf("%s ids are not consecutive", kind);
  if (!DropRange(map, numObjects, r, dropped))
    return AnimLoadFailf("index (0x%08X), array size (0x%08X)", r.first + r.count - 1, numObjects);
  return true;
}

// First-generation particle emitters are never animated, so their ids are always dropped.
bool FillIdMap(uint32_t* map, uint32_t numObjects, uint32_t flags, const DROPRANGES& r, uint32_t* dropped) {
  *dropped = 0;
  // The map starts as identity, and each dropped kind then closes its own gap.
  for (uint32_t i = 0; i < numObjects; ++i)
    map[i] = i;
  // The flags work in opposite directions: ANIM_CREATE_HITTEST keeps the shapes,
  // ANIM_CREATE_NOLIGHTS drops the lights. The first failure ends the filling, so after false the
  // map is only partly adjusted.
  return ((flags & ANIM_CREATE_HITTEST) || DropKind(map, numObjects, r.shapes, "hit-test shape", dropped)) &&
         (!(flags & ANIM_CREATE_NOLIGHTS) || DropKind(map, numObjects, r.lights, "light", dropped)) &&
         DropKind(map, numObjects, r.emitters1, "particle emitter", dropped);
}

// ---- parents ---------------------------------------------------------------------------------
// parentOf(fileId) gives the file parent id, ANIM_NONE for none.
template <class PARENTOF>
bool LinkParents(BUILD& b, PARENTOF parentOf) {
  // Runs after all nodes are registered, since a parent may have a higher file id than its child.
  // Child and parent are both translated from file ids to animation ids.
  uint32_t numObjects = (uint32_t)b.idMap.size();
  for (uint32_t i = 0; i < numObjects; ++i) {
    uint32_t m = b.idMap[i];
    if (m == ANIM_NONE)
      continue;
    uint32_t p = parentOf(i);
    if (p != ANIM_NONE) {
      if (p >= numObjects)
        return AnimLoadFailf("index (0x%08X), array size (0x%08X)", p, numObjects);
      // A kept object must not hang on a dropped one. Under ANIM_CREATE_NOLIGHTS, for example, a
      // bone whose parent is a light fails the build.
      p = b.idMap[p];
      if (p == ANIM_NONE)
        return AnimLoadFail("parentId != 0xffffffff");
    }
    // A kept file id that no node has claimed ends here, because there is no object under its
    // mapped id.
    if (m >= b.shared->obj.Count() || !b.shared->obj.Data()[m])
      return AnimLoadFail("animobj");
    if (p != ANIM_NONE && (p >= b.shared->obj.Count() || !b.shared->obj.Data()[p]))
      return AnimLoadFail("setObjParent");
    // Also called for roots, with ANIM_NONE as the parent.
    if (!AnimDataSetParent(b.shared, b.shared->obj.Data()[m], p))
      return AnimLoadFail("setObjParent");
  }
  return true;
}

// ---- creation --------------------------------------------------------------------------------
bool CreateInstance(BUILD& b, const COUNTS& c) {
  // Nothing is allocated before this and nothing after it returns false, so a caller that gets
  // false has no instance to release.
  b.unique = AnimDataCreate(c.objects, c.geosetAnims, c.cameras, c.texLayers);
  if (!b.unique)
    return AnimLoadFail("out of memory");
  b.shared  = b.unique->shared;
  // Set before any track is read, as the quality is passed to the track readers.
  b.quality = b.flags & ANIM_CREATE_LOWQUALITY ? ANIM_QUALITY_LOW : ANIM_QUALITY_FULL;
  if (b.flags & ANIM_CREATE_MOTIONBLEND)
    AnimSetMotionBlend(b.unique, 1);
  return true;
}

// The single way out once an instance exists. A failure in AnimDataFinish is handled like a failed
// build.
HANIM FinishCreation(BUILD& b, bool built, CStatus* status, const char* what) {
  if (built)
    built = AnimDataFinish(b.unique, b.shared);
  if (!built) {
    ReportFailure(status, what);
    // No handle has been made at this point, so the object is deleted directly instead of being
    // closed.
    delete b.unique;   // releases the data
    return nullptr;
  }
  return static_cast<CAnimUnique*>(HandleCreate(b.unique));
}

// Sequences are read first, because what is built for tracks depends on whether the data has any.
// The id map has to be complete before the nodes.
bool BuildFromImage(BUILD& b, const IMAGE& img) {
  SECTIONDATA modl = Section(img, "MODL");
  if (!modl.present)
    return AnimLoadFail("data != 0");
  if (AnimBytesLeft(modl.data, modl.end) < MODL_COUNT_OFFSET + 4)
    return AnimLoadFail("data != 0");
  uint32_t numObjects = AnimGetU32(modl.data + MODL_COUNT_OFFSET);
  // An object takes at least one 96-byte node record, so a 9600-byte image can hold at most 100.
  // This limits the two arrays allocated below.
  if (numObjects > img.size / NODE_SIZE)
    return AnimLoadFailf("MODL object count %u exceeds the image", numObjects);
  if (!AnimReadSequencesFromImage(img.base, img.size, b.unique, b.shared) ||
      !AnimReadCameras(img.base, img.size, b.shared, b.quality) ||
      !AnimReadGeosetAnims(img.base, img.size, b.shared, b.quality) ||
      !AnimReadTexAnims(img.base, img.size, b.unique, b.shared, b.quality) ||
      !AnimReadTexLayers(img.base, img.size, b.unique, b.shared, b.quality))
    return false;
  b.idMap.assign(numObjects, ANIM_NONE);
  b.parents.assign(numObjects, ANIM_NONE);
  uint32_t dropped = 0;
  // The ranges are taken from the raw sections in a pass of their own, because RegisterNode needs
  // final ids from the first node on.
  if (!FillIdMap(b.idMap.data(), numObjects, b.flags, ImageRanges(img), &dropped))
    return false;
  if (!ReadImageNodes(b, img))
    return false;
  return LinkParents(b, [&](uint32_t i) { return b.parents[i]; });
}

}  // namespace

// ---- public: image -----------------------------------------------------------------------------

HANIM AnimCreateFromImage(const void* image, uint32_t imageSize, uint32_t flags, CStatus* status) {
  // Clears an earlier failure, so that a report names a check of this call.
  AnimLoadReset();
  IMAGE img{static_cast<const uint8_t*>(image), imageSize};
  BUILD b;
  b.flags  = flags;
  b.status = status;
  COUNTS c;
  // The order matters: a null image is refused before the sections are searched, and the instance
  // is created only for counts that have been checked.
  if (!image || !CountImage(img, flags, &c) || !CreateInstance(b, c)) {
    ReportFailure(status, "a model image");
    return nullptr;
  }
  bool built = BuildFromImage(b, img);
  return FinishCreation(b, built, status, "a model image");
}

// Fills idConversion, which must have room for numObjects entries, with the map a creation with
// the same flags would use, and returns how many ids were dropped. A range that fails ends the
// filling; the second reset leaves no failure recorded.
uint32_t AnimBuildObjectIdMapFromImage(const void* image, uint32_t imageSize, uint32_t flags, uint32_t* idConversion,
                                       uint32_t numObjects) {
  YPARAMCHECK(idConversion, "idConversion");
  IMAGE img{static_cast<const uint8_t*>(image), imageSize};
  uint32_t dropped = 0;
  AnimLoadReset();
  FillIdMap(idConversion, numObjects, flags, ImageRanges(img), &dropped);
  AnimLoadReset();
  return dropped;
}

// The same map from a description; idConversion needs room for as many entries as the description
// has objects.
uint32_t AnimBuildObjectIdMap(const MDLDATA* mdldata, uint32_t flags, uint32_t* idConversion) {
  YPARAMCHECK(idConversion, "idConversion");
  uint32_t dropped = 0;
  AnimLoadReset();
  FillIdMap(idConversion, mdldata->objects.Count(), flags, MdlRanges(mdldata), &dropped);
  AnimLoadReset();
  return dropped;
}

// ---- description form --------------------------------------------------------------------------

namespace {

bool CopyMdlNode(BUILD& b, const MDLGENOBJECT& node, CAnimObj* object) {
  if (!RegisterNode(b, object, node.name, node.objectId, node.flags))
    return false;
  // Without sequences the node keeps its name, id, flags and parent but gets no transform tracks.
  if (!b.shared->seq.Count())
    return true;
  return AnimCopyTrack(b.shared, &object->translation, node.translation, b.quality) &&
         AnimCopyTrack(b.shared, &object->rotation, node.rotation, b.quality) &&
         AnimCopyTrack(b.shared, &object->scaling, node.scaling, b.quality);
}

uint8_t MdlBoneGeosetAnimId(const BUILD& b, const MDLBONESECTION& bone) {
  // The casts turn a stored -1 into 0xFFFFFFFF, the value for no id.
  return GeosetAnimId(b, bone.name, (uint32_t)bone.geosetId, (uint32_t)bone.geosetAnimId);
}

// For kinds that have nothing beyond the node. A null from newObject is refused in RegisterNode.
template <class T, class NEWPROC>
bool CopyMdlNodes(BUILD& b, const TYGrowableArray<T>& nodes, NEWPROC newObject) {
  for (uint32_t i = 0; i < nodes.Count(); ++i)
    if (!CopyMdlNode(b, nodes[i], newObject(b.shared)))
      return false;
  return true;
}

// The tracks of a kind after its node; like the node's own, built only when the data has
// sequences.
bool CopyMdlLight(BUILD& b, const MDLLIGHTSECTION& from, CAnimLight* light) {
  if (!b.shared->seq.Count())
    return true;
  return AnimCopyTrack(b.shared, &light->attenuationStart, from.attenuationStartTrack, b.quality) &&
         AnimCopyTrack(b.shared, &light->attenuationEnd, from.attenuationEndTrack, b.quality) &&
         AnimCopyTrack(b.shared, &light->color, from.colorTrack, b.quality) &&
         AnimCopyTrack(b.shared, &light->intensity, from.intensityTrack, b.quality) &&
         AnimCopyTrack(b.shared, &light->ambColor, from.ambColorTrack, b.quality) &&
         AnimCopyTrack(b.shared, &light->ambIntensity, from.ambIntensityTrack, b.quality) &&
         AnimCopyTrack(b.shared, &light->visibility, from.visibility, b.quality);
}

bool CopyMdlEmitter(BUILD& b, const MDLPARTICLEEMITTER2& from, CAnimEmitter2* emitter) {
  // The squirt flag is no track: it is kept without sequences too, as the image form keeps it.
  emitter->emitterParam = from.squirt;
  if (!b.shared->seq.Count())
    return true;
  return AnimCopyTrack(b.shared, &emitter->emissionRate, from.emissionRateTrack, b.quality) &&
         AnimCopyTrack(b.shared, &emitter->gravity, from.gravityTrack, b.quality) &&
         AnimCopyTrack(b.shared, &emitter->longitude, from.longitudeTrack, b.quality) &&
         AnimCopyTrack(b.shared, &emitter->latitude, from.latitudeTrack, b.quality) &&
         AnimCopyTrack(b.shared, &emitter->speed, from.speedTrack, b.quality) &&
         AnimCopyTrack(b.shared, &emitter->variation, from.variationTrack, b.quality) &&
         AnimCopyTrack(b.shared, &emitter->length, from.lengthTrack, b.quality) &&
         AnimCopyTrack(b.shared, &emitter->width, from.widthTrack, b.quality) &&
         AnimCopyTrack(b.shared, &emitter->zSource, from.zSourceTrack, b.quality) &&
         AnimCopyTrack(b.shared, &emitter->visibility, from.visibility, b.quality) &&
         AnimCopyTrack(b.shared, &emitter->lifeSpan, from.lifeSpanTrack, b.quality);
}

bool CopyMdlRibbon(BUILD& b, const MDLRIBBONEMITTER& from, CAnimRibbon* ribbon) {
  if (!b.shared->seq.Count())
    return true;
  return AnimCopyTrack(b.shared, &ribbon->heightAbove, from.heightAboveTrack, b.quality) &&
         AnimCopyTrack(b.shared, &ribbon->heightBelow, from.heightBelowTrack, b.quality) &&
         AnimCopyTrack(b.shared, &ribbon->alpha, from.alphaTrack, b.quality) &&
         AnimCopyTrack(b.shared, &ribbon->color, from.colorTrack, b.quality) &&
         AnimCopyIntTrack(b.shared, &ribbon->textureSlot, from.textureSlotTrack) &&
         AnimCopyTrack(b.shared, &ribbon->visibility, from.visibility, b.quality);
}

bool CopyMdlEvent(BUILD& b, const MDLEVENTSECTION& from, CAnimEvent* event) {
  // Needs no test for sequences of its own, since AnimCopyEventTrack does nothing when there are
  // none.
  return AnimCopyEventTrack(b.shared, event, from.times);
}

// copyRest runs after CopyMdlNode and so never receives a null object. newObject returns the
// concrete type, which lets copyRest reach the tracks of that kind.
template <class T, class NEWPROC, class COPYPROC>
bool CopyMdlKind(BUILD& b, const TYGrowableArray<T>& nodes, NEWPROC newObject, COPYPROC copyRest) {
  for (uint32_t i = 0; i < nodes.Count(); ++i) {
    auto* object = newObject(b.shared);
    if (!CopyMdlNode(b, nodes[i], object) || !copyRest(b, nodes[i], object))
      return false;
  }
  return true;
}

bool CopyMdlGeosetAnim(BUILD& b, const MDLDATA* mdl, const MDLGEOSETANIMSECTION& from) {
  HANIMDATA shared = b.shared;
  // numGeosetAnims is the fill position in an array whose size was fixed at creation.
  if (shared->numGeosetAnims >= shared->geosetAnims.Count())
    return AnimLoadFail("geosetAnims");
  // The index below grows to geosetId + 1 entries, so the id is limited to geosets that exist.
  if (from.geosetId >= mdl->geosets.Count())
    return AnimLoadFailf("index (0x%08X), array size (0x%08X)", from.geosetId, mdl->geosets.Count());
  uint32_t index  = shared->numGeosetAnims++;
  CAnimGeoset& g  = shared->geosetAnims.Data()[index];
  g.geosetId      = from.geosetId;
  uint32_t length = shared->geosetAnimIndex.Count();
  // The index is addressed by geoset and grows on demand, with none in the gaps. With 2 entries
  // and geoset 5 it grows to 6, entries 2 to 5 become none, and entry 5 is then set. If two
  // animations name one geoset, the later one stays in the index.
  if (from.geosetId >= length) {
    shared->geosetAnimIndex.SetCount(from.geosetId + 1);
    for (uint32_t i = length; i <= from.geosetId; ++i)
      shared->geosetAnimIndex[i] = ANIM_NONE;
  }
  shared->geosetAnimIndex[from.geosetId] = index;
  return AnimCopyTrack(shared, &g.alpha, from.alpha, b.quality) && AnimCopyTrack(shared, &g.color, from.color, b.quality);
}

bool CopyMdlTexAnims(BUILD& b, const TYGrowableArray<MDLTEXANIMSECTION>& anims) {
  uint32_t n = anims.Count();
  // The tracks go into the shared data and the playing state into the instance, so both arrays get
  // the same length.
  if (!b.shared->texAnims.Alloc(n) || !b.unique->texAnimStatus.Alloc(n))
    return AnimLoadFail("texAnims");
  for (uint32_t i = 0; i < n; ++i) {
    CAnimTexAnim& t = b.shared->texAnims.Data()[i];
    if (!AnimCopyTrack(b.shared, &t.translation, anims[i].translation, b.quality) ||
        !AnimCopyTrack(b.shared, &t.rotation, anims[i].rotation, b.quality) ||
        !AnimCopyTrack(b.shared, &t.scaling, anims[i].scaling, b.quality))
      return false;
  }
  return true;
}

bool CopyMdlTexLayer(BUILD& b, const MDLTEXLAYER& layer, uint32_t layerIndex) {
  // A layer without keys takes no record. This has to agree with MDLFileAnimatedLayerCount, which
  // sized the array.
  if (!layer.alpha.Count() && !layer.textureIdTrack.Count())
    return true;
  HANIMDATA shared = b.shared;
  if (shared->numTexLayers >= shared->texLayers.Count())
    return AnimLoadFail("animated layers <= numTexLayers");
  CAnimTexLayer& l = shared->texLayers.Data()[shared->numTexLayers++];
  // The position among all layers, static ones included, not among the animated records.
  l.layerIndex     = layerIndex;
  return AnimCopyTrack(shared, &l.alpha, layer.alpha, b.quality) &&
         AnimCopyIntTrack(shared, &l.textureId, layer.textureIdTrack);
}

bool CopyMdlNodesAll(BUILD& b, const MDLDATA* mdl) {
  HANIMDATA shared = b.shared;
  for (uint32_t i = 0; i < mdl->bones.Count(); ++i) {
    CAnimBone* bone = AnimDataNewBone(shared);
    if (!CopyMdlNode(b, mdl->bones[i], bone))
      return false;
    // Set after CopyMdlNode, which has refused a null bone by then.
    bone->geosetAnimId = MdlBoneGeosetAnimId(b, mdl->bones[i]);
  }
  // The same condition as in CountMdl; the bones for the shapes were counted under it.
  if (b.flags & ANIM_CREATE_HITTEST)
    for (uint32_t i = 0; i < mdl->hitTestShapes.Count(); ++i) {
      CAnimBone* bone = AnimDataNewBone(shared);
      if (!CopyMdlNode(b, mdl->hitTestShapes[i], bone))
        return false;
      bone->geosetAnimId = ANIM_NO_GEOSETANIM;
    }
  if (!(b.flags & ANIM_CREATE_NOLIGHTS) && !CopyMdlKind(b, mdl->lights, AnimDataNewLight, CopyMdlLight))
    return false;
  if (!CopyMdlNodes(b, mdl->helpers, AnimDataNewHelper))
    return false;
  for (uint32_t i = 0; i < mdl->attachments.Count(); ++i) {
    const MDLATTACHMENTSECTION& from = mdl->attachments[i];
    CAnimModelObj* attachment = AnimDataNewModelObj(shared);
    if (!CopyMdlNode(b, from, attachment) ||
        !AnimCopyTrack(shared, &attachment->visibility, from.visibility, b.quality))
      return false;
    // The image stores this byte ready-made; a description has to be searched for it. None is
    // again sorted out first to avoid a false warning.
    uint8_t ancestor = MDLFileAttachmentAncestor(mdl, &from);
    attachment->geosetAnimId =
        ancestor == ANIM_NO_GEOSETANIM ? ANIM_NO_GEOSETANIM : GeosetAnimId(b, from.name, 0, ancestor);
  }
  return CopyMdlKind(b, mdl->particleEmitters2, AnimDataNewEmitter, CopyMdlEmitter) &&
         CopyMdlKind(b, mdl->ribbonEmitters, AnimDataNewRibbon, CopyMdlRibbon) &&
         CopyMdlKind(b, mdl->events, AnimDataNewEvent, CopyMdlEvent);
}

bool BuildFromMdl(BUILD& b, const MDLDATA* mdl) {
  if (!AnimReadSequencesFromMdl(b.unique, b.shared, mdl->sequences, mdl->globalSequences))
    return false;
  for (uint32_t i = 0; i < mdl->cameras.Count(); ++i)
    if (!AnimCopyCamera(b.shared, mdl->cameras[i], b.quality))
      return false;
  for (uint32_t i = 0; i < mdl->geosetAnims.Count(); ++i)
    if (!CopyMdlGeosetAnim(b, mdl, mdl->geosetAnims[i]))
      return false;
  if (!CopyMdlTexAnims(b, mdl->textureAnims))
    return false;
  // Runs on across materials: with 2 layers in the first and 1 in the second, the indexes are 0, 1
  // and 2.
  uint32_t layerIndex = 0;
  for (uint32_t m = 0; m < mdl->materials.Count(); ++m)
    for (uint32_t l = 0; l < mdl->materials[m].layers.Count(); ++l)
      if (!CopyMdlTexLayer(b, mdl->materials[m].layers[l], layerIndex++))
        return false;
  uint32_t numObjects = mdl->objects.Count();
  b.idMap.assign(numObjects, ANIM_NONE);
  uint32_t dropped = 0;
  if (!FillIdMap(b.idMap.data(), numObjects, b.flags, MdlRanges(mdl), &dropped))
    return false;
  if (!CopyMdlNodesAll(b, mdl))
    return false;
  // A missing node or a negative parent counts as no parent.
  return LinkParents(b, [&](uint32_t i) {
    const MDLGENOBJECT* node = mdl->objects[i];
    return node && node->parent >= 0 ? (uint32_t)node->parent : ANIM_NONE;
  });
}

// The counterpart of CountImage. The arrays are already in memory, so their counts need no check
// against a size.
void CountMdl(const MDLDATA* mdl, uint32_t flags, COUNTS* c) {
  c->objects[OBJ_TYPE_HELPER]   = mdl->helpers.Count();
  c->objects[OBJ_TYPE_LIGHT]    = flags & ANIM_CREATE_NOLIGHTS ? 0 : mdl->lights.Count();
  c->objects[OBJ_TYPE_MODEL]    = mdl->attachments.Count();
  c->objects[OBJ_TYPE_BONE]     = mdl->bones.Count() + (flags & ANIM_CREATE_HITTEST ? mdl->hitTestShapes.Count() : 0);
  c->objects[OBJ_TYPE_EMITTER2] = mdl->particleEmitters2.Count();
  c->objects[OBJ_TYPE_RIBBON]   = mdl->ribbonEmitters.Count();
  c->objects[OBJ_TYPE_EVENT]    = mdl->events.Count();
  c->geosetAnims = mdl->geosetAnims.Count();
  c->cameras     = mdl->cameras.Count();
  c->texLayers   = MDLFileAnimatedLayerCount(mdl);
}

// ---- the animation-file cache ----------------------------------------------------------------
// The key folds case and slash direction as the name hash does, and keeps the creation flags
// that change what is built.
class CAnimFileKey {
public:
                        CAnimFileKey() { m_name[0] = 0; }
                        // A longer name would be cut here and could match another one; NameAllowed
                        // refuses such names before a key is made from them.
                        CAnimFileKey(const char* name, uint32_t flags) : m_flags(flags) {
    YStrCopy(m_name, name, sizeof(m_name));
  }
  bool                  operator==(const CAnimFileKey& o) const {
    if (m_flags != o.m_flags)
      return false;
    // Compares folded characters up to the common terminator, so "Units/Foo.mdx" equals
    // "units\foo.MDX". Only ASCII letters are folded. This must stay in step with YStrHashI, or
    // equal names would be looked up under different hashes.
    for (uint32_t i = 0;; ++i) {
      char a = m_name[i] == '/' ? '\\' : m_name[i], c = o.m_name[i] == '/' ? '\\' : o.m_name[i];
      if ((a >= 'a' && a <= 'z' ? a - 32 : a) != (c >= 'a' && c <= 'z' ? c - 32 : c))
        return false;
      if (!a)
        return true;
    }
  }
  char                  m_name[MDLFILE_MAX_PATH];
  uint32_t              m_flags = 0;
};

struct ANIMHASH : TYHashObject<ANIMHASH, CAnimFileKey> {
  HANIM                 anim = nullptr;   // one reference; null: nothing animated in the file
};

TYHashTable<ANIMHASH, CAnimFileKey> s_animHash;
// Null means that MDLFileRead is used.
ANIMFILEREADPROC s_fileReader = nullptr;
// The files now being built, outermost first; entries below s_chainDepth are valid.
char             s_chain[ANIM_MAX_FILE_CHAIN][MDLFILE_MAX_PATH];
uint32_t         s_chainDepth = 0;

void ReportName(CStatus* status, const char* text, const char* name) {
  if (status)
    status->Add(2, "Error: %s: %s\n", text, name);
  else
    SysMessagePrintf(SYSMSG_ERROR, SYSMSG_ANIMATION, "%s: %s", text, name);
}

// A name inside the data: terminated within its field, relative, without a drive or "..".
bool NameAllowed(const char* name) {
  // The length is searched within MDLFILE_MAX_PATH, so an unterminated field is not read past that
  // limit.
  size_t len = strnlen(name, MDLFILE_MAX_PATH);
  if (!len || len >= MDLFILE_MAX_PATH || name[0] == '\\' || name[0] == '/' || strchr(name, ':'))
    return false;
  const char* part = name;
  // Looks at whole path parts: "a/../b" is refused, "a..b/c" is not. The terminator ends the last
  // part, so a trailing ".." is caught as well.
  for (const char* p = name;; ++p)
    if (!*p || *p == '\\' || *p == '/') {
      if (p - part == 2 && part[0] == '.' && part[1] == '.')
        return false;
      if (!*p)
        return true;
      part = p + 1;
    }
}

bool OnChain(const char* name) {
  // Both keys use flags 0, so that names alone are compared, with the same folding as in the
  // cache.
  CAnimFileKey key(name, 0);
  for (uint32_t i = 0; i < s_chainDepth; ++i)
    if (CAnimFileKey(s_chain[i], 0) == key)
      return true;
  return false;
}

HANIM HandOut(HANIM cached, uint32_t flags) {
  HANIM result;
  // A count of 1 is the cache's own reference. While a caller still holds the instance, a new
  // request gets a copy, so that two holders do not drive the same playback.
  if (cached->m_refcount > 1) {
    result = AnimCopy(cached, 0);
  } else {
    // Nobody else holds it: hand it out itself, reset so the last holder's callbacks stay behind.
    AnimResetInstance(cached, 0);
    result = static_cast<CAnimUnique*>(HandleDuplicate(cached));
  }
  // Motion blending follows the present request, whatever the cached instance had before.
  if (result)
    AnimSetMotionBlend(result, flags & ANIM_CREATE_MOTIONBLEND ? 1 : 0);
  return result;
}

HANIM CreateFromFileUncached(const char* fileName, uint32_t flags, CStatus* status) {
  MDLDATA* mdl = new MDLDATA;
  int read = s_fileReader ? s_fileReader(fileName, mdl, status) : MDLFileRead(fileName, mdl, status);
  HANIM result = nullptr;
  if (read) {
    // Entered before the build, because AnimCreateFromMdl may go on to another file and the chain
    // test there must see this name. AnimCreateFromFile has already made sure that a slot is free.
    YStrCopy(s_chain[s_chainDepth++], fileName, MDLFILE_MAX_PATH);
    result = AnimCreateFromMdl(mdl, flags, status);
    --s_chainDepth;
  }
  // Deleted on all paths; the finished instance does not use the description.
  delete mdl;
  return result;
}

}  // namespace

HANIM AnimCreateFromMdl(const MDLDATA* mdldata, uint32_t flags, CStatus* status) {
  YPARAMCHECK(mdldata, "mdldata");
  // A description that names an animation file gets its animation from there, and its own tracks
  // are not looked at.
  if (mdldata->model.animationFile[0]) {
    const char* name = mdldata->model.animationFile;
    if (strnlen(name, sizeof(mdldata->model.animationFile)) >= sizeof(mdldata->model.animationFile)) {
      ReportName(status, "animation file name refused", "(not terminated)");
      return nullptr;
    }
    // Together with CreateFromFileUncached this forms a recursion, one chain entry deeper per
    // file.
    return AnimCreateFromFile(name, flags, status);
  }
  AnimLoadReset();
  BUILD b;
  b.flags  = flags;
  b.status = status;
  COUNTS c;
  CountMdl(mdldata, flags, &c);
  if (!CreateInstance(b, c)) {
    ReportFailure(status, "a model description");
    return nullptr;
  }
  bool built = BuildFromMdl(b, mdldata);
  return FinishCreation(b, built, status, "a model description");
}

HANIM AnimCreateFromFile(const char* fileName, uint32_t flags, CStatus* status) {
  YPARAMCHECK(fileName, "sourcefile");
  if (!NameAllowed(fileName)) {
    ReportName(status, "animation file name refused", fileName);
    return nullptr;
  }
  // Tested before the cache, since a file still being built has no entry yet: a file that names
  // itself would miss the cache and be read again.
  if (s_chainDepth >= ANIM_MAX_FILE_CHAIN || OnChain(fileName)) {
    ReportName(status, "animation file chain refused at", fileName);
    return nullptr;
  }
  // Flags outside the mask do not separate entries; requests that differ only in those share one
  // instance.
  CAnimFileKey key(fileName, flags & ANIM_CREATE_CACHEKEY);
  uint32_t     hash = YStrHashI(key.m_name);
  if (ANIMHASH* entry = s_animHash.Find(hash, key))
    return entry->anim ? HandOut(entry->anim, flags) : nullptr;
  // Building may add entries for other files, so this file's entry is made only afterwards.
  HANIM result  = CreateFromFileUncached(fileName, flags, status);
  // Such an instance is closed at once and remembered as null.
  bool  nothing = result && (AnimGetDataFlags(result) & ANIMDATA_NOTHING_ANIMATED);
  if (nothing) {
    HandleClose(result);
    result = nullptr;
  } else if (!result) {
    return nullptr;   // not read or not built: nothing is cached
  }
  // A file with nothing animated stays as an entry without instance: later requests give null
  // without reading it again.
  ANIMHASH* entry = s_animHash.New(hash, key);
  // The cache takes its own reference beside the caller's, so the count is at least 2 until the
  // caller closes its handle, and HandOut makes copies for that time.
  entry->anim     = result ? static_cast<CAnimUnique*>(HandleDuplicate(result)) : nullptr;
  return result;
}

// ---- module ------------------------------------------------------------------------------------

void AnimInitialize() {
  AnimClockInitialize();
  // Particle emitters place their particles through the model matrix stack.
  CEmitterModelHooks hooks{};
  hooks.MatrixStackTransformPoint = MatrixStackTransformPoint;
  EmitterSetModelHooks(&hooks);
}

void AnimDestroy() {
  // The head is fetched anew in each round because the entry is deleted in the loop. Only the
  // cache's references are closed; an instance a caller still holds lives on.
  while (ANIMHASH* entry = s_animHash.Head()) {
    if (entry->anim)
      HandleClose(entry->anim);
    s_animHash.Delete(entry);
  }
}

// Entries already in the cache stay, so a new reader affects just the files not yet cached.
void AnimSetFileReader(ANIMFILEREADPROC reader) {
  s_fileReader = reader;
}

// Counts by walking the table, and includes entries without an instance.
uint32_t AnimCacheCount() {
  uint32_t n = 0;
  for (ANIMHASH* e = s_animHash.Head(); e; e = s_animHash.Next(e))
    ++n;
  return n;
}
