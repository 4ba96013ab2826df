// fuzz-seeds <dir>: writes a small valid seed corpus for every fuzz target into <dir>/<Target>/,
// built with the project's own writers, so that the fuzzers start inside each format instead of
// guessing its magic numbers.
#include "CompWrite.h"
#include "DbcWrite.h"
#include "DpkWrite.h"
#include "DB/DBClient/ClientDB.h"
#include "MDLFile/MDLData.h"
#include "MDLFile/MDLFileInt.h"
#include "MDLFile/MDLTextWriter.h"
#include "MDLGen.h"
#include "Base/Status.h"
#include "Yrask/Source/Linux/YRegStore.h"
#include "tools/midiwrite/MidiFixture.h"
#include "tools/wavwrite/WavFixture.h"
#include "tools/texwrite/TexWrite.h"
#include "tools/qmo-writer/QmoWrite.h"
#include "tools/lit-writer/LitWrite.h"
#include "tools/mapgen/MapGen.h"
#include "tests/Yrask/ZipTestWriter.h"
#include "Net/NetClient/QorConnection.h"
#include "TestPeerFriends.h"
#include "world/GameTimeMessages.h"
#include "world/MovementCodec.h"
#include "world/PlayerMsgBuilder.h"
#include "world/SpellMsgBuilder.h"
#include "world/SpellTargets.h"
#include "world/UiMessages.h"
#include "world/queries/Queries.h"
#include "world/ObjUpdateBuilder.h"
#include "TestPeerLogin.h"
#include "YComp.h"
#include "YReg.h"
#include "gx/CGxShader.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Set once by main before the first seed function runs; Seed builds its paths from it, so a call
// made before that would write under "/<target>".
std::string s_root;
// Goes from 0 to 1 and is not reset. A failed seed lets the remaining functions run, and main
// returns the flag as the exit status, so one bad seed is enough to fail the run.
int         s_failed = 0;

// Creates the target's folder on demand and writes one file into it. The result of mkdir is
// ignored because a target's second seed finds the folder already there; if the folder really
// could not be made, the fopen below fails and reports it. Mode "wb" truncates, so a rerun
// replaces old seeds, and two seeds sharing both target and name would leave just the later one.
void Seed(const char* target, const char* name, const Bytes& bytes) {
  std::string dir = s_root + "/" + target;
  mkdir(dir.c_str(), 0777);
  std::string path = dir + "/" + name;
  FILE*       file = fopen(path.c_str(), "wb");
  // The order matters: nothing is written to a file that did not open, and the close is checked
  // too, since buffered bytes may reach the disk only then and a full disk would otherwise go
  // unnoticed.
  if (!file || fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || fclose(file) != 0) {
    fprintf(stderr, "fuzz-seeds: cannot write %s\n", path.c_str());
    s_failed = 1;
  }
}

Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Low byte first whatever the host's byte order: 1280 is 0x500 and is appended as 00 05 00 00.
void Put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    b.push_back(uint8_t(v >> (8 * i)));
}

// Text and noise mixed, so every coder has both literals and matches.
Bytes Sample(size_t size) { return ToBytes(MixedData(size)); }

// The decoder targets take the first byte as the capacity: byte * 97 + 1.
Bytes WithCapacity(const Bytes& stream, size_t decoded) {
  // Picks the smallest byte whose capacity holds the decoded data. For 4000 bytes 4000 / 97 is 41
  // with a remainder, so the byte is 42 and the target's capacity 42 * 97 + 1 = 4075; rounding
  // down would give 3978, too small for the stream. An exact multiple needs no rounding because of
  // the + 1. The byte stops at 255, a capacity of 24736, so a longer sample would not decode
  // whole.
  Bytes out{uint8_t(decoded / 97 < 255 ? decoded / 97 + (decoded % 97 ? 1 : 0) : 255)};
  out.insert(out.end(), stream.begin(), stream.end());
  return out;
}

void CompSeeds() {
  // One text feeds every coder here, so the streams differ by coder and settings alone. Its size
  // goes to WithCapacity with each of them; passing the packed size instead would give the decoder
  // too little room.
  Bytes text = Sample(4000);
  Seed("YCompHuffmanFuzz", "adaptive", WithCapacity(CompWriteHuffman(text.data(), text.size(), 0), text.size()));
  Seed("YCompHuffmanFuzz", "type3", WithCapacity(CompWriteHuffman(text.data(), text.size(), 3), text.size()));
  Seed("YCompExplodeFuzz", "raw", WithCapacity(CompWriteImplode(text.data(), text.size(), 0, 6), text.size()));
  Seed("YCompExplodeFuzz", "coded", WithCapacity(CompWriteImplode(text.data(), text.size(), 1, 4), text.size()));
  Seed("YCompAdpcmFuzz", "mono", WithCapacity(CompWriteAdpcm(text.data(), text.size(), 1, 2), text.size()));
  Seed("YCompAdpcmFuzz", "stereo", WithCapacity(CompWriteAdpcm(text.data(), text.size(), 2, 3), text.size()));
  // The decompress target inflates the stream, then decodes it by its method mask.
  Seed("YCompDecompressFuzz", "zlib", WithCapacity(CompWriteZlib(text.data(), text.size(), 6), text.size()));
  // Single methods and pairs. The value is handed to the compressor as it stands and also names
  // the seed, so two equal masks would overwrite each other's file.
  const uint32_t masks[] = {YCOMP_ZLIB, YCOMP_HUFFMAN | YCOMP_ZLIB, YCOMP_IMPLODE, YCOMP_ADPCM_STEREO | YCOMP_HUFFMAN};
  for (uint32_t mask : masks) {
    Bytes stream = CompWriteCompress(mask, text.data(), text.size());
    // An empty result means the writer produced no stream for this mask. The mask is skipped
    // without setting s_failed, so a missing maskXX file is not reported as an error.
    if (stream.empty())
      continue;
    char name[16];
    // Two digits are the minimum width, not the limit: even a full 32-bit mask takes eight digits,
    // which with "mask" and the terminator is 13 characters and fits the 16.
    snprintf(name, sizeof(name), "mask%02X", mask);
    Seed("YCompDecompressFuzz", name, WithCapacity(stream, text.size()));
  }
}

// Builds one archive in memory whose four files are stored in different ways: with the writer's
// defaults, compressed and encrypted, imploded and encrypted with DPK_FLAG_FIXKEY, and compressed
// by two methods in a row. A mutation of this single seed can therefore reach several read paths.
void ArchiveSeeds() {
  CDpkWriter writer;
  writer.Options().attributes = DPK_ATTR_CRC32 | DPK_ATTR_FILETIME;
  writer.Add("f", Sample(9000));
  writer.Add("g", Sample(5000), DPK_FLAG_EXISTS | DPK_FLAG_COMPRESS | DPK_FLAG_ENCRYPTED, YCOMP_ZLIB);
  writer.Add("a", Sample(3000), DPK_FLAG_EXISTS | DPK_FLAG_IMPLODE | DPK_FLAG_ENCRYPTED | DPK_FLAG_FIXKEY);
  writer.Add("Data\\f0", Sample(6000), DPK_FLAG_EXISTS | DPK_FLAG_COMPRESS, YCOMP_HUFFMAN | YCOMP_ZLIB);
  std::string error;
  Bytes       archive = writer.Build(&error);
  // Build reports failure by an empty result and puts the reason in the string. Returning here
  // keeps an empty file out of the corpus.
  if (archive.empty()) {
    fprintf(stderr, "fuzz-seeds: archive: %s\n", error.c_str());
    s_failed = 1;
    return;
  }
  Seed("DpkArchiveFuzz", "mixed.dpk", archive);
}

void ZipSeeds() {
  Seed("YZipFuzz", "two.zip",
       ToBytes(BuildZip({{"dir/Big.bin", MixedData(20000)}, {"small.txt", "hello", 0}})));
}

// A ".oq" file: the decoded size, the magic, 16 bytes the reader skips, then one zlib stream.
void OqSeeds() {
  std::string data   = MixedData(12000);
  // compressBound gives the worst-case packed size, which is what the buffer must offer. compress2
  // then overwrites bound with the size it really used, and the resize below cuts the buffer to
  // that; without the cut, zero bytes would trail the zlib stream.
  uLongf      bound  = compressBound(data.size());
  std::string packed(bound, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &bound, reinterpret_cast<const Bytef*>(data.data()),
            data.size(), 6);
  packed.resize(bound);
  std::string file;
  // The size written is the unpacked one, 12000, not the length of the packed data.
  ZipPut32(file, uint32_t(data.size()));
  file.append("OQ00", 4);
  // The count comes first in this form of append and the filler second. Swapped, the call would
  // still compile and add 90 bytes of value 16, moving the zlib stream away from where the reader
  // looks for it.
  file.append(16, '\x5A');
  Seed("YFile2OqFuzz", "big.oq", ToBytes(file + packed));
}

void MidiSeeds() {
  using namespace midi_test;
  Seed("OsMidiFuzz", "note.mid", OneNoteFile(60, 480, 0, 120));
  Seed("OsMidiFuzz", "tiny.dls", TinyDls(0, 400, 50, true, false, Articulation(0.01, 0.2, 0.5, 0.1)));
}

// Fills a hive in memory with a string, a multi-string, a number and a binary value spread over
// two nested keys, then writes its serialised image as the seed.
void SettingsSeeds() {
  const char*    client  = "Software\\Vexnet\\Qorvandel\\Client";
  const char*    video   = "Software\\Vexnet\\Qorvandel\\Client\\Video";
  // The sizes passed to SetValue come from sizeof, so the terminator is stored too: nine
  // characters give 10 bytes.
  const char     text[]  = "Realm One";
  const uint32_t number  = 1280;
  // Six bytes: "a" and "bc" each with their terminator, then one more zero that ends the list. The
  // last zero is the literal's own terminator, so the text shows one fewer than is stored.
  const char     multi[] = "a\0bc\0";
  const uint8_t  blob[]  = {1, 2, 3, 0, 255};
  CRegHive       hive;
  // A key reference lasts until the next key is created.
  hive.CreateKey(video);
  // Just the deeper path was created, so finding this one relies on CreateKey having made the keys
  // on the way. If it did not, the pointer is null, the two values are skipped and the check below
  // reports it.
  CRegKey* key = hive.FindKey(client);
  if (key) {
    hive.SetValue(*key, "realmName", YREG_TYPE_STRING, text, sizeof(text));
    hive.SetValue(*key, "multi", YREG_TYPE_MULTISTRING, multi, sizeof(multi));
  }
  // Looked up again by path instead of keeping what CreateKey gave. Both pointers are tested
  // together afterwards, so a hive with half its keys is not written.
  CRegKey* sub = hive.FindKey(video);
  if (!key || !sub) {
    fprintf(stderr, "fuzz-seeds: settings keys\n");
    s_failed = 1;
    return;
  }
  hive.SetValue(*sub, "width", YREG_TYPE_DWORD, &number, sizeof(number));
  hive.SetValue(*sub, "gamma", YREG_TYPE_BINARY, blob, sizeof(blob));
  Seed("YRegFuzz", "hive", hive.Serialize());
}

