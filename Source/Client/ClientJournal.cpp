#include "Client/ClientJournal.h"

#include "Console/ConsoleClient.h"
#include "Console/ConsoleOutput.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

namespace {

CLIENTJOURNALPROC s_journal;
void*             s_journalParam;

std::mutex            s_standinLock;   // stand-ins may be reached on any thread
std::set<std::string> s_standinsSeen;

CLIENTSTANDINPROC s_standinRecorder;

}  // namespace

void ClientSetJournal(CLIENTJOURNALPROC journal, void* param) {
  s_journal      = journal;
  s_journalParam = param;
}

void ClientJournal(const char* step) {
  if (s_journal)
    s_journal(step, s_journalParam);
}

void ClientLogStandin(const char* call, void*) {
  std::string line = ClientStandinLine(call);
  if (line.empty())
    return;
  ConsoleWrite(line.c_str(), CONSOLE_COLOR_WARNING);
  if (!ConsoleOutputGetTee())
    fprintf(stderr, "%s\n", line.c_str());
}

void ClientSetStandinRecorder(CLIENTSTANDINPROC record) { s_standinRecorder = record; }

void ClientStandinRecord(const char* call) {
  if (s_standinRecorder)
    s_standinRecorder(call);
}

std::string ClientStandinLine(const char* call) {
  if (!call || !*call)
    return "";
  // "Foo (1)" and "Foo(2)" both become "Foo", so only the first gives a line.
  std::string name(call, strcspn(call, "("));
  while (!name.empty() && name.back() == ' ')
    name.pop_back();
  std::lock_guard<std::mutex> guard(s_standinLock);
  if (!s_standinsSeen.insert(name).second)
    return "";
  return std::string("Not built yet, a stand-in took: ") + call;
}
