// DpkWrite: archive layout, sector encoding and encipherment, tables and deliberate damage.
#include "DpkWrite.h"

#include "CompWrite.h"
#include "YComp.h"

#include <cstdio>
#include <cstring>

namespace {

// One hash slot still to be placed: the block index is kept apart from the file's position so that
// Build can give a slot a wrong one on purpose.
struct HASHENTRY {
  std::string name;
  uint16_t    locale;
  uint8_t     platform;
  uint32_t    block;
};

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    out.push_back(uint8_t(v >> (8 * i)));
}

// The result must be a power of two because place masks hashes with hashCount - 1, and twice the
// entries leaves at least half the slots empty. For 5 entries the count goes 4, 8, 16.
uint32_t HashCountFor(size_t entries) {
  uint32_t count = 4;
  while (count < entries * 2)
    count <<= 1;
  return count;
}

// The stored bytes of one file (offset table and sectors, or the plain sectors), enciphered.
bool EncodeFile(const DPKWRITEFILE& file, uint32_t relOffset, uint32_t sectorSize,
                std::vector<uint8_t>& stored, std::string* error) {
  const uint32_t size    = uint32_t(file.data.size());
  const uint32_t sectors = DpkSectorCount(size, sectorSize);
  // The key takes in the file's offset, size and flags, so the caller must know the final offset
  // before encoding; moving the file later would mean enciphering it again.
  const uint32_t key     = DpkFileKey(file.name.c_str(), relOffset, size, file.flags);
  const bool     cipher  = file.flags & DPK_FLAG_ENCRYPTED;
  stored.clear();
  // Plain files carry no offset table: sector i starts at i * sectorSize, and each is enciphered
  // on its own under key + i.
  if (!(file.flags & DPK_FLAG_COMPRESSED)) {
    stored = file.data;
    for (uint32_t i = 0; cipher && i < sectors; ++i)
      DpkEncipher(stored.data() + size_t(i) * sectorSize, DpkSectorFullSize(size, sectorSize, i), key + i);
    if ((file.damage & DPKW_BAD_DAMAGED_SECTOR) && !stored.empty())
      stored[stored.size() / 2] ^= 0x5A;
    return true;
  }
  std::vector<uint32_t>             table(sectors + 1);
  std::vector<std::vector<uint8_t>> blobs(sectors);
  // Offsets count from the start of the stored file, and the table itself comes first. Two sectors
  // need three entries, so table[0] is 12; if sector 0 takes 1000 bytes, table[1] is 1012.
  table[0] = (sectors + 1) * 4;
  for (uint32_t i = 0; i < sectors; ++i) {
    const uint8_t* raw  = file.data.data() + size_t(i) * sectorSize;
    uint32_t       full = DpkSectorFullSize(size, sectorSize, i);
    std::string    why;
    // A local string is passed because the encoder writes to its error pointer without a null
    // check. An empty result with no message means the sector is stored raw; a message means the
    // whole build fails.
    blobs[i] = DpkWriteEncodeSector(file, raw, full, &why);
    if (!why.empty()) {
      if (error)
        *error = why;
      return false;
    }
    // This keeps the rule that a stored length equal to the full size means raw bytes and a
    // shorter one means encoded bytes.
    if (blobs[i].empty() || blobs[i].size() >= full)
      blobs[i].assign(raw, raw + full);   // raw when compression does not shrink it
    if (cipher)
      DpkEncipher(blobs[i].data(), blobs[i].size(), key + i);
    table[i + 1] = table[i] + uint32_t(blobs[i].size());
  }
  // Flipped after encipherment, so the damage is in the stored bytes and the table stays
  // consistent.
  if ((file.damage & DPKW_BAD_DAMAGED_SECTOR) && sectors)
    blobs[0][blobs[0].size() / 2] ^= 0x5A;
  if ((file.damage & DPKW_BAD_DECREASING_TABLE) && sectors >= 2)
    table[2] = table[1] - 1;
  // Sector 0 becomes empty, while the next table entry stays put, so sector 1 seems to start where
  // sector 0 did.
  if ((file.damage & DPKW_BAD_ZERO_SECTOR) && sectors)
    table[1] = table[0];
  // Read before the next damage step, so that only the table entry grows by 100 and not the stored
  // data.
  uint32_t storedSize = table[sectors];
  if (file.damage & DPKW_BAD_PAST_STORED)
    table[sectors] += 100;
  std::vector<uint8_t> tableBytes(table.size() * 4);
  memcpy(tableBytes.data(), table.data(), tableBytes.size());
  // The table uses the key one below that of sector 0. All table damage must come before this step
  // to show up once the table is deciphered.
  if (cipher)
    DpkEncipher(tableBytes.data(), tableBytes.size(), key - 1);
  stored = tableBytes;
  for (const auto& b : blobs)
    stored.insert(stored.end(), b.begin(), b.end());
  stored.resize(storedSize);   // a damaged last entry still leaves the true stored size
  return true;
}