void MessageSeeds() {
  // The two leading bytes steer the reads; the 60 bytes after them are i * 37 cut to eight bits
  // (0, 37, 74, and 3 for i = 7). As 37 is odd, no value repeats within the 60.
  Bytes message = {0x35, 0x12};   // the read sequence
  for (int i = 0; i < 60; ++i)
    message.push_back(uint8_t(i * 37));
  // sizeof counts the written zero and the literal's own, so six bytes are appended and the
  // message ends in two zeros. The whole seed is 2 + 60 + 6 = 68 bytes.
  const char text[] = "name\0";
  message.insert(message.end(), text, text + sizeof(text));
  Seed("CDataStoreFuzz", "message", message);
  // Holds sequences of one, two, three and four bytes. A hex escape in a literal swallows every
  // hex digit that follows it, so text put directly after one must not begin with 0-9 or a-f, or
  // the literal has to be split there.
  Seed("Utf8Fuzz", "text", ToBytes("plain, caf\xC3\xA9, \xE2\x82\xAC, \xF0\x9F\x8E\xB2 and \xED\x9F\xBF"));
}

void ShaderTextSeeds() {
  // The first source uses ps.1.1 forms: a scaled multiply, a comment, an instruction paired by "+"
  // and a "1-" complement. The second uses ps_2_0 forms: declarations, a constant definition, a
  // saturating instruction and a negated component.
  Seed("D3dxAssembleFuzz", "ps11.psh", ToBytes("ps.1.1\ntex t0\nmul_x2 r0, t0, v0 ; modulate\n+mov r0.a, 1-t0.a\n"));
  Seed("D3dxAssembleFuzz", "ps20.psh",
       ToBytes("ps_2_0\ndcl t0.xy\ndcl_2d s0\ndef c0, 1.0, 0.5, 0, 1\ntexld r0, t0, s0\nmad_sat r1, r0, c0.x, -c0.y\n"
               "mov oC0, r1\n"));
}

// A shader file of `targets` blocks, each with one parameter in the searched list and some code.
Bytes ShaderFile(uint32_t magic, uint32_t targets, const char* param, uint32_t type) {
  // Builds one block and repeats it for all targets. A block is two words, one parameter record of
  // GX_PXS_PARAM_BYTES, the code length and the code.
  Bytes block;
  Put32(block, 0);
  Put32(block, 1);
  std::string name = param;
  // Pads a short name with zeros to the fixed field. A longer name would be cut to the field's
  // width and lose its terminator, so keep names shorter than GX_SHADER_NAME_CHARS.
  name.resize(GX_SHADER_NAME_CHARS, '\0');
  block.insert(block.end(), name.begin(), name.end());
  Put32(block, type);
  Put32(block, 2);
  // Fills the parameter record up to its fixed size. The name and the two words after it are
  // already written, hence the subtraction of the name's length and 8; the code length must start
  // exactly where the record ends.
  block.insert(block.end(), GX_PXS_PARAM_BYTES - GX_SHADER_NAME_CHARS - 8, 0);
  std::string code = "!!ARBfp1.0\nMOV result.color, fragment.color;\nEND\n";
  Put32(block, (uint32_t)code.size());
  block.insert(block.end(), code.begin(), code.end());
  Bytes out;
  Put32(out, magic);
  Put32(out, GX_PXS_VERSION);
  // The blocks start behind the two header words and a table of offset and size, eight bytes per
  // target. With two targets the first block would lie at 24 and the second at 24 plus the block
  // size. The table loop and the copy loop have to walk the targets in the same order.
  uint32_t offset = 8 + 8 * targets;
  for (uint32_t t = 0; t < targets; ++t) {
    Put32(out, offset + t * (uint32_t)block.size());
    Put32(out, (uint32_t)block.size());
  }
  for (uint32_t t = 0; t < targets; ++t)
    out.insert(out.end(), block.begin(), block.end());
  return out;
}

// The two kinds of file differ in magic, in the number of targets and in the type of their
// parameter, so the four arguments have to be changed together.
void ShaderFileSeeds() {
  Seed("GxPxsFuzz", "pixel.pxs", ShaderFile(GX_PXS_PIXEL_MAGIC, GX_PXS_PIXEL_TARGETS, "layerMask",
                                            CGxShaderParam::Type_Vector4));
  Seed("GxPxsFuzz", "vertex.pxs", ShaderFile(GX_PXS_VERTEX_MAGIC, GX_PXS_VERTEX_TARGETS, "worldViewProj",
                                             CGxShaderParam::Type_Matrix44));
}

// Script sources with what the 5.0 pre-pass rewrites: varargs, '%' and long strings and comments.
void ScriptSeeds() {
  Seed("LuaPrepassFuzz", "vararg.lua",
       ToBytes("function f(...)\n  local n = table.getn(arg)\n  return n, arg[1]\nend\n"
               "local s = [[long\nstring]] -- comment\n--[[ block\ncomment ]]\nx = math.mod(7, 3) .. s\n"));
  Seed("LuaPrepassFuzz", "frame.lua",
       ToBytes("function Frame_OnEvent(event)\n  if event == \"VARIABLES_LOADED\" then\n    this:Show();\n"
               "  elseif arg1 ~= nil and string.find(arg1, \"^%a+\") then\n    this.value = arg2 or 0;\n  end\nend\n"));
  // These are formats for the target to parse. ToBytes copies the percent signs untouched, so "%%"
  // arrives as two characters.
  Seed("LuaStrFormatFuzz", "conversions", ToBytes("%d %s %5.2f %q %%"));
  Seed("LuaStrFormatFuzz", "positional", ToBytes("%2$s then %1$d, %3$g and %4$q"));
  Seed("LuaStrFormatFuzz", "widths", ToBytes("[%-10s|%+08.3f|%x|%X|%o|%c|%e|%i|%u]"));
}

// The first two bytes are the default port, little-endian; the rest is the address text.
void AddressSeeds() {
  // The text goes in without its terminator, since its end is the end of the input. A default port
  // of 3724 (0x0E8C) becomes the bytes 8C 0E. The seeds cover addresses with and without a port of
  // their own, so the default is used in some and has a rival in others.
  auto address = [](const char* name, uint16_t port, const char* text) {
    Bytes b{(uint8_t)port, (uint8_t)(port >> 8)};
    b.insert(b.end(), text, text + strlen(text));
    Seed("OsNetAddressFuzz", name, b);
  };
  address("dotted", 3724, "127.0.0.1");
  address("port", 0, "10.1.2.3:8085");
  address("name", 6123, "localhost:9100");
  address("any", 80, "0.0.0.0");
}

// WAVE files: the first byte asks for mono (bit 0) and picks a seek.
void SoundSeeds() {
  namespace wav = WavFixture;
  auto wave = [](const char* name, uint8_t choice, const Bytes& file) {
    Bytes b{choice};
    b.insert(b.end(), file.begin(), file.end());
    Seed("WavDecodeFuzz", name, b);
  };
  // 0x40 and the 0x00 below have bit 0 clear, so these mono files are played as they are; 0x21 has
  // it set, so the two-channel file is asked for as mono.
  wave("ima.wav", 0x40, wav::ImaAdpcm(wav::Sine(1200, 440.0f, 22050), 22050));
  std::vector<int16_t> stereo = wav::Sine(600, 220.0f, 11025);
  stereo.insert(stereo.end(), stereo.begin(), stereo.end());
  wave("pcm-stereo.wav", 0x21, wav::Pcm16(stereo, 2, 11025));
  wave("pcm-mono.wav", 0x00, wav::Pcm16(wav::Constant(300, 1000), 1, 8000));
}

// Writes a stream as the target receives it: an opening block with two strings, then three packets
// holding names, values and a text. Their types run 2, 1, 3 while their sequence numbers run 0, 1,
// 2.
void PerfStreamSeeds() {
  // Keeps the low 16 bits, low byte first. A payload has to stay below 65536 - 28 bytes or the
  // size written in the packet header would wrap.
  auto put16 = [](Bytes& b, uint32_t v) { b.push_back((uint8_t)v); b.push_back((uint8_t)(v >> 8)); };
  // The header is 28 bytes: two fixed ones, a 16-bit total size, two 64-bit numbers and four
  // 16-bit fields. The total counts the header itself, while the last field counts the payload
  // alone, so an extra header field means changing the 28 as well.
  auto packet = [&](uint16_t type, const Bytes& payload, uint64_t sequence) {
    Bytes p = {0xAB, 0x01};
    put16(p, 28 + (uint32_t)payload.size());
    for (int i = 0; i < 8; ++i)
      p.push_back((uint8_t)(1000 * sequence >> (8 * i)));
    for (int i = 0; i < 8; ++i)
      p.push_back((uint8_t)(sequence >> (8 * i)));
    put16(p, 1);
    put16(p, 0);
    put16(p, type);
    put16(p, (uint32_t)payload.size());
    p.insert(p.end(), payload.begin(), payload.end());
    return p;
  };
  Bytes stream = {0x8E, 0xAB, 0x00};
  // The two fives are "user" and "host" with their terminators, the same five bytes the loop below
  // copies from each. A name of another length needs both places changed.
  put16(stream, 4 + 5 + 5);
  for (const char* name : {"user", "host"})
    stream.insert(stream.end(), name, name + 5);
  Bytes names;
  for (int i = 0; i < 20; ++i) {
    std::string name = "Category " + std::to_string(i);
    names.insert(names.end(), name.begin(), name.end());
    names.push_back(0);
  }
  // Eighty bytes are four for each of the twenty names above; change the two counts together. The
  // byte at index 3 is the one that is not zero.
  Bytes values(80, 0);
  values[3] = 0x3F;
  // The zero is added to the string by hand, because building a string from a literal drops the
  // literal's terminator.
  Bytes text = ToBytes(std::string("a text") + '\0');
  for (const Bytes& p : {packet(2, names, 0), packet(1, values, 1), packet(3, text, 2)})
    stream.insert(stream.end(), p.begin(), p.end());
  Seed("PerfStreamFuzz", "stream", stream);
}

