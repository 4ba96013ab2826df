/*
 * Reads and writes event objects, nodes that carry a list of key times without values. The shared
 * node functions handle the name and the common node items, and the code here adds the times.
 * Binary events go through MDLReadNodeSection, while a text event is registered with the model by
 * its own reader once its block is closed. MDLFileEventSize supplies the sizes for the binary
 * writer and must follow any change to its lambda. Neither writer puts out events for a model that
 * names an animation file.
 */
#include "MDLFile/MDLEvent.h"

#include "MDLFile/MDLData.h"
#include "MDLFile/MDLFileInt.h"
#include "MDLFile/MDLTextReader.h"
#include "MDLFile/MDLTextWriter.h"
#include "MDLFile/TSet.h"

#include "Base/Status.h"
#include "YErr.h"

#include <initializer_list>

namespace {

// An event without times has no chunk at all, not even a header. With three times the writer puts
// out 12 bytes of tag, count and global sequence and 12 of times, 24 in all.
uint32_t ChunkSize(const MDLEVENTTRACK& times) {
  return times.Count() ? MDLEVENT_CHUNK_HEADER + 4 * times.Count() : 0;
}

// "KEVT" after its tag: count (not 0), global sequence, the times.
int ReadTimes(CMsgBuffer& rec, MDLEVENTTRACK* times) {
  uint32_t count = 0;
  int32_t  globalSeq = -1;
  // Everything is checked before the track is touched, so a bad chunk leaves it as it was. The
  // count is widened because 0x40000000 times 4 would wrap to 0 in 32 bits and pass.
  if (rec.Bytes() < 8 || !MDLGet(rec, count) || !count || !MDLGet(rec, globalSeq) ||
      (uint64_t)count * 4 > rec.Bytes())
    return 0;
  times->globalSeqId = globalSeq;
  times->keys.SetCount(0);
  times->keys.SetCount(count);
  rec.GetData(times->keys.Data(), 4 * count);
  return 1;
}

int ReadRecord(CMsgBuffer& in, MDLEVENTSECTION* event, CStatus* status) {
  uint32_t    bytes = 0;
  const void* data  = MDLTakeRecord(in, &bytes);
  if (!data) {
    MDLReportOverrun(status, "EventObject");
    return 0;
  }
  CMDLBuffer rec(data, bytes);
  if (!MDLNodeFits(rec, 0)) {
    MDLReportOverrun(status, "EventObject");
    return 0;
  }
  uint32_t used = 0;
  if (!MDLFileReadGenObject(rec, event, status, &used)) {
    status->Append(2, "Error reading gen object portion of event.\n");
    return 0;
  }
  // The lambda answers -1 for a tag that is not its own, 1 for a chunk it has read and 0 for a bad
  // one, which it has already reported.
  return MDLReadChunks(rec, status, "EventObject", [&](uint32_t tag) {
    if (tag != MDLTag("KEVT"))
      return -1;
    if (ReadTimes(rec, &event->times))
      return 1;
    status->Append(2, "Error reading event keys portion of event object.\n");
    return 0;
  });
}

// "EventTrack" after its keyword: [count] "{" header items, times "," "}".
void ReadTextTimes(CMDLTextReader& reader, MDLEVENTTRACK* times) {
  int32_t       token;
  const char*   text;
  MDLTOKENVALUE value;
  int32_t       count = reader.ReadCount(&token, &text, &value);
  if (count > 0)
    times->keys.Reserve(MDLReserveCap(count, reader.BytesLeft(), MDLTEXT_MIN_ELEMENT), 0);
  reader.ExpectToken('{', token, text);
  uint32_t read = 0;
  // Header items and times may be mixed. The loop ends at the first token that is neither, or at
  // the end of the input, and the check after it accepts only the closing brace.
  for (token = reader.NextToken(&text, &value); token; token = reader.NextToken(&text, &value)) {
    // Accepted but not stored, as bare times have no values to interpolate.
    if (token == MDLTOK_DONTINTERP) {
      reader.Expect(',');
    } else if (token == MDLTOK_GLOBALSEQID) {
      times->globalSeqId = reader.ReadLong();
      reader.Expect(',');
    } else if (token == MDLTOK_LONG) {
      // The first time has no predecessor; each later one is handed to the check with the time
      // before it.
      if (read)
        MDLFileCheckTextKeyTime(reader, read, times->keys[read - 1], (uint32_t)value.i);
      *MDLGrow(times->keys) = (uint32_t)value.i;
      reader.Expect(',');
      ++read;
    } else {
      break;
    }
  }
  reader.ExpectToken('}', token, text);
  // The times read are kept even when the stated count differs.
  if (count >= 0 && (uint32_t)count != read)
    reader.WarnCount(count, "event key frames", (int32_t)read);
}

}  // namespace

