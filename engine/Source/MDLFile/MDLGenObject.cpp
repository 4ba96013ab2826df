/*
 * Reads and writes the part that node records of each kind share, in binary and in text, and keeps
 * the node table mdldata->objects, where a node's objectId is its slot. While sections are read, a
 * slot holds a kind and an index packed into one word; MDLFileCheckObjectIds turns these into
 * addresses once the lists are complete. Lookup by id and renumbering read the slots as addresses,
 * so they belong after that check. The text header writer opens a block that the track writer
 * closes, with a section's own items between the two calls.
 */
#include "MDLFile/MDLGenObject.h"

#include "MDLFile/MDLData.h"
#include "MDLFile/MDLFileInt.h"
#include "MDLFile/MDLGeoset.h"
#include "MDLFile/MDLTextReader.h"
#include "MDLFile/MDLTextWriter.h"
#include "MDLFile/TSet.h"

#include "Base/Status.h"
#include "YStr.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace {

// Pairs a token with its flag bit. The same tables drive reading, through FlagOf, and writing,
// through the loops in the header writer, so the two directions stay in step.
struct FLAGWORD {
  int32_t  keyword;
  uint32_t flag;
};

// Flags written one per line, in this order.
const FLAGWORD s_flagWords[] = {
  {MDLTOK_BILLBOARDED,      MDLOBJ_BILLBOARDED},
  {MDLTOK_BILLBOARDEDLOCKX, MDLOBJ_BILLBOARDED_LOCKX},
  {MDLTOK_BILLBOARDEDLOCKY, MDLOBJ_BILLBOARDED_LOCKY},
  {MDLTOK_BILLBOARDEDLOCKZ, MDLOBJ_BILLBOARDED_LOCKZ},
  {MDLTOK_PROJECT,          MDLOBJ_PROJECT},
};

// The words of a DontInherit list, in written order.
const FLAGWORD s_inheritWords[] = {
  {MDLTOK_TRANSLATION, MDLOBJ_DONTINHERIT_TRANSLATION},
  {MDLTOK_SCALING,     MDLOBJ_DONTINHERIT_SCALING},
  {MDLTOK_ROTATION,    MDLOBJ_DONTINHERIT_ROTATION},
};

// Returns 0 for a token outside the table, so no entry may carry a flag of 0.
uint32_t FlagOf(const FLAGWORD* words, size_t count, int32_t token) {
  for (size_t i = 0; i < count; ++i)
    if (words[i].keyword == token)
      return words[i].flag;
  return 0;
}

void ReportOverran(CStatus* status) {
  MDLReport(status, MDL_NOLINE, MDLMSG_OVERRAN, "Genobject keys");
}

// One chunk of a node's track area; 0 when the node fails (the message is given).
int ReadNodeChunk(CMsgBuffer& rec, MDLGENOBJECT* node, CStatus* status) {
  // The caller comes here only with bytes left in the record, so a tag that cannot be read means
  // the record ends in the middle of a chunk.
  uint32_t tag = 0;
  if (!MDLGet(rec, tag)) {
    ReportOverran(status);
    return 0;
  }
  // Translation and scaling are both vector tracks and share this branch; rotation is a quaternion
  // track and needs its own.
  if (tag == MDLTag("KGTR") || tag == MDLTag("KGSC")) {
    bool translation = tag == MDLTag("KGTR");
    if (MDLFileReadTrack(rec, translation ? &node->translation : &node->scaling))
      return 1;
    status->Append(2, translation ? "Could not read trans keys in gen object.\n"
                                  : "Could not read scale keys in gen object.\n");
    return 0;
  }
  if (tag == MDLTag("KGRT")) {
    if (MDLFileReadTrack(rec, &node->rotation))
      return 1;
    status->Append(2, "Could not read rot keys in gen object.\n");
    return 0;
  }
  // An unknown chunk is skipped by its size, which counts the size word itself.
  uint32_t size = 0;
  // The test for a size below 4 must come before the subtraction, which would wrap around
  // otherwise. A size of 20 takes 16 more bytes.
  if (!MDLGet(rec, size) || size < 4 || !MDLTake(rec, size - 4)) {
    ReportOverran(status);
    return 0;
  }
  return 1;
}

