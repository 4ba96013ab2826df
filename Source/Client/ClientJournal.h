// ClientJournal: the start-up and shutdown steps as they run, for tests and for tracing a start.
// CLIENT_STEP(call) records the call's text, then makes the call.
#pragma once

#include <string>

// ---- types ---------------------------------------------------------------------------------------
typedef void (*CLIENTJOURNALPROC)(const char* step, void* param);

// ---- interface -------------------------------------------------------------------------------------
// Null stops recording.
void ClientSetJournal (CLIENTJOURNALPROC journal, void* param);
void ClientJournal    (const char* step);

// The program's journal of the stand-ins, which the program gives the stand-ins at start-up:
// the first call of each stand-in function (by its name, the call's text up to "(") writes one
// line, "Not built yet, a stand-in took: " and the call, to the console in the warning colour,
// and to stderr when the console does not copy its lines there.
void ClientLogStandin(const char* call, void* param);
// The text of such a line for a call (for tests); "" for a function already reported.
std::string ClientStandinLine(const char* call);

// The client's own steps that stand in for a feature not built yet reach the stand-ins' journal
// through the recorder the program installs at start-up; without one they are not recorded.
typedef void (*CLIENTSTANDINPROC)(const char* call);
void ClientSetStandinRecorder(CLIENTSTANDINPROC record);
void ClientStandinRecord     (const char* call);

#define CLIENT_STEP(call) (ClientJournal(#call), (call))
