// MDLModel: the first two sections of every model file, the format version ("VERS",
// "Version") and the model header ("MODL", "Model"), and the comment that opens a text file.
#pragma once

#include <cstdint>

class CMDLTextBuffer;
class CMDLTextReader;
class CMsgBuffer;
class CStatus;
struct MDLDATA;

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t MDLFILE_FORMAT_VERSION     = 1300;   // newest read; every file is written so
constexpr uint32_t MDLVERSION_SECTION_SIZE    = 4;
constexpr uint32_t MDLMODEL_SECTION_SIZE      = 373;    // not padded: the node count is unaligned
constexpr uint32_t MDLFILE_PIVOT_VERSION      = 500;    // older text files keep pivots in their nodes

// Model flags.
constexpr uint8_t  MDLMODEL_GROUNDTRACK_MASK  = 0x03;   // 0 yaw only, 1 also pitch, 2 also roll
constexpr uint8_t  MDLMODEL_GROUNDTRACK_YAW   = 0;
constexpr uint8_t  MDLMODEL_GROUNDTRACK_PITCH = 1;
constexpr uint8_t  MDLMODEL_GROUNDTRACK_ROLL  = 2;
constexpr uint8_t  MDLMODEL_ALWAYSANIMATE     = 0x04;

// ---- sections --------------------------------------------------------------------------------
int  MDLFileReadVersion     (CMsgBuffer& in, uint32_t size, MDLDATA* mdldata, CStatus* status);
// Always MDLFILE_FORMAT_VERSION: every section is written in that version's layout.
int  MDLFileWriteVersion    (const MDLDATA* mdldata, CMsgBuffer& out);
// Refuses a version newer than MDLFILE_FORMAT_VERSION.
int  MDLFileReadTextVersion (CMDLTextReader& reader, MDLDATA* mdldata, CStatus* status);
int  MDLFileWriteTextVersion(const MDLDATA* mdldata, CMDLTextBuffer& out);

int  MDLFileReadModel       (CMsgBuffer& in, uint32_t size, MDLDATA* mdldata, CStatus* status);
int  MDLFileWriteModel      (const MDLDATA* mdldata, CMsgBuffer& out);
int  MDLFileReadTextModel   (CMDLTextReader& reader, MDLDATA* mdldata, CStatus* status);
// Nothing for a model without name, nodes, geosets, extent, sequences, flags or animation file.
int  MDLFileWriteTextModel  (const MDLDATA* mdldata, CMDLTextBuffer& out);

// "// MDLFile version\t<build date>", "// Exported on <time>[ by <exporter>]" and
// "// SCENE_FILENAME \"<source file>\"" when there is one.
int  MDLFileWriteTextHeader (const MDLDATA* mdldata, CMDLTextBuffer& out);