// Reads "{ word, word }" and the "," after it. An empty list passes, and so does a comma before
// the brace, because the token after each comma is tested by the loop condition again.
void ReadInheritList(CMDLTextReader& reader, MDLGENOBJECT* node) {
  // The set lives for one list, so it catches a word given twice inside the same braces.
  TSet words;
  for (const FLAGWORD& w : s_inheritWords)
    words.Register(w.keyword, 0, 0);
  reader.Expect('{');
  const char* text;
  int32_t     token = reader.NextToken(&text);
  while (token && token != '}') {
    // The 3 is the length of s_inheritWords and has to grow with that table. An unknown word gives
    // 0: it is reported, adds no flag, and reading goes on with the next word.
    uint32_t flag = FlagOf(s_inheritWords, 3, token);
    if (!flag)
      reader.ErrorUnexpected(text);
    else if (!words.Mark(token))
      reader.ErrorDuplicate(text);
    node->flags |= flag;
    token = reader.NextToken(&text);
    if (token != ',')
      break;
    token = reader.NextToken(&text);
  }
  // Here token is whatever ended the loop: the brace, the end of the text, or a token found where
  // a comma should be. Anything but the brace is an error.
  reader.ExpectToken('}', token, text);
  reader.Expect(',');
}

}  // namespace

// A parent of -1 marks a node without one. name() fills all 80 characters with zeros, which
// matters because the binary record stores the whole array and not just the string.
MDLGENOBJECT::MDLGENOBJECT(uint32_t typeFlag) : name(), objectId(0), parent(-1), flags(typeFlag) {}

// ---- binary form -----------------------------------------------------------------------------

int MDLFileReadGenObject(CMsgBuffer& in, MDLGENOBJECT* node, CStatus* status, uint32_t* bytesUsed) {
  // The size field counts itself: 4 bytes of size, 80 of name and 3 x 4 for id, parent and flags
  // make the 96 of MDLOBJ_RECORD_SIZE, and the rest is track chunks. *bytesUsed changes only when
  // the whole record has been read.
  uint32_t size = 0;
  if (in.Bytes() < MDLOBJ_RECORD_SIZE || !MDLGet(in, size) || size < MDLOBJ_RECORD_SIZE)
    return 0;
  // The record gets a buffer of its own size: its chunks cannot reach past it.
  const void* data = MDLTake(in, size - 4);
  if (!data)
    return 0;
  CMDLBuffer rec(data, size - 4);
  rec.GetData(node->name, MDLOBJ_NAME_CHARS);
  // The 80 bytes from the file may have no terminator, so the last one is forced to zero.
  node->name[MDLOBJ_NAME_CHARS - 1] = 0;
  // These reads need no checks of their own: a size of at least 96 leaves 92 bytes here, just the
  // name and the three words.
  rec.Get(node->objectId);
  rec.Get(node->parent);
  // The stored flags replace those the constructor set, the type flag included.
  rec.Get(node->flags);
  // The tracks have no count; they run to the end of the record. A chunk that was read has used up
  // at least its tag, so the loop ends.
  while (rec.Bytes())
    if (!ReadNodeChunk(rec, node, status))
      return 0;
  *bytesUsed += size;
  return 1;
}

