// SysMessage: the engine's channel for diagnostics meant for the player's screen and a log file.
// A message has a text, a severity (0 to 3) and category bits; it passes when the channel is
// enabled, its severity lies between the minimum and the maximum and one of its categories is
// in the mask. A passing message becomes one "%s|%s|%s\r\n" line of the open log file and is
// handed to the display callback. Module state belongs to the main thread.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

class CStatus;

// ---- severities ------------------------------------------------------------------------------
constexpr int32_t  SYSMSG_INFO      = 0;
constexpr int32_t  SYSMSG_WARNING   = 1;
constexpr int32_t  SYSMSG_ERROR     = 2;
constexpr int32_t  SYSMSG_FATAL     = 3;
constexpr int32_t  SYSMSG_NUMTYPES  = 4;

// ---- category bits (letters "GWUAMOS", bit 0 first) ------------------------------------------
constexpr uint32_t SYSMSG_GENERAL   = 0x01;
constexpr uint32_t SYSMSG_WORLD     = 0x02;
constexpr uint32_t SYSMSG_UI        = 0x04;
constexpr uint32_t SYSMSG_ANIMATION = 0x08;
constexpr uint32_t SYSMSG_MODELS    = 0x10;
constexpr uint32_t SYSMSG_OBJECTS   = 0x20;
constexpr uint32_t SYSMSG_S         = 0x40;
constexpr uint32_t SYSMSG_ALL       = 0x7F;

// ---- limits ----------------------------------------------------------------------------------
constexpr size_t   SYSMSG_MAXTEXT   = 255;   // characters of a printf-formed text
constexpr size_t   SYSMSG_LINEBYTES = 512;   // one log line with its terminator
constexpr size_t   SYSMSG_PATHBYTES = 260;   // a log file's name with its terminator

// ---- types -----------------------------------------------------------------------------------
typedef void (*SYSMSGCALLBACK)(const char* text, int32_t severity);

// ---- channel ---------------------------------------------------------------------------------
void     SysMessageInitialize     ();   // enabled, severities 0 to 3, every category
void     SysMessageDestroy        ();   // disabled, log file closed
// 1 whether the message passed or was filtered out.
int      SysMessageAdd            (const char* msg, int32_t severity, uint32_t categories);
// Outside text goes in as a "%s" argument, never as the format.
int      SysMessagePrintf         (int32_t severity, uint32_t categories, const char* format, ...)
                                   __attribute__((format(printf, 3, 4)));
int      SysMessageVPrintf        (int32_t severity, uint32_t categories, const char* format, va_list args);
// Every entry of the status as one message at its highest severity; 1 and nothing when empty.
int      SysMessageAddStatus      (const CStatus* status, uint32_t categories);
void     SysMessageFormatCategories(char* buffer, size_t size, uint32_t categories);

// ---- filter ----------------------------------------------------------------------------------
void     SysMessageSetEnabled     (int enabled);
int      SysMessageGetEnabled     ();
// Each setter drags the other bound along when they would cross.
void     SysMessageSetMinSeverity (int32_t minSeverity);
void     SysMessageSetMaxSeverity (int32_t maxSeverity);
int32_t  SysMessageGetMinSeverity ();
int32_t  SysMessageGetMaxSeverity ();
void     SysMessageSetCategoryMask(uint32_t mask);
uint32_t SysMessageGetCategoryMask();

// ---- severity attributes ---------------------------------------------------------------------
void     SysMessageGetColor       (int32_t severity, float* red, float* green, float* blue);
float    SysMessageGetSeverityValue(int32_t severity);

// ---- outputs ---------------------------------------------------------------------------------
void     SysMessageSetCallback    (SYSMSGCALLBACK callback);   // null removes it
// A new "%sSysMsgLog%03d.txt" below prefix (a directory ending in a separator), which is
// created with its parents when missing.
void     SysMessageOpenLogFile    (const char* prefix);
void     SysMessageCloseLogFile   ();