// A table file behind the byte that picks its record type; the rows text of a table too.
void TableSeeds() {
  // Generated tables by file name, the same names with folder that ClientDBGetTableInfo reports.
  // The loop below looks them up by that name, and a table the set lacks comes back as empty
  // bytes.
  std::map<std::string, Bytes> set;
  std::string                  error;
  if (!DbcSampleSet(&set, &error)) {
    fprintf(stderr, "fuzz-seeds: tables: %s\n", error.c_str());
    s_failed = 1;
    return;
  }
  for (uint32_t i = 0; i < CLIENTDB_NUM_TABLES; ++i) {
    const DBRECORDINFO* info = ClientDBGetTableInfo(i);
    std::string         name = info->fileName;
    // Strips the folder: in "DBFilesClient\Map.dbc" the backslash is at 13 and the base starts at
    // 14. A name without a backslash is kept whole, since npos + 1 wraps to 0. The pointer looks
    // into the string above, which must not change while it is in use.
    const char*         base = name.c_str() + name.find('\\') + 1;
    DbcWriter           writer(*DbcFindLayout(base));
    // A table without rows takes 21 bytes, like the header and string block ShellSeeds writes by
    // hand: five words and one zero byte. Only a larger file counts as a sample with rows.
    bool                sample = set[name].size() > 21;
    // Tables without sample rows are skipped unless the list names them; those get three made-up
    // rows. The test is a plain substring search, so a file name that is part of a listed one
    // passes as well.
    if (!sample && !strstr("Map.dbc Spell.dbc SpellVisual.dbc CharBaseInfo.dbc CharStartOutfit.dbc", base))
      continue;
    Bytes file = set[name];
    if (!sample) {
      for (int r = 0; r < 3; ++r) {
        DbcRow& row = writer.AddRow();
        // Column 0 gets 0, 7 and 14 as distinct keys, and the other integers get their column less
        // 3, so column 1 holds -2 and negative values occur. Every third string is empty. Float
        // columns are not set here.
        for (uint32_t c = 0; c < writer.Layout().columns; ++c) {
          char kind = writer.Layout().columnKinds[c];
          if (kind == DBCK_STRING)
            row.String(c, c % 3 ? "text" + std::to_string(c) : "");
          else if (kind == DBCK_BYTE)
            row.Byte(c, uint8_t(r + c));
          else if (kind != DBCK_FLOAT)
            row.Int(c, c == 0 ? r * 7 : (int)c - 3);
        }
      }
      file = writer.Build();
    }
    // The table's index is the target's selector, stored in one byte, so it can name tables 0 to
    // 255.
    Bytes seed{uint8_t(i)};
    seed.insert(seed.end(), file.begin(), file.end());
    Seed("DbcFuzz", base, seed);
  }
  // The iterator and the end it is compared with come from two calls, so DbcSampleRows has to
  // return a reference to one lasting map. With a copy per call the comparison would mean nothing
  // and the rows would be gone before they are used.
  auto rows = DbcSampleRows().find("ItemSubClass");
  if (rows != DbcSampleRows().end()) {
    uint32_t index = 0;
    // Finds the index of the table the rows text belongs to. The null returned past the last table
    // ends the search when no name matches, and it is tested first because strcmp could not take
    // it.
    while (ClientDBGetTableInfo(index) && strcmp(ClientDBGetTableInfo(index)->fileName, "DBFilesClient\\ItemSubClass.dbc"))
      ++index;
    Bytes seed{uint8_t(index)};
    seed.insert(seed.end(), rows->second.begin(), rows->second.end());
    Seed("DbcFuzz", "ItemSubClass.txt", seed);
  }
}

// Model files: every generated model in both forms, and a binary file with a section no reader
// knows.
void ModelSeeds() {
  // Runs before the first model is built or written.
  MDLFileInitialize();
  for (const char* const* names = MDLGenModelNames(); *names; ++names) {
    const char* name = *names;
    MDLDATA     model;
    MDLGenBuild(name, &model);
    CStatus        status;
    CMDLBuffer     binary;
    CMDLTextBuffer text;
    // A model that cannot be written ends the whole function, so the hand-built seeds further down
    // are skipped too; the flag makes the run fail.
    if (!MDLFileWriteBinaryTo(&model, binary, &status) || !MDLFileWriteTextTo(&model, text, &status)) {
      fprintf(stderr, "fuzz-seeds: model %s\n", name);
      s_failed = 1;
      return;
    }
    Seed("MDLBinaryFuzz", (std::string(name) + ".mdx").c_str(), Bytes(binary.Data(), binary.Data() + binary.WritePos()));
    // The image without its magic, as the runtime searches it.
    Seed("MDLFindSectionFuzz", (std::string(name) + ".mdx").c_str(),
         Bytes(binary.Data() + 4, binary.Data() + binary.WritePos()));
    Seed("MDLTextFuzz", (std::string(name) + ".mdl").c_str(), Bytes(text.Data(), text.Data() + text.Size()));
    Seed("ModelImageFuzz", (std::string(name) + ".img").c_str(),
         Bytes(binary.Data() + 4, binary.Data() + binary.WritePos()));
    Seed("ModelCollisionFuzz", (std::string(name) + ".img").c_str(),
         Bytes(binary.Data() + 4, binary.Data() + binary.WritePos()));
    // A form byte (bit 0 text, bit 1 the cube for a refused file), then the whole file.
    for (uint8_t form : {0, 2}) {
      // Form 0 and form 2 carry the same binary file and differ in whether a refused file is
      // replaced by the cube. The text form follows separately with the byte 1. The file keeps its
      // magic here, unlike the image seeds, because this target loads it as a file.
      Bytes file{form};
      file.insert(file.end(), binary.Data(), binary.Data() + binary.WritePos());
      Seed("ModelCreateFuzz", (std::string(name) + "-" + std::to_string(form) + ".mdx").c_str(), file);
    }
    Bytes textFile{1};
    textFile.insert(textFile.end(), text.Data(), text.Data() + text.Size());
    Seed("ModelCreateFuzz", (std::string(name) + ".mdl").c_str(), textFile);
    Seed("DetailDoodadFuzz", (std::string(name) + ".img").c_str(),
         Bytes(binary.Data() + 4, binary.Data() + binary.WritePos()));
    // The animation reads the image after the magic, behind a byte of creation flags.
    for (uint8_t flags : {0, 0x7}) {
      Bytes anim{flags};
      anim.insert(anim.end(), binary.Data() + 4, binary.Data() + binary.WritePos());
      Seed("AnimImageFuzz", (std::string(name) + "-" + std::to_string(flags) + ".anim").c_str(), anim);
    }
  }
  const float lo[3] = {-1, -1, -1}, hi[3] = {1, 1, 1};
  MDLBytes    other;
  other.Magic().Section("VERS", MDLBytes().U32(800)).Section("MODL", MDLBytes::Model("m", "", 2, lo, hi, 1, 3));
  other.Section("BONE", MDLBytes().U32(1).Raw(MDLBytes::Node("b", 0, -1, 0x80)).U32(0).U32(0));
  Seed("MDLBinaryFuzz", "sections.mdx", other.Vector());
  // A light and a camera, then the same with the camera's byte count past the section.
  MDLBytes light;
  // The leading 144 is the light's size in bytes and counts itself. The eleven values after the
  // node take 44, which leaves 96 for the node; adding a value means raising the number.
  light.U32(144).Raw(MDLBytes::Node("l", 0, -1, 0x100)).U32(0).F32(1).F32(2).F32(1).F32(0.5f).F32(0).F32(1);
  light.F32(0).F32(0).F32(0).F32(1);
  MDLBytes scene;
  scene.Section("VERS", MDLBytes().U32(800)).Section("LITE", MDLBytes().U32(1).Raw(light));
  MDLBytes camera;
  // The 120 counts itself: 4 bytes, the 80-byte name field and nine floats of 4.
  camera.U32(120).Text("c", 80).F32(1).F32(2).F32(3).F32(0.8f).F32(1000).F32(8).F32(0).F32(0).F32(0);
  // The camera is added to a copy, because the bare scene is needed again for the overrun seed
  // below.
  Seed("ModelImageFuzz", "scene.img", MDLBytes(scene).Section("CAMS", MDLBytes().U32(1).Raw(camera)).Vector());
  // One triangle's collision mesh, then the same with an index past its vertices.
  for (uint16_t last : {2, 3}) {
    // Three vertices, one triangle and one normal. The triangle's indices are 0, 1 and the loop's
    // value: 2 is the last vertex, 3 is one past it. The indices are 16 bits wide, which is why
    // the value is a uint16_t and is copied as two raw bytes.
    MDLBytes clid;
    clid.Tag("VRTX").U32(3).F32(0).F32(0).F32(0).F32(1).F32(0).F32(0).F32(0).F32(1).F32(0);
    clid.Tag("TRI ").U32(3).Raw("\0\0\1\0", 4).Raw(&last, 2).Tag("NRMS").U32(1).F32(0).F32(0).F32(1);
    Seed("ModelCollisionFuzz", last == 2 ? "clid.img" : "clid-index.img",
         MDLBytes().Section("VERS", MDLBytes().U32(1300)).Section("CLID", clid).Vector());
  }
  // The camera is as long as the good one, 4 + 116 = 120 bytes, and the section's length is right;
  // only the camera's own count claims 4000.
  Seed("ModelImageFuzz", "overrun.img",
       MDLBytes(scene).Section("CAMS", MDLBytes().U32(1).U32(4000).Zeros(116)).Vector());
  // The cube whose first index names a vertex it does not have, and whose group byte names a
  // group it does not have: the geometry checks refuse both.
  {
    MDLDATA cube;
    MDLGenBuild("cube", &cube);
    cube.geosets[0].primitives.vertices[0] = 24;
    cube.geosets[0].vertexGroups[1]        = 7;
    CStatus    status;
    CMDLBuffer binary;
    if (MDLFileWriteBinaryTo(&cube, binary, &status)) {
      Seed("ModelImageFuzz", "badcube.img", Bytes(binary.Data() + 4, binary.Data() + binary.WritePos()));
      // Form 2 asks for the cube in place of a refused file, so this seed goes through the refusal
      // and on into the replacement.
      Bytes file{2};
      file.insert(file.end(), binary.Data(), binary.Data() + binary.WritePos());
      Seed("ModelCreateFuzz", "badcube.mdx", file);
    }
  }
  Seed("MDLTextFuzz", "items.mdl",
       ToBytes("Version { FormatVersion 800, }\nModel \"m\" { NumBones 2, GroundTrack { Yaw, Pitch },\n"
               "  BlendTime 150, AlwaysAnimate, }\n/* */ Sequences 1 { Anim \"s\" { } }\n"
               "Geoset { Vertices 2 { { 0, 0, 0 }, { 1, 1, 1 }, } static Alpha 0.5,\n"
               "  Groups { Group { VertexCount 1, Matrices { 0 }, } Group { VertexCount 1, Matrices { 0 }, } }\n"
               "  Faces 1 2 { Lines { { 0, 1 }, } } }\n"
               "Bone \"b\" { GeosetId Multiple, Position { 1, 2, 3 }, }\n"
               "Materials { Material { Layer { TextureID 3, static Alpha 0.5, } } }\n"));
}