// What is written here must add up to MDLFileGenObjectSize, which goes out first. The reader finds
// tracks by tag, so their order matters to the file's layout but not to reading it back.
void MDLFileWriteGenObject(const MDLGENOBJECT* node, CMsgBuffer& out) {
  out.Put(MDLFileGenObjectSize(node));
  out.PutData(node->name, MDLOBJ_NAME_CHARS, true);
  out.Put(node->objectId);
  out.Put(node->parent);
  out.Put(node->flags);
  MDLFileWriteTrack(out, MDLTag("KGTR"), node->translation);
  MDLFileWriteTrack(out, MDLTag("KGRT"), node->rotation);
  MDLFileWriteTrack(out, MDLTag("KGSC"), node->scaling);
}

// Includes the size field itself. A node without keys comes to 96, the smallest size the reader
// accepts.
uint32_t MDLFileGenObjectSize(const MDLGENOBJECT* node) {
  return MDLOBJ_RECORD_SIZE + MDLFileTrackSize(node->translation) + MDLFileTrackSize(node->rotation) +
         MDLFileTrackSize(node->scaling);
}

// ---- text form -------------------------------------------------------------------------------

void MDLFileRegisterTextGenObject(TSet& set, int withPivot) {
  for (int32_t token : {MDLTOK_OBJECTID, MDLTOK_PARENT, MDLTOK_DONTINHERIT, MDLTOK_TRANSLATION,
                        MDLTOK_ROTATION, MDLTOK_SCALING})
    set.Register(token, 0, 0);
  for (const FLAGWORD& w : s_flagWords)
    set.Register(w.keyword, 0, 0);
  // Must agree with the pivot argument of MDLFileReadTextGenObject, which handles Position only
  // when it is given a place to store it.
  if (withPivot)
    set.Register(MDLTOK_POSITION, 0, 0);
}

// Tries the flag words first, then the items with values. A bad value is reported through the
// reader and still returns 1, since the item's tokens have been consumed; 0 means that nothing
// after the keyword was touched.
int MDLFileReadTextGenObject(CMDLTextReader& reader, int32_t token, MDLGENOBJECT* node,
                             NQuillan::C3Vector* pivot, CStatus*) {
  if (uint32_t flag = FlagOf(s_flagWords, sizeof s_flagWords / sizeof s_flagWords[0], token)) {
    node->flags |= flag;
    reader.Expect(',');
    return 1;
  }
  switch (token) {
    case MDLTOK_OBJECTID: {
      int32_t id = reader.ReadLong();
      // An id out of range is kept as it is: registration then gives the node the next free id.
      if (id < 0 || id >= MDLOBJ_TEXT_ID_LIMIT)
        reader.Error("ObjectId %d out of range\n", id);
      // The cast turns a negative id into a huge one: -1 becomes 0xFFFFFFFF, so the single
      // unsigned comparison in MDLFileRegisterTextObject rejects both ends of the range.
      node->objectId = (uint32_t)id;
      reader.Expect(',');
      return 1;
    }
    case MDLTOK_PARENT:
      // Stored without a lookup, because the parent's block may stand further on in the text.
      node->parent = reader.ReadLong();
      reader.Expect(',');
      return 1;
    case MDLTOK_DONTINHERIT:
      ReadInheritList(reader, node);
      return 1;
    case MDLTOK_POSITION: {
      if (!pivot)
        return 0;
      float v[3] = {};
      MDLFileReadTextFloats(reader, v, 3);
      *pivot = NQuillan::C3Vector(v[0], v[1], v[2]);
      reader.Expect(',');
      return 1;
    }
    case MDLTOK_TRANSLATION:
      MDLFileReadTextTrack(reader, &node->translation);
      return 1;
    case MDLTOK_ROTATION:
      MDLFileReadTextTrack(reader, &node->rotation);
      return 1;
    case MDLTOK_SCALING:
      MDLFileReadTextTrack(reader, &node->scaling);
      return 1;
  }
  return 0;
}

void MDLFileReadTextGenObjectName(CMDLTextReader& reader, MDLGENOBJECT* node) {
  if (const char* name = reader.ReadString())
    YStrCopy(node->name, name, MDLOBJ_NAME_CHARS);
}

