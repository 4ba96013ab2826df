#include "MDLGen.h"

#include "MDLFile/MDLData.h"
#include "MDLFile/MDLModel.h"

#include "YStr.h"

#include <cstdio>
#include <cstring>

MDLBytes& MDLBytes::Raw(const void* data, size_t n) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  m_data.insert(m_data.end(), p, p + n);
  return *this;
}

MDLBytes& MDLBytes::Text(const char* text, size_t width) {
  size_t length = strnlen(text, width);
  Raw(text, length);
  return Zeros(width - length);
}

MDLBytes& MDLBytes::Section(const char* tag, const MDLBytes& data) {
  Tag(tag);
  U32((uint32_t)data.Size());
  return Raw(data);
}

MDLBytes MDLBytes::Track(const char* tag, uint32_t count, uint32_t type, int32_t globalSeq, const MDLBytes& keys) {
  MDLBytes b;
  b.Tag(tag).U32(count).U32(type).I32(globalSeq).Raw(keys);
  return b;
}

MDLBytes MDLBytes::Node(const char* name, uint32_t objectId, int32_t parent, uint32_t flags, const MDLBytes& chunks) {
  MDLBytes b;
  b.U32((uint32_t)(96 + chunks.Size())).Text(name, 80).U32(objectId).I32(parent).U32(flags).Raw(chunks);
  return b;
}

MDLBytes MDLBytes::Model(const char* name, const char* animationFile, float radius, const float minimum[3],
                         const float maximum[3], uint8_t flags, uint32_t nodes) {
  MDLBytes b;
  b.Text(name, 80).Text(animationFile, 260).F32(radius);
  for (int i = 0; i < 3; ++i)
    b.F32(minimum[i]);
  for (int i = 0; i < 3; ++i)
    b.F32(maximum[i]);
  return b.U8(flags).U32(nodes);
}

// ---- named models ----------------------------------------------------------------------------

namespace {

void BuildHeader(MDLDATA* d) {
  d->version = MDLFILE_FORMAT_VERSION;
  YStrCopy(d->model.name, "Header", sizeof d->model.name);
  YStrCopy(d->model.animationFile, "Creature\\Header\\HeaderAnim.mdx", sizeof d->model.animationFile);
  d->model.bounds.extentMin = NQuillan::C3Vector(-1.5f, -2.0f, 0.0f);
  d->model.bounds.extentMax = NQuillan::C3Vector(1.5f, 2.0f, 3.25f);
  d->model.bounds.radius    = 3.5f;
}

const char* const s_names[] = {"empty", "header", nullptr};

}  // namespace

bool MDLGenBuild(const char* name, MDLDATA* mdldata) {
  if (!strcmp(name, "empty"))
    return true;
  if (!strcmp(name, "header")) {
    BuildHeader(mdldata);
    return true;
  }
  return false;
}

const char* const* MDLGenModelNames() {
  return s_names;
}

// ---- large fixtures --------------------------------------------------------------------------

MDLBytes MDLGenLargeBinary(size_t bytes) {
  const float lo[3] = {-1, -1, -1}, hi[3] = {1, 1, 1};
  MDLBytes    file;
  file.Magic().Section("VERS", MDLBytes().U32(MDLFILE_FORMAT_VERSION));
  file.Section("MODL", MDLBytes::Model("Large", "", 1.7f, lo, hi, 0, 0));
  MDLBytes block;
  for (uint32_t i = 0; block.Size() < 64 * 1024; ++i)
    block.U32(i * 2654435761u);
  while (file.Size() + block.Size() + 8 <= bytes)
    file.Section("XBLK", block);
  return file;
}

std::string MDLGenNumberText(size_t bytes, std::vector<std::string>* numbers) {
  std::string text = "Version {\n\tFormatVersion 1300,\n}\nModel \"Numbers\" {\n";
  char        number[32];
  uint32_t    seed = 12345;
  auto next = [&seed]() { return seed = seed * 1103515245u + 12345u; };
  auto put = [&](const char* format, double value) {
    snprintf(number, sizeof number, format, value);
    text += number;
    if (numbers)
      numbers->push_back(number);
  };
  for (uint32_t key = 0; text.size() < bytes; ++key) {
    text += "\t";
    snprintf(number, sizeof number, "%u", key * 33);
    text += number;
    if (numbers)
      numbers->push_back(number);
    text += ": { ";
    for (int c = 0; c < 3; ++c) {
      if (c)
        text += ", ";
      put("%g", ((int32_t)(next() >> 8) % 200000) / 1000.0);
    }
    text += " },\n";
  }
  text += "}\n";
  return text;
}