void TextureSeeds() {
  using namespace tex_test;
  Seed("TgaFuzz", "truecolor32", Tga(TgaTrueColor(4, 3, 32, [](uint32_t i) { return 0x80102030u + i; })));
  TgaLayout rle;
  // Type 10 is run-length coded true colour. The packets must add up to 4 * 2 = 8 pixels: a run of
  // five, which crosses the end of the first row, and three literal pixels. At 24 bits a pixel is
  // three bytes, so the run carries 3 bytes and the literals 9.
  rle.imageType = 10, rle.width = 4, rle.height = 2, rle.pixelDepth = 24, rle.descriptor = 0x20;
  RlePacket(rle.data, true, 5, {1, 2, 3});
  RlePacket(rle.data, false, 3, {4, 5, 6, 7, 8, 9, 10, 11, 12});
  Seed("TgaFuzz", "rle24", Tga(rle));
  TgaLayout mapped;
  mapped.imageType = 9, mapped.width = 2, mapped.height = 2, mapped.pixelDepth = 8, mapped.descriptor = 0;
  // The map's first entry has index 1 and there are two entries, so 1 and 2 are the valid pixel
  // values, and the packet below uses just these. Two entries of 24 bits are the six bytes of
  // colorMap.
  mapped.colorMapType = 1, mapped.mapFirst = 1, mapped.mapLength = 2, mapped.mapBits = 24;
  mapped.colorMap = {1, 2, 3, 4, 5, 6};
  RlePacket(mapped.data, false, 4, {1, 2, 2, 1});
  Seed("TgaFuzz", "mapped", Tga(mapped));

  // The three coordinates go into separate bytes of the pixel, so no two pixels of the image are
  // equal.
  Seed("PxpFuzz", "argb8888", Pxp(PxpArgb8888(8, 4, true, [](uint32_t l, uint32_t x, uint32_t y) {
         return 0xFF000000u | l << 16 | y << 8 | x;
       })));
  // The first end colour is numerically larger than the second, which selects DXT1's mode of four
  // opaque colours. A byte of 0xE4 holds the two-bit indices 0, 1, 2, 3, so each row of the block
  // uses all four.
  Seed("PxpFuzz", "dxt1", Pxp(PxpDxt1(8, 8, true, 1, Dxt1Block(0xF800, 0x001F, 0xE4E4E4E4))));
  Seed("PxpFuzz", "palette4", Pxp(PxpPalette(8, 8, true, 4, [](uint32_t, uint32_t i) { return uint8_t(i); },
                                             [](uint32_t, uint32_t i) { return uint8_t(i); })));

  // The texture manager's loaders: byte 0 even for a .pxp file, odd for a .tga file.
  auto loader = [](const char* name, uint8_t which, const Bytes& file) {
    Bytes b{which};
    b.insert(b.end(), file.begin(), file.end());
    Seed("TextureFileFuzz", name, b);
  };
  loader("argb8888.pxp", 0, Pxp(PxpArgb8888(16, 8, true, [](uint32_t l, uint32_t x, uint32_t y) {
           return 0x80000000u | l << 16 | y << 8 | x;
         })));
  loader("dxt1.pxp", 0, Pxp(PxpDxt1(8, 8, true, 1, Dxt1Block(0xF800, 0x001F, 0xE4E4E4E4))));
  loader("palette.pxp", 0, Pxp(PxpPalette(8, 8, true, 8, [](uint32_t, uint32_t i) { return uint8_t(i); },
                                          [](uint32_t, uint32_t i) { return uint8_t(i * 3); })));
  loader("truecolor.tga", 1, Tga(TgaTrueColor(8, 8, 32, [](uint32_t i) { return 0x80102030u + i; })));
  loader("rle.tga", 1, Tga(rle));
}

// A stream of frames as the game server sends them: the first byte picks the write size.
// Cache files and answers of the query caches, from the test peer's writers.
void DBCacheSeeds() {
  auto withFirst = [](uint8_t first, const Bytes& rest) {
    Bytes out{first};
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
  };
  testpeer::CreatureRecord wolf;
  wolf.names   = {"Wolf", "", "Wolves", ""};
  wolf.subName = "Pack";
  testpeer::ItemRecord axe;
  axe.names       = {"Axe", "", "", ""};
  axe.description = "Sharp";
  for (uint32_t i = 0; i < 104; ++i)
    axe.slots[i] = i;
  testpeer::QuestRecord quest;
  quest.head[0] = 9;
  quest.title   = "Rats";
  // Six choices of which the first and third are filled and the others have item 0, so the reader
  // meets a gap between filled entries.
  quest.choices = {{{5, 1}, {0, 1}, {6, 2}, {0, 1}, {0, 1}, {0, 1}}};
  Seed("DBCacheFileFuzz", "creatures.qdb",
       withFirst(0, testpeer::QdbFile("QMOB", 3368, 32, 1, {{1, testpeer::CreatureBytes(wolf)},
                                                            {2, testpeer::CreatureBytes(wolf)}})));
  Seed("DBCacheFileFuzz", "items.qdb", withFirst(2, testpeer::QdbFile("QIDB", 3368, 416, 5, {{7, testpeer::ItemBytes(axe)}})));
  Seed("DBCacheFileFuzz", "quests.qdb", withFirst(4, testpeer::QdbFile("QQST", 3368, 2752, 3, {{9, testpeer::QuestBytes(quest)}})));
  // The GUID needs more than 32 bits, and it is given twice, as the entry's key and inside the
  // name record; keep the two equal.
  Seed("DBCacheFileFuzz", "names.qdb",
       withFirst(6, testpeer::QdbFile("QNAM", 3368, 72, 4, {{0x100000005ull, testpeer::NameBytes(0x100000005ull, "Ann", 1, 0, 0, 0)}},
                                      true)));
  // The answer ids in the target's order: 97, 95, 88, 89, 377, 81, 85, 93, 91, 83, 440.
  testpeer::PetitionRecord petition;
  petition.id    = 3;
  petition.title = "Charter";
  petition.texts = {"a", "b"};
  // The first byte is a position in the list of ids above, not an id: 0 stands for 97, 5 for 81
  // and 10 for 440.
  Seed("DBCacheAnswersFuzz", "creature", withFirst(0, testpeer::Found(1, testpeer::CreatureBytes(wolf))));
  // One answer with two parts, an item that was found and an item that was not.
  Seed("DBCacheAnswersFuzz", "items", withFirst(3, testpeer::Counted({testpeer::Found(1, testpeer::ItemBytes(axe)),
                                                                      testpeer::NotFound(2)})));
  Seed("DBCacheAnswersFuzz", "name", withFirst(5, testpeer::NameAnswer(2, "Ann")));
  Seed("DBCacheAnswersFuzz", "guild", withFirst(6, testpeer::GuildBytes(3, "Knights", {1, 2, 3, 4, 5})));
  Seed("DBCacheAnswersFuzz", "quest", withFirst(7, testpeer::QuestBytes(quest)));
  Seed("DBCacheAnswersFuzz", "petition", withFirst(10, testpeer::PetitionBytes(petition)));
}