// Leaves the block open: the section adds its own items and MDLFileWriteTextGenObjectTracks writes
// the closing brace.
void MDLFileWriteTextGenObjectHeader(const MDLDATA* mdldata, const MDLGENOBJECT* node, int32_t keyword,
                                     int writeObjectId, CMDLTextBuffer& out) {
  out.Append("%s \"%s\" {\n", MDLTokenText(keyword), node->name);
  if (writeObjectId)
    out.Append("\t%s %d,\n", MDLTokenText(MDLTOK_OBJECTID), (int32_t)node->objectId);
  // No line is needed for -1, since the constructor gives a node that value before its block is
  // read.
  if (node->parent != -1) {
    // A parent outside the table (held by an animation file) is written without a name.
    const MDLGENOBJECT* parent = MDLFileObjectById(mdldata, node->parent);
    // Reading takes just the number and its comma; the name behind "//" is there for people.
    out.Append("\t%s %d,\t// \"%s\"\n", MDLTokenText(MDLTOK_PARENT), node->parent, parent ? parent->name : "");
  }
  for (const FLAGWORD& w : s_flagWords)
    if (node->flags & w.flag)
      out.Append("\t%s,\n", MDLTokenText(w.keyword));
  // A DontInherit list is written only if it has a word in it. Lines meant for every node have to
  // go above this return.
  if (!(node->flags & (MDLOBJ_DONTINHERIT_TRANSLATION | MDLOBJ_DONTINHERIT_SCALING | MDLOBJ_DONTINHERIT_ROTATION)))
    return;
  out.Append("\t%s { ", MDLTokenText(MDLTOK_DONTINHERIT));
  // Empty before the first word and ", " from then on. Flags of 0x0006 give the scaling word, one
  // separator and the rotation word.
  const char* separator = "";
  for (const FLAGWORD& w : s_inheritWords)
    if (node->flags & w.flag) {
      out.Append("%s%s", separator, MDLTokenText(w.keyword));
      separator = ", ";
    }
  out.Append(" },\n");
}

// Ends the block that the header writer opened, so it has to be the last call for a node.
void MDLFileWriteTextGenObjectTracks(const MDLGENOBJECT* node, CMDLTextBuffer& out) {
  MDLFileWriteTextTrack(out, "\t", MDLTOK_TRANSLATION, node->translation);
  MDLFileWriteTextTrack(out, "\t", MDLTOK_ROTATION, node->rotation);
  MDLFileWriteTextTrack(out, "\t", MDLTOK_SCALING, node->scaling);
  out.Append("}\n");
}

// ---- node table ------------------------------------------------------------------------------

const uint32_t g_mdlWriteKindOrder[MDLKIND_COUNT - 1] = {
  MDLKIND_BONE, MDLKIND_LIGHT, MDLKIND_HELPER, MDLKIND_ATTACHMENT, MDLKIND_PARTICLEEMITTER,
  MDLKIND_PARTICLEEMITTER2, MDLKIND_RIBBONEMITTER, MDLKIND_EVENT, MDLKIND_HITTESTSHAPE,
};

// An unknown kind counts as an empty list. MDLFileGetObject and MDLFileCheckObjectIds rely on this
// to turn such kinds away. A new kind needs a case both here and in MDLFileGetObject.
uint32_t MDLFileObjectCount(const MDLDATA* mdldata, uint32_t kind) {
  switch (kind) {
    case MDLKIND_HELPER:           return mdldata->helpers.Count();
    case MDLKIND_LIGHT:            return mdldata->lights.Count();
    case MDLKIND_BONE:             return mdldata->bones.Count();
    case MDLKIND_ATTACHMENT:       return mdldata->attachments.Count();
    case MDLKIND_PARTICLEEMITTER:  return mdldata->particleEmitters.Count();
    case MDLKIND_EVENT:            return mdldata->events.Count();
    case MDLKIND_PARTICLEEMITTER2: return mdldata->particleEmitters2.Count();
    case MDLKIND_HITTESTSHAPE:     return mdldata->hitTestShapes.Count();
    case MDLKIND_RIBBONEMITTER:    return mdldata->ribbonEmitters.Count();
  }
  return 0;
}