std::vector<uint8_t> ListFile(const std::vector<DPKWRITEFILE>& files) {
  std::string text;
  for (const auto& f : files)
    text += f.name + "\r\n";
  return std::vector<uint8_t>(text.begin(), text.end());
}

}  // namespace

std::vector<uint8_t> DpkWriteEncodeSector(const DPKWRITEFILE& file, const uint8_t* data, size_t size,
                                          std::string* error) {
  // Implode wins over the method mask, which is not looked at for such files.
  if (file.flags & DPK_FLAG_IMPLODE)
    return CompWriteImplode(data, size, file.implodeLiterals, file.implodeDictBits);
  if (!file.mask || (file.mask & ~YCOMP_METHODS)) {
    char text[64];
    snprintf(text, sizeof text, "no encoder for method mask 0x%02X", file.mask);
    *error = text;
    return {};
  }
  // ADPCM codes whole 16-bit samples (of both channels): other sizes stay raw.
  if (((file.mask & YCOMP_ADPCM_MONO) && size % 2) || ((file.mask & YCOMP_ADPCM_STEREO) && size % 4))
    return {};
  COMPWRITEOPTIONS options;
  options.huffmanType     = file.huffmanType;
  options.implodeLiterals = file.implodeLiterals;
  options.implodeDictBits = file.implodeDictBits;
  options.zlibLevel       = 6;
  return CompWriteCompress(file.mask, data, size, options);
}

CDpkWriter::CDpkWriter(const DPKWRITEOPTIONS& options) : m_options(options) {}

// The reference points into m_files, so set further fields through it before the next Add, which
// may reallocate the vector and leave it dangling.
DPKWRITEFILE& CDpkWriter::Add(const std::string& name, const std::vector<uint8_t>& data, uint32_t flags,
                              uint8_t mask) {
  m_files.push_back({});
  DPKWRITEFILE& f = m_files.back();
  f.name  = name;
  f.data  = data;
  f.flags = flags;
  f.mask  = mask;
  return f;
}

void CDpkWriter::AddDeleted(const std::string& name) { m_deleted.push_back(name); }

