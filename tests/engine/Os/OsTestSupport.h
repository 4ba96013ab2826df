// Test helper for the platform layer: assertions report and return instead of ending the run.
#pragma once

#include "TestSupport.h"
#include "YErr.h"

// A debugger "is present" and the dialog answers "break", so an assertion's report returns; the
// capture records every report.
class AssertionsReturn {
public:
  AssertionsReturn() : m_capture(1) {
    YErrSetNoLogs(1);
    YErrSetDebuggerProbe([] { return 1; });
    YErrSetDialogHook([](const YERRDIALOG*) { return YERR_ANSWER_YES; });
  }
  ~AssertionsReturn() {
    YErrSetDialogHook(nullptr);
    YErrSetDebuggerProbe(nullptr);
    YErrSetNoLogs(0);
  }
  const std::vector<CapturedReport>& Reports() const { return m_capture.Reports(); }
  size_t Count(uint32_t code) const { return m_capture.Count(code); }

private:
  ReportCapture m_capture;
};
