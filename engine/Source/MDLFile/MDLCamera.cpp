/*
 * Converts cameras between binary records, text blocks and the camera list of MDLDATA. Binary
 * reading gives each sized record its own buffer, takes the fixed fields in file order and then
 * picks the animation tracks by tag. Text reading takes the items in any order and marks each in a
 * TSet to find repeated and missing ones. Both readers add the camera to the list before filling
 * it, so a failed read leaves a partly filled entry behind.
 */
#include "MDLFile/MDLCamera.h"

#include "MDLFile/MDLData.h"
#include "MDLFile/MDLFileInt.h"
#include "MDLFile/MDLTextReader.h"
#include "MDLFile/MDLTextWriter.h"
#include "MDLFile/TSet.h"

#include "Base/Status.h"
#include "YErr.h"
#include "YStr.h"

#include <initializer_list>

using NQuillan::C3Vector;

namespace {

int ReadChunk(CMsgBuffer& rec, uint32_t tag, MDLCAMERASECTION* camera, CStatus* status) {
  switch (tag) {
    case MDLTag("KCTR"): return MDLReadTrackChunk(rec, &camera->translation, status, "Error reading translation keys in camera section.\n");
    case MDLTag("KCRL"): return MDLReadTrackChunk(rec, &camera->roll, status, "Error reading roll keys in camera section.\n");
    case MDLTag("KTTR"): return MDLReadTrackChunk(rec, &camera->targetTranslation, status, "Error reading target translation keys in camera section.\n");
    case MDLTag("KVIS"): return MDLReadTrackChunk(rec, &camera->visibility, status, "Error reading visibility keys in camera section.\n");
  }
  // Tells the chunk loop that the tag is no camera track, as distinct from a track that was tried
  // and gave its own result.
  return -1;
}

// 0 with "Camera" when the camera runs past the section, -1 when it fails inside.
int ReadRecord(CMsgBuffer& in, MDLCAMERASECTION* camera, CStatus* status) {
  uint32_t    bytes = 0;
  const void* data  = MDLTakeRecord(in, &bytes);
  if (!data)
    return 0;
  CMDLBuffer rec(data, bytes);
  // The fixed size counts the size word, which is not in the record's data, so 116 bytes must be
  // there: 80 of name, 12 of position, 12 for the three floats and 12 of target. The reads below
  // are not checked one by one and rely on this test.
  if (bytes < MDLCAMERA_FIXED_SIZE - 4) {
    MDLReportOverrun(status, "Camera");
    return -1;
  }
  rec.GetData(camera->name, MDLCAMERA_NAME_CHARS);
  // A name may fill all 80 bytes of the file without a terminator; forcing the last one to zero
  // keeps at most 79 characters.
  camera->name[MDLCAMERA_NAME_CHARS - 1] = 0;
  MDLGetVector(rec, camera->position);
  rec.Get(camera->fieldOfView);
  rec.Get(camera->farClip);
  rec.Get(camera->nearClip);
  MDLGetVector(rec, camera->targetPosition);
  // The result is folded into 1 or -1 because 0 is kept for a record that runs past the section,
  // which the caller reports differently.
  return MDLReadChunks(rec, status, "Camera", [&](uint32_t tag) { return ReadChunk(rec, tag, camera, status); })
             ? 1
             : -1;
}

// Takes the comma after the vector as well, so callers must not expect another one.
void ReadTextPosition(CMDLTextReader& reader, C3Vector* v) {
  float f[3] = {};
  MDLFileReadTextFloats(reader, f, 3);
  *v = C3Vector(f[0], f[1], f[2]);
  reader.Expect(',');
}

// "Target" after its keyword: "{" Position and Translation items "}".
void ReadTextTarget(CMDLTextReader& reader, MDLCAMERASECTION* camera) {
  TSet set;
  set.Register(MDLTOK_POSITION, 0, 0);
  set.Register(MDLTOK_TRANSLATION, 0, 0);
  reader.Expect('{');
  const char* text;
  int32_t     token;
  for (token = reader.NextToken(&text); token && token != '}'; token = reader.NextToken(&text)) {
    if (!set.Mark(token))
      reader.ErrorDuplicate(text);
    if (token == MDLTOK_POSITION) {
      ReadTextPosition(reader, &camera->targetPosition);
    } else if (token == MDLTOK_TRANSLATION) {
      MDLFileReadTextTrack(reader, &camera->targetTranslation);
    } else {
      reader.ErrorUnexpected(text);
      reader.Expect(',');
    }
  }
  reader.ExpectToken('}', token, text);
}

// Returns true once the item is consumed, with its comma where this level expects one. On false
// only the keyword has been taken, and the caller reports it.
bool ReadCameraItem(CMDLTextReader& reader, int32_t token, MDLCAMERASECTION* camera) {
  switch (token) {
    case MDLTOK_FIELDOFVIEW: camera->fieldOfView = reader.ReadFloat(); reader.Expect(','); return true;
    case MDLTOK_FARCLIP:     camera->farClip     = reader.ReadFloat(); reader.Expect(','); return true;
    case MDLTOK_NEARCLIP:    camera->nearClip    = reader.ReadFloat(); reader.Expect(','); return true;
    case MDLTOK_POSITION:    ReadTextPosition(reader, &camera->position);                  return true;
    case MDLTOK_TRANSLATION: MDLFileReadTextTrack(reader, &camera->translation);           return true;
    case MDLTOK_ROTATION:    MDLFileReadTextTrack(reader, &camera->roll);                  return true;
    case MDLTOK_TARGET:      ReadTextTarget(reader, camera);                               return true;
    case MDLTOK_VISIBILITY:  MDLFileReadTextTrack(reader, &camera->visibility);            return true;
  }
  return false;
}

// Serves both the eye position and the one inside the Target block, which share a keyword and
// differ only in indentation.
void WriteTextVector(CMDLTextBuffer& out, const char* indent, const C3Vector& v) {
  out.Append("%s%s { %g, %g, %g },\n", indent, MDLTokenText(MDLTOK_POSITION), v.x, v.y, v.z);
}

}  // namespace