// Works on a copy of the added files, so it can be called again. File data goes out first, since
// the keys, block entries and checksums come from it; then the hash table, the block table, and
// last the header, whose space was reserved at the start.
std::vector<uint8_t> CDpkWriter::Build(std::string* error) {
  std::vector<DPKWRITEFILE> files = m_files;
  if (m_options.listfile) {
    DPKWRITEFILE list;
    list.name = DPK_LISTFILE_NAME;
    // Made from m_files, so the list names neither itself, the attributes file nor deleted names.
    list.data = ListFile(m_files);
    files.push_back(list);
  }
  const bool attributes = m_options.attributes != 0;
  if (attributes) {
    DPKWRITEFILE attr;
    attr.name = DPK_ATTRIBUTES_NAME;
    files.push_back(attr);   // filled once every CRC is known
  }
  const uint32_t blockCount = uint32_t(files.size());
  const uint32_t sectorSize = uint32_t(DpkSectorSize(m_options.sectorShift));
  // Rounds up to the alignment: with 512, a prefix of 0 stays 0, 1 gives 512 and 600 gives 1024.
  // The junk fills the whole gap.
  const size_t   headerAt   = (size_t(m_options.junkPrefix) + DPK_HEADER_ALIGN - 1) / DPK_HEADER_ALIGN * DPK_HEADER_ALIGN;

  std::vector<uint8_t> out(headerAt + DPK_HEADER_SIZE, 0);
  for (size_t i = 0; i < headerAt; ++i)
    out[i] = uint8_t(i * 7 + 3);   // junk that is never a header
  std::vector<DPKBLOCKENTRY> blocks(blockCount);
  std::vector<uint32_t>      crcs(blockCount, 0);
  for (uint32_t b = 0; b < blockCount; ++b) {
    DPKWRITEFILE& f = files[b];
    // The attributes file must be the last block, as its array needs the other files' CRCs. Its
    // own entry is still 0 when the array is written.
    if (attributes && b + 1 == blockCount) {
      std::vector<uint8_t> a;
      Put32(a, 100);
      Put32(a, m_options.attributes);
      if (m_options.attributes & DPK_ATTR_CRC32)
        for (uint32_t i = 0; i < blockCount; ++i)
          Put32(a, crcs[i]);
      if (m_options.attributes & DPK_ATTR_FILETIME)
        for (uint32_t i = 0; i < blockCount; ++i) {
          // Low half first, then the high half. The time is a constant plus the block index rather
          // than the clock, so equal input gives equal bytes.
          Put32(a, 0xD53E8000 + i);
          Put32(a, 0x01D9A0B4);
        }
      if (m_options.attributes & DPK_ATTR_DIGEST)
        for (uint32_t i = 0; i < blockCount; ++i)
          for (int k = 0; k < 16; ++k)
            a.push_back(uint8_t(i + k));
      if (m_options.attributesMisfit)
        a.push_back(0);
      f.data = a;
    }
    // Offsets are relative to the header, so the junk prefix changes neither them nor the file
    // keys.
    uint32_t             rel = uint32_t(out.size() - headerAt);
    std::vector<uint8_t> stored;
    if (!EncodeFile(f, rel, sectorSize, stored, error))
      return {};
    // Taken over the original data, before compression and encipherment.
    crcs[b] = f.data.empty() ? 0 : DpkCrc32(0, f.data.data(), f.data.size());
    if (f.damage & DPKW_BAD_CRC)
      crcs[b] ^= 1;
    blocks[b] = {rel, uint32_t(stored.size()), uint32_t(f.data.size()), f.flags};
    // Cleared only in the block entry; the data was already encoded with the full flags.
    if (f.damage & DPKW_BAD_NOT_A_FILE)
      blocks[b].flags &= ~DPK_FLAG_EXISTS;
    out.insert(out.end(), stored.begin(), stored.end());
  }

  // Hash table: deleted slots first, then every entry by linear probing with wrap-around.
  std::vector<HASHENTRY> entries;
  for (uint32_t b = 0; b < blockCount; ++b) {
    uint32_t index = (files[b].damage & DPKW_BAD_BLOCKINDEX) ? blockCount + 7 : b;
    entries.push_back({files[b].name, files[b].locale, files[b].platform, index});
  }
  uint32_t hashCount = m_options.hashCount ? m_options.hashCount : HashCountFor(entries.size() + m_deleted.size());
  // A completely full table is allowed, but one entry more would make the probing in place loop
  // forever. A hashCount from the options must also be a power of two for the mask to reach every
  // slot.
  if (entries.size() + m_deleted.size() > hashCount) {
    if (error)
      *error = "hash table too small";
    return {};
  }
  std::vector<DPKHASHENTRY> hash(hashCount, DPKHASHENTRY{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFF, 0xFF, 0xFF, DPK_BLOCK_EMPTY});
  auto place = [&](const std::string& name, uint16_t locale, uint8_t platform, uint32_t block) {
    uint32_t slot = DpkHashString(name.c_str(), DPK_HASH_TABLEINDEX) & (hashCount - 1);
    // Deleted slots count as taken, so a file with the same home slot lands behind them. With 8
    // slots, a taken slot 7 leads to (7 + 1) & 7 = 0.
    while (hash[slot].blockIndex != DPK_BLOCK_EMPTY)
      slot = (slot + 1) & (hashCount - 1);
    hash[slot] = {DpkHashString(name.c_str(), DPK_HASH_CHECKA), DpkHashString(name.c_str(), DPK_HASH_CHECKB),
                  locale, platform, 0, block};
  };
  for (const auto& name : m_deleted)
    place(name, 0, 0, DPK_BLOCK_DELETED);
  for (const auto& e : entries)
    place(e.name, e.locale, e.platform, e.block);

  uint32_t hashOffset = uint32_t(out.size() - headerAt);
  size_t   at         = out.size();
  out.resize(at + hash.size() * 16);
  memcpy(out.data() + at, hash.data(), hash.size() * 16);
  DpkEncipher(out.data() + at, hash.size() * 16, DpkHashTableKey());
  uint32_t blockOffset = uint32_t(out.size() - headerAt);
  at                   = out.size();
  out.resize(at + blocks.size() * 16);
  // With no files and no list there are no blocks, and memcpy must not be given a null pointer
  // even for zero bytes.
  if (!blocks.empty())
    memcpy(out.data() + at, blocks.data(), blocks.size() * 16);
  DpkEncipher(out.data() + at, blocks.size() * 16, DpkBlockTableKey());

  DPKHEADER h   = {};
  h.magic            = DPK_MAGIC;
  h.headerSize       = DPK_HEADER_SIZE;
  // Excludes the junk prefix and is set before truncation, so a truncated archive still claims its
  // full size.
  h.archiveSize      = uint32_t(out.size() - headerAt);
  h.version          = 0;
  // A negative value means unset here because 0 is a usable shift. The override changes the header
  // alone; sectors were cut with the true shift.
  h.sectorShift      = uint16_t(m_options.headerShift >= 0 ? m_options.headerShift : m_options.sectorShift);
  h.hashTableOffset  = hashOffset;
  h.blockTableOffset = blockOffset;
  h.hashCount        = m_options.headerHashCount ? m_options.headerHashCount : hashCount;
  h.blockCount       = m_options.headerBlockCount ? m_options.headerBlockCount : blockCount;
  memcpy(out.data() + headerAt, &h, sizeof h);
  if (m_options.truncateBytes)
    out.resize(out.size() > m_options.truncateBytes ? out.size() - m_options.truncateBytes : 0);
  return out;
}

// Builds before opening the file, so a failed build leaves an existing file untouched.
bool CDpkWriter::Write(const std::string& path, std::string* error) {
  std::vector<uint8_t> bytes = Build(error);
  if (bytes.empty())
    return false;
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) {
    if (error)
      *error = "cannot create " + path;
    return false;
  }
  bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose stands first so that it runs even after a short write; buffered data may also fail only
  // at this point.
  ok      = fclose(f) == 0 && ok;
  if (!ok && error)
    *error = "cannot write " + path;
  return ok;
}