void NetSeeds() {
  auto frame = [](Bytes& out, uint32_t id, uint32_t body) {
    uint8_t  head[3];
    // The size in the header counts the four id bytes as well as the body, so a frame without a
    // body still has size 4. The writer returns how many of the three bytes it used, and just
    // those are sent.
    uint32_t n = QorFrameWriteHeader(head, body + 4);
    out.insert(out.end(), head, head + n);
    for (int i = 0; i < 4; ++i)
      out.push_back(uint8_t(id >> (8 * i)));
    for (uint32_t i = 0; i < body; ++i)
      out.push_back(uint8_t(i * 3));
  };
  Bytes small{7};
  frame(small, 462, 4);
  frame(small, 59, 40);
  frame(small, 300, 0);
  Seed("NetFramesFuzz", "small", small);
  Bytes large{63};
  // With the id the size is 0x8004, which no longer fits in 15 bits, while the small frames stay
  // far below that.
  frame(large, 169, 0x8000);
  Seed("NetFramesFuzz", "large", large);
  Seed("NetFramesFuzz", "short", Bytes{1, 0x00, 0x00, 0x00, 0x03, 1, 2, 3, 0xFF, 0xFF});
  // The login messages: id index, state, body.
  testpeer::Character hero;
  hero.guid = 0x42;
  hero.name = "Hero";
  Bytes chars = testpeer::CharEnumBody({hero, hero});
  // The index and the state go in front of the finished body, the order the target reads them in.
  chars.insert(chars.begin(), {2, 1});
  Seed("NetMessagesFuzz", "charenum", chars);
  Seed("NetMessagesFuzz", "queue", Bytes{1, 0, 27, 9, 0, 0, 0});
  Seed("NetMessagesFuzz", "challenge", Bytes{0, 0, 1, 2, 3, 4});
  Seed("NetMessagesFuzz", "logout", Bytes{7, 0x18, 1});
  // Friend messages: the id's index (99, 101, 495, 103, 104, 107), the cache's mode, the body.
  auto friendSeed = [](const char* name, uint8_t index, uint8_t mode, const Bytes& body) {
    Bytes seed{index, mode};
    seed.insert(seed.end(), body.begin(), body.end());
    Seed("FriendListFuzz", name, seed);
  };
  testpeer::Player amy;
  amy.guid = 2;
  amy.name = "Amy";
  amy.guild = "Knights";
  friendSeed("who", 0, 0, testpeer::WhoBody({amy, amy}, 7));
  friendSeed("whois", 1, 0, Bytes{'a', 0});
  friendSeed("rwhois", 2, 0, testpeer::RWhoIsBody(1, {{"acct", 1, {"One", "Two"}}}));
  // The same friend twice, so the list is fed a duplicate GUID.
  friendSeed("friends", 3, 3, testpeer::FriendListBody({amy, amy}));
  friendSeed("status", 4, 1, testpeer::FriendStatusBody(testpeer::FRIEND_ADDED_ONLINE, amy));
  friendSeed("ignores", 5, 2, testpeer::IgnoreListBody({2, 9, 3}));
  // Chat messages: the id's index (150, 248), the cache's mode, the body.
  auto chatSeed = [](const char* name, uint8_t index, uint8_t mode, const Bytes& body) {
    Bytes seed{index, mode};
    seed.insert(seed.end(), body.begin(), body.end());
    Seed("ChatMessagesFuzz", name, seed);
  };
  namespace ui = testpeer::ui;
  chatSeed("say", 0, 0, ui::ChatLine(ui::CHAT_SAY, 7, 2, "lol", 1));
  chatSeed("waiting", 0, 3, ui::ChatLine(ui::CHAT_YELL, 7, 3, "Hello $N$B$Ga:b;"));
  chatSeed("held", 0, 4, ui::ChatLine(ui::CHAT_CHANNEL, 1, 4, "chan", 0, "General"));
  chatSeed("monster", 0, 2, ui::MonsterChatLine(ui::CHAT_MONSTER_SAY, 0, "Hogger", 9, "$N, you!"));
  chatSeed("emote", 1, 1, ui::TextEmote(5, 1, "Amy"));
  // Trade, zone-map and NPC messages: the handler's index (275, 276, 11, 375), the body.
  auto gameSeed = [](const char* name, uint8_t index, const Bytes& body) {
    Bytes seed{index};
    seed.insert(seed.end(), body.begin(), body.end());
    Seed("GameMessagesFuzz", name, seed);
  };
  gameSeed("status12", 0, testpeer::ObjUpdateBuilder::TradeStatus(12, 0, 1, 1, 2));
  gameSeed("offer", 1, testpeer::ObjUpdateBuilder::TradeStatusExtended(1, 2, 3, 1, 4, {{0, 1, 2, 3, 4, 5}}));
  gameSeed("zones", 2, testpeer::ObjUpdateBuilder::ZoneIdMap({{1, 32768}, {2, 32768}}));
  gameSeed("npc", 3, testpeer::ObjUpdateBuilder::CurrentNpc(7));
  Bytes realms = testpeer::RealmList({{"Friends and Family", "127.0.0.1:9090", 0}, {"Other", "10.0.0.2", 7}});
  // Puts the target's selector in front of the list. The second realm seed below changes this byte
  // to 1 and leaves the list as it is.
  realms.insert(realms.begin(), 0);
  Seed("NetRedirectFuzz", "answer", ToBytes("127.0.0.1:9091"));
  Seed("NetRedirectFuzz", "name", ToBytes("realm.example:3724"));
  Seed("RealmListFuzz", "two", realms);
  realms[0] = 1;
  Seed("RealmListFuzz", "connect", realms);
}

// Response files: options, quoted values, a positional argument and a nested file.
void CommandLineSeeds() {
  Seed("YCmdResponseFuzz", "options", ToBytes("-fast -count 12 -offset -3\n-name \"two words\" first second\n+extra\n"));
  Seed("YCmdResponseFuzz", "nested", ToBytes("-count 1 @r.rsp"));
}

void ShellSeeds() {
  Bytes table;
  // The five header words: magic, 2 rows, 19 columns, 76 bytes per row (19 * 4) and a string block
  // of 1 byte. The loops and the zero byte after them must keep to these counts; the file comes to
  // 20 + 152 + 1 = 173 bytes. The last two columns hold 0xFFFFFFFE, the others small numbers.
  for (uint32_t v : {0x43424451u, 2u, 19u, 76u, 1u})
    Put32(table, v);
  for (uint32_t row = 0; row < 2; ++row)
    for (uint32_t f = 0; f < 19; ++f)
      Put32(table, f >= 17 ? 0xFFFFFFFEu : row * 3 + f);
  table.push_back(0);
  Seed("VideoHardwareFuzz", "two-rows.dbc", table);
  // The four leading bytes are two ids, low byte first: 0x10DE and 0x0110, both of which the list
  // text contains, so the search succeeds.
  Seed("PciIdsFuzz", "list", ToBytes(std::string("\xDE\x10\x10\x01") +
                                     "# list\n10de  NVIDIA Corporation\n\t0110  GeForce2 MX\n\t\t1043 4015  Sub\n"
                                     "1002  ATI\nC 03  Display controller\n"));
  Seed("ConsoleScriptFuzz", "config", ToBytes("SET gxApi \"opengl\"\r\nset name\nname value\ncvar_reset name\n"
                                              "cvar_default\ncvarlist\nhelp graphics\nver\n"));
}

void WorldShellSeeds() {
  // Nine bytes stand in front of each message body for this target: the id index and eight more,
  // zero here. 90061 seconds is one day, one hour, one minute and one second, so no unit of the
  // formatted time is zero.
  Bytes played = {8, 0, 0, 0, 0, 0, 0, 0, 0};   // the played-time message (id index 8)
  for (uint32_t v : {90061u, 59u})
    Put32(played, v);
  Seed("ClientWorldFuzz", "played", played);
  Bytes results = {3, 0, 0, 0, 0, 0, 0, 0, 0};
  Put32(results, 1);
  Put32(results, 7);
  // The body is the two words and then 192 letters, 200 bytes in all behind the nine of the
  // prefix.
  results.resize(results.size() + 192, 'a');
  Seed("ClientWorldFuzz", "db-results", results);
  Seed("ClientWorldFuzz", "transfer-pending", Bytes{13, 0, 0, 0, 0, 0, 0, 0, 0});
  Seed("ClientWorldFuzz", "transfer-aborted", Bytes{14, 0, 0, 0, 0, 0, 0, 0, 0});
  // The selector is a string of its own because a digit directly after "\x12" would be read as
  // part of the escape. The same holds for the next seed.
  Seed("ClientDebugCommandsFuzz", "port", ToBytes(std::string("\x12") + "1,2,3,90"));
  Seed("ClientDebugCommandsFuzz", "buyiteminslot", ToBytes(std::string("\x32") + "10 2 20 5"));
  Seed("ClientDebugCommandsFuzz", "mem-line", ToBytes(std::string("\xFF") + "heap 1/2/3"));
}

void FontSeeds() {
  // The text target: flags (two bytes), height and width, then the text.
  Seed("GxuFontTextFuzz", "codes", ToBytes(std::string("\x00\x00\x03\x0F") +
                                           "Hello |cff00ff00green|r and |Hitem:1|h[link text]|h||\nline|n"
                                           "\xE4\xB8\xAD\xE6\x96\x87\xE3\x80\x82 well-known words"));
  Seed("GxuFontTextFuzz", "narrow", ToBytes(std::string("\x40\x00\x00\x00") + "Unbreakable\n\nx-y"));
  // The face target: a real face to mutate.
  FILE* face = fopen("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", "rb");
  // The face comes from the system's installed fonts. Without it the run fails, but the text seeds
  // above are already written.
  if (!face) {
    fprintf(stderr, "fuzz-seeds: no DejaVu face (fonts-dejavu-core)\n");
    s_failed = 1;
    return;
  }
  Bytes bytes;
  // The character is kept in an int, so that the byte 0xFF is told apart from EOF.
  for (int c; (c = fgetc(face)) != EOF;)
    bytes.push_back(uint8_t(c));
  fclose(face);
  Seed("GxuFontFaceFuzz", "DejaVuSansMono.ttf", bytes);
}

void MapDisplaySeeds() {
  // Mixes both line endings, both cases of the folder keyword, a line without a tab and a last
  // line without an end.
  Seed("MinimapIndexFuzz", "md5translate.txt",
       ToBytes("dir: World\\Maps\\Azeroth\r\nAzeroth\\map31_42.pxp\t5f2b8e9a0c1d4e7f8a9b0c1d2e3f4a5b.blp\r\n"
               "DIR: x\tX.blp\nno tab\nwmo\\N_003_01_02.pxp\tn.blp"));
  Seed("ValidateNameFuzz", "latin", ToBytes("Bo`b"));
  Seed("ValidateNameFuzz", "hangul", ToBytes("\xEA\xB0\x80\xEA\xB0\x81\xEA\xB0\x84"));
  Seed("ValidateNameFuzz", "guild", ToBytes("The Guild of Many Names"));
}

void SceneSeeds() {
  // Two sections whose names differ in case hold the same key, and one value has a quoted comma
  // and empty items.
  Seed("ProfileFuzz", "qor.ini", ToBytes("[Qor Config]\r\nRegion=3\r\nLanguage=enUS\r\nCountry='US'\r\n\r\n"
                                        "[list]\r\nk=\"a,b\",c,,\"\"\r\n// note\r\n;semi=1\r\n[LIST]\r\nk=x\r\n"));
}

}  // namespace

