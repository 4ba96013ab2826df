// Library start-up for the fuzz targets: malformed input makes the readers report recoverable
// errors, and a report's error log, minidump and dialog text would cost more than the input's
// parse. The reports stop at a handler instead; fatal ones still end the process, which the
// fuzzer takes as a crash.
#pragma once

#include "YErr.h"
#include "YFile2.h"
#include "YLib.h"

#include <cstdint>

inline int FuzzQuietReport(uint32_t, const char*, const char*, int, const char*) { return 0; }

inline void FuzzStartLibrary() {
  YLibInitialize();
  YErrSetNoLogs(1);
  YErrSetNoMinidumps(1);
  YErrRegisterHandler(FuzzQuietReport);
}

// For readers whose malformed input is a fatal report (the map readers): the report returns, as a
// break without a debugger does, so the reader's own way out after it runs on every input.
inline YERRANSWER FuzzContinue(const YERRDIALOG*) { return YERR_ANSWER_NONE; }
inline void       FuzzQuietDebug(const char*) {}

inline void FuzzStartLibraryFatalReturns() {
  YLibInitialize();
  YErrSetNoLogs(1);
  YErrSetNoMinidumps(1);
  YErrSetDialogHook(FuzzContinue);
  YDebugSetOutputHook(FuzzQuietDebug);
}

// Around one input written as a loose file: the file table sees the new file while the scope
// lasts and is dropped at its end, so no table outlives the input (the library is never shut
// down in a fuzzer, and a table left at exit reads as a leak).
struct FuzzInputFiles {
  FuzzInputFiles() { YFileRescanBaseDir(); }
  ~FuzzInputFiles() { YFileRescanBaseDir(); }
  FuzzInputFiles(const FuzzInputFiles&) = delete;
  FuzzInputFiles& operator=(const FuzzInputFiles&) = delete;
};
