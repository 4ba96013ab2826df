#include "Client/Client.h"

#include "YErr.h"
#include "YLib.h"
#include "YMem.h"
#include "YReg.h"

#include <cstdio>

namespace {

// Title line of every error log.
void SetLogTitle() {
  char title[128];
  snprintf(title, sizeof title, "Qorvandel: Assertions Enabled Build (build %d)", CLIENT_BUILD);
  YErrSetLogTitle(title);
}

// Error logs go to the external reporter unless "SendErrorLogs" says otherwise; a missing value
// is created switched on.
void SetupErrorReports() {
  SetLogTitle();
  YErrSetLogTextCallback(ClientErrorLogText);
  uint32_t send = 1;
  if (!YRegLoadValue("Qor\\Client", "SendErrorLogs", 0, &send)) {
    send = 1;
    YRegSaveValue("Qor\\Client", "SendErrorLogs", 0, send);
  }
  if (send)
    YErrRegisterHandler(ClientErrorReportLauncher);
}

}  // namespace

int ClientMain(int, char**) {
  YLibInitialize();
  YErrInstallExceptionFilter();
  SetupErrorReports();
  // The client shell is not built yet: start and stop the library.
  YMemSetDebugFlags(0, YMEM_DEBUG_FILL);
  YLibDestroy();
  return 0;
}