// Has to match the bytes put out by the write lambda in MDLFileWriteCameras. The lambda's fixed
// fields come to 116 bytes; the other 4 are the size word, which it does not write itself.
uint32_t MDLFileCameraSize(const MDLCAMERASECTION& c) {
  return MDLCAMERA_FIXED_SIZE + MDLFileTrackSize(c.translation) + MDLFileTrackSize(c.roll) +
         MDLFileTrackSize(c.targetTranslation) + MDLFileTrackSize(c.visibility);
}

// The size argument is ignored: the bytes left in the buffer end the loop.
int MDLFileReadCameras(CMsgBuffer& in, uint32_t, MDLDATA* mdldata, CStatus* status) {
  YPARAMCHECK(status, "status != 0");
  uint32_t count = 0;
  if (!MDLGet(in, count)) {
    MDLReportOverrun(status, "Camera");
    return 0;
  }
  // Cameras read earlier are dropped, so a later binary section replaces them, whereas each text
  // block adds one more.
  mdldata->cameras.SetCount(0);
  // The count from the file is only a hint for the reservation, capped by the bytes left and the
  // smallest camera size. It is not compared with the number of cameras found.
  mdldata->cameras.Reserve(MDLReserveCap(count, in.Bytes(), MDLCAMERA_FIXED_SIZE), 0);
  while (in.Bytes()) {
    int result = ReadRecord(in, mdldata->cameras.New(), status);
    if (result > 0)
      continue;
    // A result of -1 comes from inside the record, where status was passed down, so only a line
    // for the section is added. A result of 0 is silent in ReadRecord and gets its message here.
    if (result < 0)
      status->Append(2, "Failure reading camera section.\n");
    else
      MDLReportOverrun(status, "Camera");
    return 0;
  }
  return 1;
}