// Adapter ids: a PCI hardware id and sysfs attributes.
void AdapterIdSeeds() {
  Seed("GxAdapterIdFuzz", "pci", ToBytes("PCI\\VEN_10DE&DEV_0152&SUBSYS_83831043&REV_A1"));
  // The device id stops after two of its four digits.
  Seed("GxAdapterIdFuzz", "short", ToBytes("PCI\\VEN_10DE&DEV_01"));
  Seed("GxAdapterIdFuzz", "attribute", ToBytes("0x10de\n"));
}

// Emitter values: a ribbon record and frames of tracks in the layout EmitterRecordFuzz reads.
static void PutWord(Bytes& b, uint32_t w) {
  for (int i = 0; i < 4; ++i)
    b.push_back(uint8_t(w >> (8 * i)));
}

static void PutFloat(Bytes& b, float f) {
  // The float's bits are copied, since reading it through an integer pointer would break the
  // aliasing rules. 1.0f is 0x3F800000 and is written as 00 00 80 3F.
  uint32_t w;
  memcpy(&w, &f, 4);
  PutWord(b, w);
}

// The seed has no field names or lengths, so the writes must follow the order in which the target
// reads. The record is 1 + 36 bytes and each of the three frames 85, which makes 292.
void EmitterSeeds() {
  for (uint8_t kind : {0, 1, 2, 0x10}) {
    Bytes b{kind};
    for (float f : {10.0f, 1.0f})   // edges per second, life span
      PutFloat(b, f);
    PutWord(b, 0xFF8040C0);
    for (float f : {0.5f, 0.25f})   // heights above and below
      PutFloat(b, f);
    for (uint32_t w : {1u, 2u, 2u})   // slot, rows, columns
      PutWord(b, w);
    PutFloat(b, 0.5f);
    for (int frame = 0; frame < 3; ++frame) {
      b.push_back(8);   // dt of about 1/60 s
      PutWord(b, 0x7FF);   // every particle track
      // Eleven values, one for each bit of the mask 0x7FF; a cleared bit would need its value
      // removed. The fourth is 0 in the first frame and 20 afterwards, so the emitter starts idle
      // and its rate then changes.
      for (float f : {1.0f, 0.1f, 2.0f, frame ? 20.0f : 0.0f, 1.0f, 0.5f, 3.0f, 2.0f, 1.0f, 0.0f, 1.5f})
        PutFloat(b, f);
      PutWord(b, 0x3F);   // every ribbon track
      for (float f : {1.0f, 0.5f, 0.5f})
        PutFloat(b, f);
      PutWord(b, 3);
      for (float f : {1.0f, 0.5f, 0.25f, 0.75f})
        PutFloat(b, f);
    }
    char name[16];
    snprintf(name, sizeof name, "kind%u", kind);
    Seed("EmitterRecordFuzz", name, b);
  }
}

// Layouts: an XML document, a table of contents, a layout file with frames (first byte: the reader).
void LayoutSeeds() {
  const std::string frames =
      "<Ui><Frame name=\"A\" virtual=\"true\"><Size><AbsDimension x=\"10\" y=\"20\"/></Size></Frame>"
      "<Frame name=\"B\" inherits=\"A\" toplevel=\"true\" alpha=\"0.5\"><Anchors><Anchor point=\"CENTER\"/>"
      "</Anchors><Frames><Frame name=\"$parentC\" setAllPoints=\"true\"/></Frames></Frame></Ui>";
  // The reader byte 0 is made with the count form of the constructor; a string built from the
  // literal "\0" would be empty and the byte would be lost. The toc seeds use 1 and the layouts 2.
  Seed("FrameXMLFuzz", "tree", ToBytes(std::string(1, '\0') + "<P>Hello<A x=\"1\">link</A>world</P>"));
  Seed("FrameXMLFuzz", "toc", ToBytes(std::string(1, '\1') + "## comment\r\n\"My File.xml\"\nSub.toc\nFuzz.toc"));
  Seed("FrameXMLFuzz", "layout", ToBytes(std::string(1, '\2') + frames));
  const std::string widgets =
      "<Ui><Button name=\"W\"><Size><AbsDimension x=\"40\" y=\"20\"/></Size><Backdrop bgFile=\"b\" "
      "edgeFile=\"e\" tile=\"true\"><EdgeSize><AbsValue val=\"8\"/></EdgeSize><BackgroundInsets><AbsInset "
      "left=\"1\"/></BackgroundInsets></Backdrop><Layers><Layer level=\"OVERLAY\"><Texture name=\"$parentT\" "
      "file=\"t\"><TexCoords left=\"0\" right=\"2\"/><Color r=\"1\"/></Texture><FontString font=\"f.ttf\" "
      "text=\"x|1a;b;\" bytes=\"4\" justifyH=\"LEFT\"><FontHeight><AbsValue val=\"12\"/></FontHeight><Shadow/>"
      "</FontString></Layer></Layers><NormalTexture file=\"n\"/><PushedTextOffset><AbsDimension x=\"1\" "
      "y=\"-1\"/></PushedTextOffset></Button><CheckButton><CheckedTexture file=\"c\"/></CheckButton></Ui>";
  Seed("FrameXMLFuzz", "widgets", ToBytes(std::string(1, '\2') + widgets));
  const std::string textWidgets =
      "<Ui><EditBox name=\"E\" letters=\"8\" historyLines=\"3\" multiLine=\"true\"><FontString font=\"f.ttf\" "
      "bytes=\"16\"><FontHeight><AbsValue val=\"12\"/></FontHeight></FontString><TextInsets><AbsInset left=\"2\"/>"
      "</TextInsets></EditBox><MessageFrame insertMode=\"TOP\" fadeDuration=\"2\"/><ScrollingMessageFrame "
      "maxLines=\"4\"/><SimpleHTML><FontStringHeader1 font=\"f.ttf\"/></SimpleHTML><Model file=\"m.mdx\" "
      "scale=\"0\" fogNear=\"-1\"><FogColor r=\"1\"/></Model></Ui>";
  Seed("FrameXMLFuzz", "textwidgets", ToBytes(std::string(1, '\2') + textWidgets));
  Seed("WidgetTextFuzz", "html", ToBytes(std::string(1, '\0') + "<HTML><BODY><P>See <A href=\"item:1\">this</A>.<BR/>x</P>"
                                         "<IMG src=\"i\" align=\"CENTER\" width=\"8\"/><H2>h</H2></BODY></HTML>"));
  // The literal is split after "\x0F" because the "a" that follows is a hex digit and would be
  // taken into the escape.
  Seed("WidgetTextFuzz", "edit", ToBytes(std::string(1, '\1') + "\x0F" "a|Hitem:1|h[x]|hb|cff00ff00c|r\x81\x03\x22" " word\n|n||"));
  Seed("FontStringGrammarFuzz", "codes", ToBytes("3|1a;b; Km|1a;b; ab|12 |2x a||1x;y; x|1|1a;b;;c; \xEA\xB0\x81|1a;b;"));
}

void MapObjSeeds() {
  Seed("MapObjReadFuzz", "building", QmoWrite(QmoBuilding()).bytes);
  // Works on a second copy of the building. It writes to group 1, so QmoBuilding must supply at
  // least two groups.
  QmoFile unpadded = QmoBuilding();
  unpadded.padStrings = false;
  unpadded.groups[1].flags |= SMOGROUP_PORTALBSP;
  Seed("MapObjReadFuzz", "unpadded", QmoWrite(unpadded).bytes);
  QmoFile random;
  random.textures = {""};
  random.materials.push_back(SMOMaterial{});
  random.groups.push_back(QmoRandomGroup(60, 3, 50.0f, 5.0f));
  Seed("MapObjReadFuzz", "random", QmoWrite(random).bytes);
}

void DayNightSeeds() {
  Seed("DayNightLightsFuzz", "fixture", LitWrite(LitFixture()));
  LitFile forty = LitFixture();
  // Only a count is overridden, in a copy of the fixture; the rest is what the first seed holds.
  forty.lights[0].blocks[0].countOverride[4] = 40;
  Seed("DayNightLightsFuzz", "forty", LitWrite(forty));
}

// Packed times, and the game-time messages: the message's index (66, 67, 69, 71, 73), the body.
void GameTimeSeeds() {
  namespace gt = testpeer::gametime;
  Seed("QorTimeFuzz", "words", testpeer::Writer().U32(0x04B63345u).U32(0).U32(0x1FFFFFFFu).U32(0xFFFFFFFFu).Get());
  auto seed = [](const char* name, uint8_t index, const Bytes& body) {
    Bytes s{index};
    s.insert(s.end(), body.begin(), body.end());
    Seed("GameTimeMessagesFuzz", name, s);
  };
  seed("setspeed", 0, gt::TimeAndSpeed(gt::Pack(5, 13, 6, 24, 11, 4), 2.0f));
  seed("smooth", 1, gt::Time(gt::Pack(50, 9)));
  seed("set", 2, gt::Time(gt::Pack(0, 12)));
  seed("speed", 3, gt::Speed(100.0f));
  seed("server", 4, gt::Time(gt::Pack(7, 7)));
}