MDLGENOBJECT* MDLFileGetObject(MDLDATA* mdldata, uint32_t kind, uint32_t index) {
  if (index >= MDLFileObjectCount(mdldata, kind))
    return nullptr;
  switch (kind) {
    case MDLKIND_HELPER:           return &mdldata->helpers[index];
    case MDLKIND_LIGHT:            return &mdldata->lights[index];
    case MDLKIND_BONE:             return &mdldata->bones[index];
    case MDLKIND_ATTACHMENT:       return &mdldata->attachments[index];
    case MDLKIND_PARTICLEEMITTER:  return &mdldata->particleEmitters[index];
    case MDLKIND_EVENT:            return &mdldata->events[index];
    case MDLKIND_PARTICLEEMITTER2: return &mdldata->particleEmitters2[index];
    case MDLKIND_HITTESTSHAPE:     return &mdldata->hitTestShapes[index];
    case MDLKIND_RIBBONEMITTER:    return &mdldata->ribbonEmitters[index];
  }
  return nullptr;
}

// The cast is harmless because the other overload only takes an address, and the result is const
// again.
const MDLGENOBJECT* MDLFileGetObject(const MDLDATA* mdldata, uint32_t kind, uint32_t index) {
  return MDLFileGetObject(const_cast<MDLDATA*>(mdldata), kind, index);
}

// The negative test comes first, so that -1 for "no parent" is never used as an unsigned index.
// Before MDLFileCheckObjectIds the slots hold packed entries, which must not be followed as
// pointers.
const MDLGENOBJECT* MDLFileObjectById(const MDLDATA* mdldata, int32_t objectId) {
  if (objectId < 0 || (uint32_t)objectId >= mdldata->objects.Count())
    return nullptr;
  return mdldata->objects[(uint32_t)objectId];
}

int MDLFileRegisterObject(MDLDATA* mdldata, MDLGENOBJECT* node, uint32_t index, uint32_t kind, CStatus* status) {
  // An index has 28 bits in a packed entry, with the kind in the four above. A larger one would
  // spill into the kind.
  if (index > MDLOBJ_INDEX_MASK) {
    MDLReport(status, MDL_NOLINE, MDLMSG_CREATE, "node");
    return 0;
  }
  // Taken before the table grows, so the id equals the slot added next. For a bone at index 5 the
  // entry is 0x30000005.
  node->objectId = mdldata->objects.Count();
  *mdldata->objects.New() = MDLObjectEntry(kind, index);
  return 1;
}

int MDLFileRegisterTextObject(CMDLTextReader& reader, const TSet& set, MDLDATA* mdldata, MDLGENOBJECT* node,
                              uint32_t index, uint32_t kind) {
  // Picks the node's slot: the ObjectId from its block if that is in range and free, otherwise the
  // end of the table. A node without ObjectId claims its slot too, so a later block that names the
  // same id counts as a second claim.
  uint32_t count = mdldata->objects.Count();
  uint32_t id    = count;
  if (set.Found(MDLTOK_OBJECTID) && node->objectId < (uint32_t)MDLOBJ_TEXT_ID_LIMIT) {
    id = node->objectId;
    // A second claim would silently take the first node's place: refuse it.
    if (id < count && mdldata->objects[id]) {
      reader.Error("ObjectId %d used twice\n", (int32_t)id);
      id = count;
    }
  }
  if (index > MDLOBJ_INDEX_MASK) {
    reader.Error("Could not create new %s section (out of memory?)\n", "node");
    return 0;
  }
  // A far ObjectId grows the table once, and at least by half, rather than a step at a time.
  uint32_t have = mdldata->objects.Count();
  if (id >= have) {
    // With 100 entries, id 100 raises want from 101 to 150 and passes 50 to Reserve, while id 400
    // keeps want at 401 and passes 301.
    uint32_t want = id + 1;
    if (want < have + have / 2)
      want = have + have / 2 < (uint32_t)MDLOBJ_TEXT_ID_LIMIT ? have + have / 2 : (uint32_t)MDLOBJ_TEXT_ID_LIMIT;
    mdldata->objects.Reserve(want - have, 0);
  }
  // Slots skipped on the way stay null until a node claims them. In a table of 3, id 6 adds slots
  // 3 to 6 and then fills the last. A null left at the end is the gap that MDLFileCheckObjectIds
  // reports.
  while (mdldata->objects.Count() <= id)
    *mdldata->objects.New() = nullptr;
  node->objectId         = id;
  mdldata->objects[id]   = MDLObjectEntry(kind, index);
  return 1;
}

