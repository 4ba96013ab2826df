// MDLHelper: helpers ("HELP", "Helper" blocks), bare nodes used as parents and reference frames.
// They live in MDLDATA::helpers as plain generic nodes.
#pragma once

#include <cstdint>

class CMDLTextBuffer;
class CMDLTextReader;
class CMsgBuffer;
class CStatus;
struct MDLDATA;

// ---- sections --------------------------------------------------------------------------------
int  MDLFileReadHelpers      (CMsgBuffer& in, uint32_t size, MDLDATA* mdldata, CStatus* status);
int  MDLFileWriteHelpers     (const MDLDATA* mdldata, CMsgBuffer& out);
int  MDLFileReadHelperText   (CMDLTextReader& reader, MDLDATA* mdldata, CStatus* status);
int  MDLFileWriteHelpersText (const MDLDATA* mdldata, CMDLTextBuffer& out);