// Map files: a small table with a map-wide placement, low-detail heights, and area records.
void MapSeeds() {
  MapGenTable t;
  t.doodadNames = {"World\\Tree.mdl", "World\\Bush.mdl"};
  t.mapObjNames = {"World\\House.qmo"};
  t.hasMapObj   = true;
  MapGenArea& a = t.areas[100];
  a.textures    = {"Tileset\\A.pxp"};
  a.doodads.push_back(MapGenDoodadAt(1, 5, 10, 20, 3));
  a.mapObjs.resize(1);
  a.chunks[0] = MapGenFlatChunk(0, 0, 2.0f);
  MapGenFile table = MapGenWriteTable(t);
  Seed("MapQdtFuzz", "small", table.bytes);
  // The writer notes the start and end of each part under a name, so the area can be cut out of
  // the whole table. This target gets the area's bytes alone, without the table's header.
  Bytes area(table.bytes.begin() + table.at["area.100"], table.bytes.begin() + table.at["area.100.end"]);
  Seed("MapAreaFuzz", "area", area);
  MapGenTable sample = MapGenSampleTable();
  MapGenFile  big    = MapGenWriteTable(sample);
  // Areas are numbered row * 64 + column, so this is number 2015, near the middle of the 64 by 64
  // map.
  std::string hill   = "area." + std::to_string(31 * 64 + 31);
  Seed("MapAreaFuzz", "hill", Bytes(big.bytes.begin() + big.at[hill], big.bytes.begin() + big.at[hill + ".end"]));
  // Chunks are numbered row * 16 + column within the area: 0, 135 and 76.
  for (uint32_t c : {0u, 8u * 16 + 7, 4u * 16 + 12}) {
    std::string chunk = hill + ".chunk." + std::to_string(c);
    Seed("MapChunkFuzz", ("chunk" + std::to_string(c)).c_str(),
         Bytes(big.bytes.begin() + big.at[chunk], big.bytes.begin() + big.at[chunk + ".end"]));
  }
  MapGenLowDetail low;
  // An early area and the very last one (64 * 64 - 1), with a positive and a negative height.
  low.areas[7].fill(12);
  low.areas[4095].fill(-3);
  Seed("MapQdlFuzz", "two", MapGenWriteLowDetail(low).bytes);
}

// A whole map to stream: eight bytes of camera path, then a table of one flat area.
void MapStreamSeeds() {
  MapGenTable t;
  // Fills all 16 by 16 chunks of area 2015. The heights run 0 to 6 and start again, so
  // neighbouring chunks do not meet at one level.
  for (uint32_t c = 0; c < 256; ++c)
    t.areas[31 * 64 + 31].chunks[c] = MapGenFlatChunk(c / 16, c % 16, (float)(c % 7));
  Bytes seed = {20, 20, 1, 5, 6, 9, 10, 1};
  Bytes table = MapGenWriteTable(t).bytes;
  seed.insert(seed.end(), table.begin(), table.end());
  Seed("MapStreamFuzz", "flat", seed);
}

// World map zone files: a full grid with two zones and a short one.
void ZoneFileSeeds() {
  Bytes grid(128 * 128 * 4);
  for (uint32_t cell = 0; cell < 128 * 128; ++cell) {
    uint32_t row = cell / 128, column = cell % 128;
    // Rows and columns 20 to 39 form a square of 0x10000, row 60 is a full line of 0x20005 and the
    // rest is 0.
    uint32_t value = row >= 20 && row < 40 && column >= 20 && column < 40 ? 0x10000u : row == 60 ? 0x20005u : 0u;
    memcpy(&grid[cell * 4], &value, 4);
  }
  Seed("UiZoneFileFuzz", "two-zones", grid);
  // One byte less leaves 65535, so the last cell is incomplete.
  grid.pop_back();
  Seed("UiZoneFileFuzz", "short", grid);
}

// Object updates: a create of each type, values, movement, lists, a compressed update and a destroy.
void ObjUpdateSeeds() {
  using testpeer::ObjUpdateBuilder;
  auto seed = [](const char* name, uint8_t which, const testpeer::Bytes& body) {
    Bytes b{which};
    b.insert(b.end(), body.begin(), body.end());
    Seed("ObjMgrUpdateFuzz", name, b);
  };
  ObjUpdateBuilder all;
  for (uint8_t t = 1; t < 8; ++t)
    all.Create(0x100 + t, t, ObjUpdateBuilder::CreateFields(0x100 + t, t, {{6, 1}, {10, 2}}), t == 4 ? 1 : 0);
  // These blocks refer to objects that the creates before them put into the same body, so they
  // have to come after the loop.
  all.Values(0x103, {{22, 5}}).Movement(0x103).Near({0x101});
  seed("creates", 3, all.Body());
  ObjUpdateBuilder gone;
  // The object 0x103 goes out of range and is created again within one body.
  gone.OutOfRange({0x103, 0x104}).Create(0x103, 3, ObjUpdateBuilder::CreateFields(0x103, 3));
  seed("outofrange", 3, gone.Body());
  seed("compressed", 4, all.Compressed());
  seed("destroy", 2, ObjUpdateBuilder::Destroy(0x101));
}

// The units' movement handlers: runs of (handler pick, mover pick, length, body) as
// UnitMovementFuzz reads them: a move start of a creature, a speed, a spline and a forced speed.
void UnitMovementSeeds() {
  auto message = [](Bytes* out, uint8_t pick, uint8_t mover, const testpeer::Bytes& body) {
    out->push_back(pick);
    out->push_back(mover);
    out->push_back((uint8_t)body.size());
    out->push_back((uint8_t)(body.size() >> 8));
    out->insert(out->end(), body.begin(), body.end());
  };
  testpeer::MoveStatus s;
  s.pos[0] = s.local[0] = 3, s.flags = 0x1;
  testpeer::Bytes status = testpeer::EncodeShortStatus(s);
  testpeer::Bytes speed  = status;
  const float     run    = 9.0f;
  // Adds the float's four bytes in memory order behind the status, where the speed messages carry
  // their value.
  speed.insert(speed.end(), reinterpret_cast<const uint8_t*>(&run), reinterpret_cast<const uint8_t*>(&run) + 4);
  testpeer::SplineMove spline;
  spline.points = {{4, 0, 0}, {6, 0, 0}, {9, 1, 0}};
  testpeer::Bytes splineBody = testpeer::SplineMessageBody(0, spline);
  // The target supplies the mover's GUID itself; left in, its eight bytes would be read as the
  // first fields of the spline.
  splineBody.erase(splineBody.begin(), splineBody.begin() + 8);   // the harness puts the GUID
  Bytes b;
  // The first number is the position of the handler and the second picks the mover; the message
  // ids in the remarks are not written.
  message(&b, 0, 1, status);        // 181, a creature
  message(&b, 19, 2, speed);        // 206, the other
  message(&b, 26, 1, splineBody);   // 218
  message(&b, 27, 0, testpeer::Bytes(reinterpret_cast<const uint8_t*>(&run), reinterpret_cast<const uint8_t*>(&run) + 4));
  Seed("UnitMovementFuzz", "moves", b);
}

// Movement records: a plain one, one on a spline with every optional field, and a short form.
void MovementSeeds() {
  auto seed = [](const char* name, uint8_t which, const testpeer::Bytes& body) {
    Bytes b{which};
    b.insert(b.end(), body.begin(), body.end());
    Seed("MovementStatusFuzz", name, b);
  };
  testpeer::MoveStatus plain;
  plain.pos[0] = 10, plain.flags = 0x201;
  seed("plain", 0, testpeer::EncodeMoveStatus(plain));
  // Starts from the plain record, so the position and its flags carry over and the spline flag is
  // added to them.
  testpeer::MoveStatus spline = plain;
  spline.flags |= testpeer::MOVE_SPLINE_FLAG;
  spline.splineFlags = 0x70200;
  spline.duration    = 3000;
  spline.elapsed     = 500;
  spline.points      = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 3, 1}, {4, 6, 1}};
  seed("spline", 0, testpeer::EncodeMoveStatus(spline));
  seed("short", 1, testpeer::EncodeShortStatus(plain));
}

// Collision: a floor with a wall and a step under walkers, fallers and a swimmer.
void CollideSeeds() {
  auto coord = [](Bytes& b, float v) {
    // Coordinates are in 64ths in a signed 16-bit number: 8 becomes 512 (00 02), -8 becomes -512
    // (00 FE) and 0.6 is cut to 38, or 0.59375. Values must stay between -512 and just under 512.
    // The cast to unsigned makes the shift work on the plain bit pattern.
    int16_t q = (int16_t)(v * 64.0f);
    b.push_back((uint8_t)(q & 0xFF)), b.push_back((uint8_t)((uint16_t)q >> 8));
  };
  // Three corners of three coordinates, 18 bytes. The count is not checked, and a list of another
  // length would shift the triangles after it.
  auto tri = [&](Bytes& b, std::initializer_list<float> nine) {
    for (float v : nine)
      coord(b, v);
  };
  for (uint8_t mode = 0; mode < 6; ++mode) {
    // Three header bytes, the mode first; the second runs to 5 * 40 = 200 and so fits a byte. The
    // five triangles follow, giving 93 bytes. The two floor triangles share the diagonal from (-8,
    // -8) to (8, 8).
    Bytes b{mode, (uint8_t)(mode * 40), 25};
    tri(b, {-8, -8, 0, 8, -8, 0, 8, 8, 0});
    tri(b, {-8, -8, 0, 8, 8, 0, -8, 8, 0});
    tri(b, {2, -8, 0, 2, 8, 3, 2, 8, 0});    // a wall across +x
    tri(b, {2, -8, 0, 2, -8, 3, 2, 8, 3});
    tri(b, {-3, -1, 0.6f, -1, -1, 0.6f, -1, 1, 0.6f});   // a step
    char name[16];
    snprintf(name, sizeof name, "room%u", mode);
    Seed("CollideFacetsFuzz", name, b);
  }
  // A redirection almost across the wanted direction: a walk so slow that far surfaces lie past
  // the millisecond counter's range.
  Seed("CollideFacetsFuzz", "slow-redirect", Bytes{0x00, 0x00, 0x19, 0x00, 0xFE, 0xB7, 0xFE, 0xFF, 0xFF, 0x03, 0x00, 0x2A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1D, 0x03, 0x04, 0xFE, 0x04, 0x00, 0x00, 0x02, 0x00, 0x02, 0x00, 0x00, 0xD1, 0xFE, 0x00, 0xFE, 0x00, 0x00, 0x00, 0xF8, 0xFF, 0xFD, 0xFF, 0xFF, 0x01, 0x01, 0xFF, 0x02, 0x00, 0x00, 0x80, 0x00, 0x00, 0xFE, 0x2F, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00, 0xFE, 0x00, 0x80, 0xC0, 0x00, 0xFF, 0x00, 0xFE, 0x26, 0x00, 0xC0, 0xFF, 0xC0, 0xFF, 0x00, 0x00, 0xC0, 0x00, 0x02, 0x00, 0xFE, 0x00, 0x00, 0x24, 0x02, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x30, 0x00, 0x00, 0xFE, 0x00, 0x02, 0x00, 0x00, 0x80, 0x00, 0x00, 0xFE, 0x00, 0x32, 0x00, 0x80, 0x00, 0x00, 0x02, 0xC0, 0x00, 0x80, 0x00, 0x00, 0x02, 0x00, 0x00, 0x80, 0x00, 0x00, 0xFE, 0x00, 0x00, 0x80, 0x00, 0xFF, 0x40, 0x00, 0x26, 0x00});
}

