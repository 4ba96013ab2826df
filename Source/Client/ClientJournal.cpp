#include "Client/ClientJournal.h"

namespace {

CLIENTJOURNALPROC s_journal;
void*             s_journalParam;

}  // namespace

void ClientSetJournal(CLIENTJOURNALPROC journal, void* param) {
  s_journal      = journal;
  s_journalParam = param;
}

void ClientJournal(const char* step) {
  if (s_journal)
    s_journal(step, s_journalParam);
}