int MDLFileWriteCameras(const MDLDATA* mdldata, CMsgBuffer& out) {
  // The fixed fields must go out in the order ReadRecord takes them; the tracks are found by tag
  // when read.
  auto write = [&](const MDLCAMERASECTION& c) {
    out.PutData(c.name, MDLCAMERA_NAME_CHARS, true);
    MDLPutVector(out, c.position);
    out.Put(c.fieldOfView);
    out.Put(c.farClip);
    out.Put(c.nearClip);
    MDLPutVector(out, c.targetPosition);
    MDLFileWriteTrack(out, MDLTag("KCTR"), c.translation);
    MDLFileWriteTrack(out, MDLTag("KCRL"), c.roll);
    MDLFileWriteTrack(out, MDLTag("KTTR"), c.targetTranslation);
    MDLFileWriteTrack(out, MDLTag("KVIS"), c.visibility);
  };
  return MDLWriteSizedRecords(out, MDLTag("CAMS"), mdldata->cameras, MDLFileCameraSize, write);
}

int MDLFileReadCameraText(CMDLTextReader& reader, MDLDATA* mdldata, CStatus* status) {
  YPARAMCHECK(status, "status != 0");
  MDLCAMERASECTION* camera = mdldata->cameras.New();
  // Without a string the name stays empty and the block is still parsed.
  if (const char* name = reader.ReadString())
    YStrCopy(camera->name, name, MDLCAMERA_NAME_CHARS);
  TSet set;
  // Only these two items are required. A camera without the others keeps the defaults of its
  // record, such as a near clip distance of 8.
  set.Register(MDLTOK_FIELDOFVIEW, 1, 0);
  set.Register(MDLTOK_FARCLIP, 1, 0);
  for (int32_t token : {MDLTOK_NEARCLIP, MDLTOK_POSITION, MDLTOK_TRANSLATION, MDLTOK_ROTATION, MDLTOK_TARGET,
                        MDLTOK_VISIBILITY})
    set.Register(token, 0, 0);
  reader.Expect('{');
  const char* text;
  int32_t     token;
  for (token = reader.NextToken(&text); token && token != '}'; token = reader.NextToken(&text)) {
    if (!set.Mark(token))
      reader.ErrorDuplicate(text);
    if (ReadCameraItem(reader, token, camera))
      continue;
    reader.ErrorUnexpected(text);
    reader.Expect(',');
  }
  reader.ExpectToken('}', token, text);
  set.ReportMissing(status);
  return !reader.Failed();
}

int MDLFileWriteCamerasText(const MDLDATA* mdldata, CMDLTextBuffer& out) {
  for (uint32_t i = 0; i < mdldata->cameras.Count(); ++i) {
    const MDLCAMERASECTION& c = mdldata->cameras[i];
    out.Append("%s \"%s\" {\n", MDLTokenText(MDLTOK_CAMERA), c.name);
    WriteTextVector(out, "\t", c.position);
    MDLFileWriteTextTrack(out, "\t", MDLTOK_TRANSLATION, c.translation);
    MDLFileWriteTextTrack(out, "\t", MDLTOK_ROTATION, c.roll);
    // Written whatever their values, since the text reader requires both FieldOfView and FarClip.
    out.Append("\t%s %g,\n", MDLTokenText(MDLTOK_FIELDOFVIEW), c.fieldOfView);
    out.Append("\t%s %g,\n", MDLTokenText(MDLTOK_FARCLIP), c.farClip);
    out.Append("\t%s %g,\n", MDLTokenText(MDLTOK_NEARCLIP), c.nearClip);
    out.Append("\t%s {\n", MDLTokenText(MDLTOK_TARGET));
    WriteTextVector(out, "\t\t", c.targetPosition);
    MDLFileWriteTextTrack(out, "\t\t", MDLTOK_TRANSLATION, c.targetTranslation);
    // No comma follows this brace, in step with ReadTextTarget, which stops at the brace.
    out.Append("\t}\n");
    MDLFileWriteTextTrack(out, "\t", MDLTOK_VISIBILITY, c.visibility);
    out.Append("}\n");
  }
  return 1;
}
