// The client's main function on the test back end, for tests and benchmarks of the whole run.
// Environment:
//   QOR_CLIENT_JOURNAL  file that gets one "step <call>\t<ms>" line per start-up and shutdown step and
//                       one "standin <call>" line per call of a stand-in
//   QOR_CLIENT_SHM      name of the shared block with the session record
//   QOR_CLIENT_TIMES    descriptor that gets the CLOCK_MONOTONIC nanoseconds of the first idle
//                       event and of the quit that follows it ("firstidle" in autoexec.qtf)
#include "Client/Client.h"
#include "Client/ClientJournal.h"
#include "Client/ClientSession.h"
#include "Console/ConsoleCommand.h"
#include "Console/ConsoleDevice.h"
#include "Event/EvtApi.h"
#include "Standins/Standins.h"
#include "gx/GxApi.h"
#include "gx/Test/CGxDeviceTest.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

namespace {

FILE* s_journal;
int   s_times = -1;

uint64_t Now();
uint64_t s_startNs;

// Each step with the milliseconds since the program started, after a tab.
void Step(const char* call, void*) {
  fprintf(s_journal, "step %s\t%.3f\n", call, (double)(Now() - s_startNs) * 1e-6);
}
void Standin(const char* call, void*) { fprintf(s_journal, "standin %s\n", call); }
void RecordStandin(const char* call) { StandinsRecord("%s", call); }

uint64_t Now() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (uint64_t)ts.tv_sec * 1000000000ull + (uint64_t)ts.tv_nsec;
}

// The device layer of a machine with an OpenGL device of two texture units.
CGxDevice* Create(uint32_t api, OSWINDOWPROC, const CGxFormat* format) {
  if (api != GxApi_OpenGl)
    return nullptr;
  CGxDeviceTest* device = new CGxDeviceTest;
  GxDevTestInstall(device);
  device->m_api            = api;
  device->m_caps.m_numTmus = 2;
  device->DeviceCreate((OSWINDOWPROC) nullptr, format);
  return device;
}

int NoModes(TYGrowableArray<CGxMonitorMode>& modes) {
  modes.SetCount(0);
  return 0;
}

int NoDesktop(CGxMonitorMode*) { return 0; }

int FirstIdle(const void*, void*) {
  EventUnregister(EVENT_ID_IDLE, FirstIdle);
  uint64_t times[2] = {Now(), 0};
  if (s_journal)
    fprintf(s_journal, "mark firstidle\t%.3f\n", (double)(times[0] - s_startNs) * 1e-6);
  times[1] = Now();
  ConsoleCommandExecute("quit", 0);
  if (s_times >= 0)
    write(s_times, times, sizeof times);
  return 1;
}

int CmdFirstIdle(const char*, const char*) {
  EventRegister(EVENT_ID_IDLE, FirstIdle);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  s_startNs = Now();
  if (const char* path = getenv("QOR_CLIENT_JOURNAL")) {
    s_journal = fopen(path, "w");
    if (s_journal) {
      ClientSetJournal(Step, nullptr);
      StandinsSetJournal(Standin, nullptr);
      ClientSetStandinRecorder(RecordStandin);
    }
  }
  if (const char* name = getenv("QOR_CLIENT_SHM"))
    ClientSetSessionShmName(name);
  static const CONSOLEDEVICEPROCS procs = {Create, NoModes, NoDesktop};
  ConsoleDeviceSetProcs(&procs);
  // Timed runs only: the registry is freed by the client's shutdown, which a launch error skips.
  if (const char* fd = getenv("QOR_CLIENT_TIMES")) {
    s_times = atoi(fd);
    ConsoleCommandRegister("firstidle", CmdFirstIdle, CATEGORY_DEBUG, nullptr);
  }
  int status = ClientMain(argc, argv);
  if (s_journal)
    fclose(s_journal);
  return status;
}