// The leading 4 is the record's size word, which the write lambda does not put out itself.
uint32_t MDLFileEventSize(const MDLEVENTSECTION& event) {
  return 4 + MDLFileGenObjectSize(&event) + ChunkSize(event.times);
}

int MDLFileReadEvents(CMsgBuffer& in, uint32_t, MDLDATA* mdldata, CStatus* status) {
  YPARAMCHECK(status, "status != 0");
  // ReadRecord reports its own failures, overruns included, so they are passed on as -1 and not as
  // 0.
  return MDLReadNodeSection(in, mdldata, mdldata->events, 4 + MDLOBJ_RECORD_SIZE, MDLKIND_EVENT, "EventObject",
                            nullptr, status,
                            [&](MDLEVENTSECTION* e) { return ReadRecord(in, e, status) ? 1 : -1; });
}

int MDLFileWriteEvents(const MDLDATA* mdldata, CMsgBuffer& out) {
  if (mdldata->model.animationFile[0])
    return 1;
  auto write = [&](const MDLEVENTSECTION& event) {
    MDLFileWriteGenObject(&event, out);
    // ReadTimes refuses a count of 0, so the chunk is left out and the record ends with the node.
    if (!event.times.Count())
      return;
    out.Put(MDLTag("KEVT"));
    out.Put(event.times.Count());
    out.Put(event.times.globalSeqId);
    out.PutData(event.times.keys.Data(), 4 * event.times.Count());
  };
  return MDLWriteSizedRecords(out, MDLTag("EVTS"), mdldata->events, MDLFileEventSize, write);
}

int MDLFileReadEventText(CMDLTextReader& reader, MDLDATA* mdldata, CStatus* status) {
  YPARAMCHECK(status, "status != 0");
  // Taken before New, so it is the index of the event about to be added, which the registration
  // after the block needs.
  uint32_t         index = mdldata->events.Count();
  MDLEVENTSECTION* event = mdldata->events.New();
  MDLFileReadTextGenObjectName(reader, event);
  TSet set;
  MDLFileRegisterTextGenObject(set, 0);
  reader.Expect('{');
  const char* text;
  int32_t     token;
  for (token = reader.NextToken(&text); token && token != '}'; token = reader.NextToken(&text)) {
    if (!set.Mark(token))
      reader.ErrorDuplicate(text);
    // The common node items get the first try; a token they do not claim has to be EventTrack.
    if (MDLFileReadTextGenObject(reader, token, event, nullptr, status))
      continue;
    if (token == MDLTOK_EVENTTRACK)
      ReadTextTimes(reader, &event->times);
    else
      reader.ErrorUnexpected(text);
  }
  reader.ExpectToken('}', token, text);
  // Left until after the loop, when the node and the set of marked items are filled.
  MDLFileRegisterTextObject(reader, set, mdldata, event, index, MDLKIND_EVENT);
  return !reader.Failed();
}

int MDLFileWriteEventsText(const MDLDATA* mdldata, CMDLTextBuffer& out) {
  if (mdldata->model.animationFile[0])
    return 1;
  // Asked once for the whole list, so all event blocks get the same treatment.
  int objectIds = MDLFileWriteObjectIds(mdldata, MDLKIND_EVENT);
  for (uint32_t i = 0; i < mdldata->events.Count(); ++i) {
    const MDLEVENTSECTION& event = mdldata->events[i];
    const MDLEVENTTRACK&   times = event.times;
    MDLFileWriteTextGenObjectHeader(mdldata, &event, MDLTOK_EVENTOBJECT, objectIds, out);
    if (times.Count()) {
      out.Append("\t%s %u {\n", MDLTokenText(MDLTOK_EVENTTRACK), times.Count());
      // An id of -1 means no global sequence, so the line is left out.
      if (times.globalSeqId != -1)
        out.Append("\t\t%s %d,\n", MDLTokenText(MDLTOK_GLOBALSEQID), times.globalSeqId);
      // Printed as signed to mirror ReadTextTimes, which casts a signed value back to unsigned:
      // 4294967295 goes out as -1.
      for (uint32_t k = 0; k < times.Count(); ++k)
        out.Append("\t\t%d,\n", (int32_t)times.keys[k]);
      out.Append("\t}\n");
    }
    // This call also has to end the block, since nothing here writes the event's closing brace.
    MDLFileWriteTextGenObjectTracks(&event, out);
  }
  return 1;
}
