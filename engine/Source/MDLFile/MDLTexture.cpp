/*
 * Converts a model's texture list between mdldata->textures and its two file forms: fixed 268-byte
 * binary records, and a text block with one nested block per texture. Both readers return 0 on
 * failure. Both writers first apply one shared test and return 0 without a message when it fails,
 * so a caller that wants the reason calls the separate check. An empty list that passes the test
 * writes nothing and still succeeds.
 */
#include "MDLFile/MDLTexture.h"

#include "MDLFile/MDLData.h"
#include "MDLFile/MDLFileInt.h"
#include "MDLFile/MDLTextReader.h"
#include "MDLFile/MDLTextWriter.h"
#include "MDLFile/TSet.h"

#include "Base/Status.h"
#include "YErr.h"
#include "YStr.h"

namespace {

const char s_textureRule[] = "(numTextures > 0) || (data.bones.Count() == 0)";

bool TexturesAllowed(const MDLDATA* mdldata) {
  return mdldata->textures.Count() > 0 || mdldata->bones.Count() == 0;
}

// One item of a "Bitmap" block, without its ","; 0 for a keyword that is not one.
int ReadBitmapItem(CMDLTextReader& reader, int32_t token, MDLTEXTURESECTION* texture) {
  switch (token) {
    case MDLTOK_IMAGE:
      // A null name leaves the image as it was, empty in a new record, yet the item counts as
      // recognised and its comma is still expected.
      if (const char* name = reader.ReadString())
        YStrCopy(texture->image, name, MDLTEXTURE_PATH_CHARS);
      return 1;
    case MDLTOK_REPLACEABLEID: texture->replaceableId = (uint32_t)reader.ReadLong(); return 1;
    case MDLTOK_WRAPWIDTH:     texture->flags |= MDLTEXTURE_WRAPWIDTH;               return 1;
    case MDLTOK_WRAPHEIGHT:    texture->flags |= MDLTEXTURE_WRAPHEIGHT;              return 1;
  }
  return 0;
}

void ReadTextBitmap(CMDLTextReader& reader, MDLDATA* mdldata, CStatus* status) {
  MDLTEXTURESECTION* texture = mdldata->textures.New();
  TSet               set;
  set.Register(MDLTOK_IMAGE, 1, 0);
  set.Register(MDLTOK_WRAPWIDTH, 0, 0);
  set.Register(MDLTOK_WRAPHEIGHT, 0, 0);
  set.Register(MDLTOK_REPLACEABLEID, 0, 0);
  reader.Expect('{');
  const char* text;
  int32_t     token;
  for (token = reader.NextToken(&text); token && token != '}'; token = reader.NextToken(&text)) {
    // A repeated keyword is reported but still parsed, so its value and comma are consumed and a
    // later Image or id replaces the earlier one.
    if (!set.Mark(token))
      reader.ErrorDuplicate(text);
    if (!ReadBitmapItem(reader, token, texture)) {
      reader.ErrorUnexpected(text);
      continue;
    }
    reader.Expect(',');
  }
  // The loop also stops on token 0, so this tells a closed block from one that broke off.
  reader.ExpectToken('}', token, text);
  set.ReportMissing(status);
}

}  // namespace

int MDLFileCheckTextures(const MDLDATA* mdldata, CStatus* status) {
  if (TexturesAllowed(mdldata))
    return 1;
  YErrSetLastError(YERR_INVALID_PARAMETER);
  status->Append(3, "Error: Invalid parameter: %s\n", s_textureRule);
  return 0;
}

