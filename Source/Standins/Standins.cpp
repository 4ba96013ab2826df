/*
 * Formats each recorded call as text and hands it to the single journal callback set through
 * StandinsSetJournal, along with its parameter. While no journal is set, nothing is formatted.
 */
#include "Standins/Standins.h"

#include <cstdio>

namespace {

STANDINJOURNALPROC s_journal;
void*              s_journalParam;

}  // namespace

const char* StandinsActive() { return QOR_STANDINS; }

void StandinsSetJournal(STANDINJOURNALPROC journal, void* param) {
  s_journal      = journal;
  s_journalParam = param;
}

void StandinsRecord(const char* format, ...) {
  if (!s_journal)
    return;
  // A call longer than 511 characters is cut. The buffer lives on the stack, so a journal must
  // copy any text it keeps.
  char    call[512];
  va_list args;
  va_start(args, format);
  vsnprintf(call, sizeof call, format, args);
  va_end(args);
  s_journal(call, s_journalParam);
}
