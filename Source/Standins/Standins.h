// Stand-ins for modules that are not built yet: each <Name>Standin.cpp keeps its owner's
// signatures and records every call, so that tests can see what the client asked of it. The
// journal is the program's and the tests' (modules never include this).
#pragma once

#include <cstdarg>

// ---- types ---------------------------------------------------------------------------------------
// One call as text, e.g. "ClientServices::SendSystemReport(0, \"\", \"\")".
typedef void (*STANDINJOURNALPROC)(const char* call, void* param);

// ---- interface -------------------------------------------------------------------------------------
// Names of the stand-ins linked into this build, ", "-separated; empty when none remain.
const char* StandinsActive     ();
// Null stops recording.
void        StandinsSetJournal (STANDINJOURNALPROC journal, void* param);
// Formats and records one call.
void        StandinsRecord     (const char* format, ...) __attribute__((format(printf, 1, 2)));