// Must run once, after the sections: an address taken for a packed entry would give a meaningless
// kind. The node lists must not grow afterwards, because the table then points at their elements.
int MDLFileCheckObjectIds(MDLDATA* mdldata, CStatus* status) {
  uint32_t count = mdldata->objects.Count();
  for (uint32_t i = 0; i < count; ++i) {
    MDLGENOBJECT* entry = mdldata->objects[i];
    uint32_t      kind  = MDLObjectEntryKind(entry);
    // A null slot decodes to kind 0, below MDLKIND_HELPER, so gaps fail here as well.
    if (kind < MDLKIND_HELPER || kind >= MDLKIND_COUNT ||
        MDLObjectEntryIndex(entry) >= MDLFileObjectCount(mdldata, kind)) {
      status->Append(3, "Found gaps in sequence of object ID's. Unable to fix up object pointers.\n");
      return 0;
    }
  }
  // A second pass, so that a failure in the first leaves a table of packed entries and not a
  // mixture of entries and addresses.
  for (uint32_t i = 0; i < count; ++i) {
    MDLGENOBJECT* entry  = mdldata->objects[i];
    mdldata->objects[i]  = MDLFileGetObject(mdldata, MDLObjectEntryKind(entry), MDLObjectEntryIndex(entry));
  }
  return 1;
}

// Keeps the table's length and refills it. Slots are cleared first, so one that no node names ends
// up null instead of holding a stale address.
void MDLFileRebuildObjectTable(MDLDATA* mdldata) {
  for (uint32_t i = 0; i < mdldata->objects.Count(); ++i)
    mdldata->objects[i] = nullptr;
  // With unique ids each node fills its own slot and the order has no effect, so it need not match
  // g_mdlWriteKindOrder. Each kind must be listed, or its nodes would be lost from the table.
  static const uint32_t s_order[] = {MDLKIND_BONE, MDLKIND_LIGHT, MDLKIND_HELPER, MDLKIND_ATTACHMENT,
                                     MDLKIND_PARTICLEEMITTER, MDLKIND_EVENT, MDLKIND_PARTICLEEMITTER2,
                                     MDLKIND_HITTESTSHAPE, MDLKIND_RIBBONEMITTER};
  for (uint32_t kind : s_order)
    for (uint32_t i = 0; i < MDLFileObjectCount(mdldata, kind); ++i) {
      MDLGENOBJECT* node = MDLFileGetObject(mdldata, kind, i);
      // An id beyond the table is a caller error: reported as a bad index, nothing written.
      if (mdldata->objects.CheckIndex(node->objectId))
        mdldata->objects[node->objectId] = node;
    }
}