// Game objects: a state change of each object, a custom animation and a page text.
void GameObjectSeeds() {
  using testpeer::ObjUpdateBuilder;
  auto seed = [](const char* name, uint8_t which, const testpeer::Bytes& body) {
    Bytes b{which};
    b.insert(b.end(), body.begin(), body.end());
    Seed("GameObjectFuzz", name, b);
  };
  ObjUpdateBuilder states;
  // Twenty GUIDs in a row, with the field 12 going through 0, 1 and 2 again and again.
  for (uint64_t t = 0; t <= 19; ++t)
    states.Values(0xF110000000000100ull + t, {{12, (uint32_t)(t % 3)}, {7, 1}});
  seed("states", 0, states.Body());
  testpeer::Writer anim;
  anim.U64(0xF110000000000100ull + 10).U32(2);
  seed("anim", 1, anim.Get());
  testpeer::Writer page;
  page.U64(0xF110000000000100ull + 9);
  seed("page", 2, page.Get());
}

// The game interface's files: key bindings (first byte even: Bindings.xml, odd: "bind" lines) and
// the saved frame layout.
void GameUISeeds() {
  // The third binding repeats the first one's name in another case, and the last element is of an
  // unknown kind.
  Seed("UiBindingsFuzz", "xml",
       ToBytes(std::string(1, '\0') + "<Bindings><Binding name=\"MOVEFORWARD\" header=\"0\" runOnUp=\"true\">"
               "if keystate == 'down' then x = 1 end</Binding><Binding name=\"HIDDEN\" hidden=\"1\">y = 2</Binding>"
               "<Binding name=\"movEforward\">z = 3</Binding><Other/></Bindings>"));
  Seed("UiBindingsFuzz", "bind", ToBytes(std::string(1, '\1') + "W A\nCTRL-MOUSEWHEELUP B\n\"Q R\" A\nS\nMOUSEWHEELDOWN B"));
  // Holds a frame with a position only, one with a size only and one with both, whose height does
  // not fit in 32 bits and whose width is negative.
  Seed("UiPlacedFramesFuzz", "layout",
       ToBytes("Frame: Mover\r\nFrameLevel: 3\r\nX: 128\r\nY: -256\r\nframe: Sizer\nW: 640\nH: 0\n"
               "Frame: Both\nX: 0\nY: 5\nW: -3\nH: 99999999999\nFrame: Nobody\nX: 1\nY: 1\n"));
}

// Spell server messages, each framed as the target reads them (the handler's index in the order
// they are installed, a 16-bit length, the body): a failed cast with its arguments, a creature's
// start at the player, the player's go with a hit and a miss, and a cooldown.
void SpellMessageSeeds() {
  namespace spell = testpeer::spell;
  auto frame = [](uint8_t index, const Bytes& body) {
    Bytes out{index, (uint8_t)body.size(), (uint8_t)(body.size() >> 8)};
    out.insert(out.end(), body.begin(), body.end());
    return out;
  };
  // The same values as PLAYER and UNIT_A in FuzzPlayers.h, repeated here because this tool does
  // not include it. If they drift apart, the messages name objects the fresh manager does not
  // hold.
  constexpr uint64_t PLAYER = 0x0000000100000001ull, UNIT_A = 0xF130000300000001ull;
  Seed("SpellMessagesFuzz", "result", frame(0, spell::CastResult(5, 2, 13, {2, 128})));
  spell::SpellStart start;
  start.caster = start.castObject = UNIT_A;
  start.spell = 7, start.castTime = 1500, start.flags = spell::CAST_FLAG_LAUNCH, start.launch = {3, 4};
  start.targets.flags = spell::TF_UNIT, start.targets.unit = PLAYER;
  Seed("SpellMessagesFuzz", "start", frame(1, spell::SpellStartBody(start)));
  spell::SpellGo go;
  go.caster = go.castObject = PLAYER;
  // The same creature is listed as hit and as missed, so both lists resolve to an object that
  // exists.
  go.spell = 8, go.hits = {UNIT_A}, go.misses = {{2, UNIT_A}};
  Seed("SpellMessagesFuzz", "go", frame(2, spell::SpellGoBody(go)));
  Seed("SpellMessagesFuzz", "cooldown", Bytes(frame(5, spell::SpellCooldown(6, PLAYER, 0))));
}

// The faction messages: a whole initial list, the counts 63, 65 and 2^32 - 1, one byte short,
// trailing bytes; a faction met and standing changes with the indices 64 and 2^32 - 1 and the
// standings +-2^31.
void ReputationSeeds() {
  // The count and the number of entries are separate, so a seed can claim more than it holds. An
  // entry is a flag byte and a 32-bit standing; 64 of them with the kind and the count make 1 + 4
  // + 320 = 325 bytes.
  auto initial = [](uint32_t count, size_t entries) {
    Bytes b{0};
    Put32(b, count);
    for (size_t i = 0; i < entries; ++i) {
      b.push_back(i % 3 == 0 ? 1 : 0);
      Put32(b, (uint32_t)(i * 100));
    }
    return b;
  };
  auto words = [](uint8_t kind, std::initializer_list<uint32_t> values) {
    Bytes b{kind};
    for (uint32_t v : values)
      Put32(b, v);
    return b;
  };
  const char* target = "UiReputationMessagesFuzz";
  Seed(target, "initial", initial(64, 64));
  Seed(target, "count63", initial(63, 63));
  Seed(target, "count65", initial(65, 65));
  // Claims 4294967295 entries and brings four, 20 bytes.
  Seed(target, "countmax", initial(0xFFFFFFFF, 4));
  Bytes shortList = initial(64, 64);
  shortList.pop_back();
  Seed(target, "short", shortList);
  Bytes trailing = initial(64, 64);
  trailing.push_back(7);
  Seed(target, "trailing", trailing);
  Seed(target, "visible", words(1, {5}));
  // With 64 factions the last index is 63, so this is the first one past the end.
  Seed(target, "visible64", words(1, {64}));
  Seed(target, "visiblemax", words(1, {0xFFFFFFFF}));
  Seed(target, "standing", words(2, {5, 300}));
  Seed(target, "standing64", words(2, {64, 300}));
  Seed(target, "standingmax", words(2, {0xFFFFFFFF, 300}));
  Seed(target, "standinglow", words(2, {5, 0x80000000}));
  Seed(target, "standinghigh", words(2, {5, 0x7FFFFFFF}));
}

// Spell target parts: none, a unit, an item with both points, a text, and every target at once.
void SpellTargetSeeds() {
  namespace spell = testpeer::spell;
  auto seed = [](const char* name, const spell::TargetPart& part) {
    Seed("SpellTargetsFuzz", name, spell::WriteTargetPart(part));
  };
  // One object is filled step by step, and what an earlier seed set stays in it while the flags
  // change. By the last seed the unit, the item, both points and the text all have values.
  spell::TargetPart part;
  seed("none", part);
  part.flags = spell::TF_UNIT, part.unit = 0xF130000400000001ull;
  seed("unit", part);
  part.flags = spell::TF_ITEM | spell::TF_SOURCE | spell::TF_DEST, part.item = 0x4000000000000007ull;
  part.source = {1, 2, 3}, part.dest = {-4, 5, 0.5f};
  seed("points", part);
  part.flags = spell::TF_STRING;
  // Six characters without the terminator; the rest of the field keeps what it held.
  std::memcpy(part.text.data(), "target", 6);
  seed("text", part);
  part.flags = 0x3872;
  seed("all", part);
}

// The trainer list target: one 419 (row 0, 16-bit length, body) from the asked-for trainer.
void TrainerListSeeds() {
  namespace pm = testpeer::player;
  pm::TrainerService a, b;
  // The second service lists spell 5, the first service's own, among its abilities, so the two
  // entries depend on each other.
  a.spell = 5, a.level = 4, b.spell = 6, b.state = 2, b.points[0] = 1, b.abilities[0] = 5;
  Bytes body = pm::TrainerList(0xF130000300000001ull, 1, {a, b}, "Welcome");
  Bytes input = {0, (uint8_t)body.size(), (uint8_t)(body.size() >> 8)};
  input.insert(input.end(), body.begin(), body.end());
  Seed("TrainerListFuzz", "list", input);
}

int main(int argc, char** argv) {
  // A wrong call returns 2, which keeps it apart from the 1 of a run in which some seed failed.
  if (argc != 2) {
    fprintf(stderr, "usage: fuzz-seeds <dir>\n");
    return 2;
  }
  s_root = argv[1];
  // Makes one level only, so the parent of <dir> must exist. A folder that is already there is
  // fine, as the result is not looked at; a missing one shows in Seed.
  mkdir(s_root.c_str(), 0777);
  CompSeeds();
  MapDisplaySeeds();
  CollideSeeds();
  ArchiveSeeds();
  ZipSeeds();
  OqSeeds();
  MidiSeeds();
  SettingsSeeds();
  MessageSeeds();
  TableSeeds();
  AdapterIdSeeds();
  LayoutSeeds();
  GameUISeeds();
  ModelSeeds();
  TextureSeeds();
  ShellSeeds();
  CommandLineSeeds();
  FontSeeds();
  SceneSeeds();
  NetSeeds();
  DBCacheSeeds();
  EmitterSeeds();
  ShaderTextSeeds();
  ShaderFileSeeds();
  SoundSeeds();
  ScriptSeeds();
  AddressSeeds();
  PerfStreamSeeds();
  ObjUpdateSeeds();
  MovementSeeds();
  UnitMovementSeeds();
  GameObjectSeeds();
  MapObjSeeds();
  WorldShellSeeds();
  DayNightSeeds();
  GameTimeSeeds();
  MapSeeds();
  MapStreamSeeds();
  ZoneFileSeeds();
  SpellTargetSeeds();
  SpellMessageSeeds();
  TrainerListSeeds();
  ReputationSeeds();
  return s_failed;
}
