// ClientJournal: the start-up and shutdown steps as they run, for tests and for tracing a start.
// CLIENT_STEP(call) records the call's text, then makes the call.
#pragma once

// ---- types ---------------------------------------------------------------------------------------
typedef void (*CLIENTJOURNALPROC)(const char* step, void* param);

// ---- interface -------------------------------------------------------------------------------------
// Null stops recording.
void ClientSetJournal (CLIENTJOURNALPROC journal, void* param);
void ClientJournal    (const char* step);

#define CLIENT_STEP(call) (ClientJournal(#call), (call))
