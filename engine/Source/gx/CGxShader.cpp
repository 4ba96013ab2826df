// CGxShader: parameters and the ".pxs" reader. Every count and offset of a file is checked
// against the bytes it has before anything is read or allocated.
#include "gx/CGxShader.h"

#include "gx/GxInt.h"
#include "YErr.h"
#include "YMem.h"

#include <cstring>
#include <new>

using NQuillan::C34Matrix;
using NQuillan::C44Matrix;
using NQuillan::C4Vector;

namespace {

// A bounded reader over a block of a file.
class CPxsReader {
public:
  CPxsReader(const uint8_t* data, uint64_t size) : m_data(data), m_size(size), m_pos(0) {}

  // m_pos does not pass m_size, because both readers test Left() before they advance; the
  // subtraction therefore cannot wrap.
  uint64_t Left() const { return m_size - m_pos; }
  // Builds the number from little-endian bytes, so neither the alignment of the data nor the
  // machine's byte order matters. When fewer than 4 bytes are left, the position and the result
  // stay unchanged.
  bool     U32(uint32_t* value) {
    if (Left() < 4)
      return false;
    const uint8_t* p = m_data + m_pos;
    *value = (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
    m_pos += 4;
    return true;
  }
  // Returns a pointer into the caller's block, not a copy, so it lasts as long as the file's bytes
  // do.
  const uint8_t* Bytes(uint64_t count) {
    if (Left() < count)
      return nullptr;
    const uint8_t* p = m_data + m_pos;
    m_pos += count;
    return p;
  }

private:
  const uint8_t* m_data;
  uint64_t       m_size;
  uint64_t       m_pos;
};

// The caller must have checked that a whole record is there. Value i lies at byte 40 + 4 * i, so
// the last one ends at byte 104.
CGxShaderParam* NewParam(const uint8_t* record) {
  void* mem = YMemAlloc(sizeof(CGxShaderParam), __FILE__, __LINE__, YMEM_ZEROFILL);
  CGxShaderParam* param = new (mem) CGxShaderParam;
  memcpy(param->m_name, record, GX_SHADER_NAME_CHARS);
  CPxsReader fields(record + GX_SHADER_NAME_CHARS, 8);
  fields.U32(&param->m_type);
  fields.U32(&param->m_register);
  for (uint32_t i = 0; i < 16; ++i) {
    const uint8_t* p = record + 40 + 4 * i;
    // Assembled as an integer and then copied bit for bit, so floats keep their exact pattern.
    uint32_t bits = (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
    memcpy(&param->m_value[i], &bits, 4);
  }
  return param;
}

void FreeParam(CGxShaderParam* param) {
  // The object was built in place in YMemAlloc memory, so the destructor is called by hand and the
  // memory goes back to YMemFree, not to delete.
  param->~CGxShaderParam();
  YMemFree(param, __FILE__, __LINE__, 0);
}

// One parameter list: its count, then that many records. `after` is what the block must still
// hold behind the list (the later count and size fields).
bool ReadParams(CPxsReader* reader, uint64_t after, CGxShaderParamList* list) {
  uint32_t count = 0;
  if (!reader->U32(&count))
    return false;
  // The product is taken in 64 bits: a huge count from the file cannot wrap to a small size. Once
  // the test passes, no Bytes call in the loop can come back null.
  uint64_t bytes = (uint64_t)count * GX_PXS_PARAM_BYTES;
  if (bytes + after > reader->Left())
    return false;
  for (uint32_t i = 0; i < count; ++i)
    list->Link(NewParam(reader->Bytes(GX_PXS_PARAM_BYTES)), STPL_LINK_BEFORE, nullptr);
  return true;
}

bool ReadTargetBlock(const uint8_t* block, uint64_t size, CGxShader* shader) {
  CPxsReader reader(block, size);
  // Behind the first list come the second list's count and the code size, 8 bytes; behind the
  // second just the code size, 4 bytes. A failure here can leave parameters linked, which the
  // caller clears.
  if (!ReadParams(&reader, 8, &shader->m_params[0]) || !ReadParams(&reader, 4, &shader->m_params[1]))
    return false;
  uint32_t codeSize = 0;
  if (!reader.U32(&codeSize) || codeSize > reader.Left())
    return false;
  shader->m_code.SetCount(codeSize);
  // With no code there is nothing to copy, and the array may have no storage to point at.
  if (codeSize)
    memcpy(shader->m_code.Data(), reader.Bytes(codeSize), codeSize);
  return true;
}

}  // namespace

// ---- CGxShaderParam -------------------------------------------------------------------------------
void CGxShaderParam::SetVector4(const C4Vector& value) {
  YASSERTTEXT(m_type == Type_Vector4, "type == Type_Vector4");
  // Fills the first 4 of the 16 values and leaves the rest. It marks the parameter alone: the
  // shader's m_constantsChanged, which ShaderConstantsFlush tests, is not set here.
  memcpy(m_value, &value, sizeof value);
  m_changed = 1;
}

void CGxShaderParam::SetMatrix34(const C34Matrix& value) {
  YASSERTTEXT(m_type == Type_Matrix34, "type == Type_Matrix34");
  memcpy(m_value, &value, sizeof value);
  m_changed = 1;
}

void CGxShaderParam::SetMatrix44(const C44Matrix& value) {
  YASSERTTEXT(m_type == Type_Matrix44, "type == Type_Matrix44");
  memcpy(m_value, &value, sizeof value);
  m_changed = 1;
}

// ---- CGxShader ----------------------------------------------------------------------------------
void CGxShader::Clear() {
  // Takes the head until the list is empty, as each freed parameter unlinks itself; stepping to a
  // next element would read freed memory.
  for (CGxShaderParamList& list : m_params)
    while (CGxShaderParam* param = list.Head())
      FreeParam(param);   // its link leaves the list as it is destroyed
  m_code.Clear();
  m_constantsChanged = 0;
}

// ---- the file reader -------------------------------------------------------------------------------
EGxPxsResult GxShaderParse(const void* data, size_t size, uint32_t magic, uint32_t numTargets, uint32_t target,
                           CGxShader* shader) {
  CPxsReader header(static_cast<const uint8_t*>(data), size);
  uint32_t fileMagic = 0, version = 0;
  if (!header.U32(&fileMagic))
    return GxPxs_BadHeader;
  if (fileMagic != magic)
    return GxPxs_BadMagic;
  if (!header.U32(&version))
    return GxPxs_BadHeader;
  if (version != GX_PXS_VERSION)
    return GxPxs_BadVersion;
  // Each target has a row of two 32-bit numbers, offset and size. Checking the whole table here
  // means the reads in the loop cannot fail.
  if (header.Left() < 8ull * numTargets)
    return GxPxs_BadHeader;

  uint32_t blockOffset = 0, blockSize = 0;
  for (uint32_t i = 0; i < numTargets; ++i) {
    uint32_t offset = 0, bytes = 0;
    header.U32(&offset);
    header.U32(&bytes);
    // Each row is checked, not just the wanted one, so a bad row for another target rejects the
    // file. The 64-bit sum matters: 0xFFFFFFF0 + 0x20 would wrap to 0x10 in 32 bits and pass.
    if ((uint64_t)offset + bytes > size)
      return GxPxs_BadTargetTable;
    if (i == target) {
      blockOffset = offset;
      blockSize   = bytes;
    }
  }
  // A size of 0 marks a target the file has no code for. A target number beyond the table gets the
  // same answer.
  if (target >= numTargets || !blockSize)
    return GxPxs_NoCode;
  if (!ReadTargetBlock(static_cast<const uint8_t*>(data) + blockOffset, blockSize, shader)) {
    // Drops the parameters read before the error, so the shader is left empty, not half filled.
    shader->Clear();
    return GxPxs_BadTargetBlock;
  }
  return GxPxs_Ok;
}

const char* GxShaderParseError(EGxPxsResult result) {
  switch (result) {
    case GxPxs_Ok:             return "ok";
    case GxPxs_BadHeader:      return "bad header";
    case GxPxs_BadMagic:       return "bad magic";
    case GxPxs_BadVersion:     return "bad version";
    case GxPxs_BadTargetTable: return "bad target table";
    case GxPxs_NoCode:         return "no code for the target";
    case GxPxs_BadTargetBlock: return "bad target block";
  }
  // Reached for a number that is none of the enum's listed values.
  return "unknown";
}