int MDLFileReadTextures(CMsgBuffer& in, uint32_t size, MDLDATA* mdldata, CStatus* status) {
  YPARAMCHECK(status, "status != 0");
  // Checked before SetCount, so the array is not sized beyond the bytes present: 536 gives two
  // records, 540 leaves a remainder of 4 and is refused, and 0 gives an empty list.
  if (size % MDLTEXTURE_RECORD_SIZE || in.Bytes() < size) {
    status->Append(2, "Invalid TXTX section detected in model -- nonintegral number of textures.\n");
    return 0;
  }
  uint32_t count = size / MDLTEXTURE_RECORD_SIZE;
  mdldata->textures.SetCount(count);
  for (uint32_t i = 0; i < count; ++i) {
    MDLTEXTURESECTION& texture = mdldata->textures[i];
    in.Get(texture.replaceableId);
    in.GetData(texture.image, MDLTEXTURE_PATH_CHARS);
    // A name that fills all 260 bytes loses its last one to the terminator, which the %s in the
    // text writer relies on.
    texture.image[MDLTEXTURE_PATH_CHARS - 1] = 0;
    in.Get(texture.flags);
  }
  return in.IsValid();
}

int MDLFileWriteTextures(const MDLDATA* mdldata, CMsgBuffer& out) {
  if (!TexturesAllowed(mdldata))
    return 0;
  uint32_t count = mdldata->textures.Count();
  if (!count)
    return 1;
  MDLBeginSection(out, MDLTag("TEXS"), MDLTEXTURE_RECORD_SIZE * count);
  for (uint32_t i = 0; i < count; ++i) {
    const MDLTEXTURESECTION& texture = mdldata->textures[i];
    out.Put(texture.replaceableId);
    out.PutData(texture.image, MDLTEXTURE_PATH_CHARS, true);
    out.Put(texture.flags);
  }
  return 1;
}

int MDLFileReadTextTextures(CMDLTextReader& reader, MDLDATA* mdldata, CStatus* status) {
  YPARAMCHECK(status, "status != 0");
  int32_t     token;
  const char* text;
  int32_t     count = reader.ReadCount(&token, &text, nullptr);
  // The count sets capacity only; entries come from New in ReadTextBitmap, so a wrong count alters
  // no contents.
  mdldata->textures.Reserve(MDLReserveCap(count, reader.BytesLeft(), MDLTEXT_MIN_ELEMENT), 0);
  reader.ExpectToken('{', token, text);
  int32_t read = 0;
  for (token = reader.NextToken(&text); token == MDLTOK_BITMAP; token = reader.NextToken(&text), ++read)
    ReadTextBitmap(reader, mdldata, status);
  reader.ExpectToken('}', token, text);
  // A stated 3 with two blocks read goes to WarnCount and both textures are kept; a negative count
  // skips the comparison.
  if (count >= 0 && count != read)
    reader.WarnCount(count, "textures", read);
  return !reader.Failed();
}

int MDLFileWriteTextTextures(const MDLDATA* mdldata, CMDLTextBuffer& out) {
  if (!TexturesAllowed(mdldata))
    return 0;
  uint32_t count = mdldata->textures.Count();
  if (!count)
    return 1;
  out.Append("%s %d {\n", MDLTokenText(MDLTOK_TEXTURES), (int32_t)count);
  for (uint32_t i = 0; i < count; ++i) {
    const MDLTEXTURESECTION& texture = mdldata->textures[i];
    out.Append("\t%s {\n", MDLTokenText(MDLTOK_BITMAP));
    out.Append("\t\t%s \"%s\",\n", MDLTokenText(MDLTOK_IMAGE), texture.image);
    // Zero is the record's default, so a line left out reads back the same.
    if (texture.replaceableId)
      out.Append("\t\t%s %d,\n", MDLTokenText(MDLTOK_REPLACEABLEID), (int32_t)texture.replaceableId);
    // Only these two bits have a keyword here; other bits in flags do not reach the text.
    if (texture.flags & MDLTEXTURE_WRAPWIDTH)
      out.Append("\t\t%s,\n", MDLTokenText(MDLTOK_WRAPWIDTH));
    if (texture.flags & MDLTEXTURE_WRAPHEIGHT)
      out.Append("\t\t%s,\n", MDLTokenText(MDLTOK_WRAPHEIGHT));
    out.Append("\t}\n");
  }
  out.Append("}\n");
  return 1;
}