int MDLFileObjectIdsInWriteOrder(const MDLDATA* mdldata, const MDLGENOBJECT** node, uint32_t* rank) {
  // The rank runs on from one list to the next: with two bones and one light, the bones must have
  // ids 0 and 1 and the light 2. The outputs are optional and are set only when a node is out of
  // order.
  uint32_t next = 0;
  for (uint32_t kind : g_mdlWriteKindOrder)
    for (uint32_t i = 0; i < MDLFileObjectCount(mdldata, kind); ++i, ++next) {
      const MDLGENOBJECT* object = MDLFileGetObject(mdldata, kind, i);
      if (object->objectId == next)
        continue;
      if (node)
        *node = object;
      if (rank)
        *rank = next;
      return 0;
    }
  return 1;
}

int MDLFileRenumberObjects(MDLDATA* mdldata) {
  // Builds the map from old to new ids without touching the model, and changes it only once the
  // map is known to be complete.
  uint32_t count = mdldata->objects.Count();
  std::vector<uint32_t> newId(count, 0xFFFFFFFFu);
  uint32_t next = 0;
  for (uint32_t kind : g_mdlWriteKindOrder)
    for (uint32_t i = 0; i < MDLFileObjectCount(mdldata, kind); ++i, ++next) {
      MDLGENOBJECT* node = MDLFileGetObject(mdldata, kind, i);
      // Requiring the slot to hold this very node rules out two nodes with one id, since a slot
      // has room for one of them.
      if (node->objectId >= count || mdldata->objects[node->objectId] != node || next >= count)
        return 0;
      newId[node->objectId] = next;
    }
  // Fewer nodes than slots would leave some newId at its filler value, which parents, pivots or
  // matrix ids could then pick up.
  if (next != count)
    return 0;
  for (uint32_t kind : g_mdlWriteKindOrder)
    for (uint32_t i = 0; i < MDLFileObjectCount(mdldata, kind); ++i) {
      MDLGENOBJECT* node = MDLFileGetObject(mdldata, kind, i);
      node->objectId     = newId[node->objectId];
      // Parents are still old ids here and go through the same map. A parent outside the table has
      // no new id and stays as it is.
      if (node->parent >= 0 && (uint32_t)node->parent < count)
        node->parent = (int32_t)newId[(uint32_t)node->parent];
    }
  // Pivots go with their nodes. A node past a short list had none: it gets (0, 0, 0), which is
  // what a missing pivot stands for.
  uint32_t pivots = mdldata->pivots.Count();
  if (pivots) {
    // Moved through a copy, because shuffling in place would overwrite pivots not yet read. With
    // newId {2, 0, 1} and two pivots, the first goes to slot 2, the second to slot 0, and slot 1
    // gets zeros. Pivots beyond the node count keep their places.
    std::vector<NQuillan::C3Vector> moved(std::max(pivots, count), NQuillan::C3Vector(0.0f, 0.0f, 0.0f));
    for (uint32_t i = 0; i < pivots; ++i)
      moved[i < count ? newId[i] : i] = mdldata->pivots[i];
    mdldata->pivots.SetCount((uint32_t)moved.size());
    for (uint32_t i = 0; i < moved.size(); ++i)
      mdldata->pivots[i] = moved[i];
  }
  // Matrix ids in geosets are node ids too, so they are mapped as well; ids outside the table are
  // left alone.
  for (uint32_t g = 0; g < mdldata->geosets.Count(); ++g) {
    TYGrowableArray<uint32_t>& matrices = mdldata->geosets[g].matrices;
    for (uint32_t m = 0; m < matrices.Count(); ++m)
      if (matrices[m] < count)
        matrices[m] = newId[matrices[m]];
  }
  // The slots still follow the old ids until this call.
  MDLFileRebuildObjectTable(mdldata);
  return 1;
}

// The first test spares the walk through the lists when other kinds exist. Bones alone, numbered
// 0, 1, 2, need no lines, because reading gives each the table's length as its id and arrives at
// the same numbers.
int MDLFileWriteObjectIds(const MDLDATA* mdldata, uint32_t kind) {
  return MDLFileObjectCount(mdldata, kind) != mdldata->objects.Count() ||
         !MDLFileObjectIdsInWriteOrder(mdldata, nullptr, nullptr);
}
