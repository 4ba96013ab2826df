#include "TestSupport.h"

#include "YDir.h"
#include "YErr.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

namespace {

std::mutex                  s_lock;
std::vector<CapturedReport> s_reports;
int                         s_result;
int                         s_captures;
std::once_flag              s_registered;

// Registered once and never under s_lock: the reporter calls it under its own lock, so taking
// the two in the other order here could deadlock with a reporting thread.
int CaptureHandler(uint32_t code, const char* errorText, const char* name, int lineOrKind, const char* text) {
  std::lock_guard<std::mutex> guard(s_lock);
  if (!s_captures)
    return 1;
  s_reports.push_back({code, errorText ? errorText : "", name ? name : "", lineOrKind, text ? text : ""});
  return s_result;
}

}  // namespace

ReportCapture::ReportCapture(int result) {
  std::call_once(s_registered, [] { YErrRegisterHandler(CaptureHandler); });
  std::lock_guard<std::mutex> guard(s_lock);
  s_result = result;
  s_reports.clear();
  ++s_captures;
}

ReportCapture::~ReportCapture() {
  std::lock_guard<std::mutex> guard(s_lock);
  --s_captures;
  s_reports.clear();
}

const std::vector<CapturedReport>& ReportCapture::Reports() const { return s_reports; }

size_t ReportCapture::Count(uint32_t code) const {
  std::lock_guard<std::mutex> guard(s_lock);
  size_t n = 0;
  for (const CapturedReport& r : s_reports)
    n += r.code == code;
  return n;
}

void ReportCapture::Clear() {
  std::lock_guard<std::mutex> guard(s_lock);
  s_reports.clear();
}

TempDir::TempDir() {
  char path[64];
  m_path = YDirMakeProcessTemp("qortest", path, sizeof path) ? path : "/tmp";
}

TempDir::~TempDir() {
  std::error_code ec;
  if (m_path != "/tmp")
    std::filesystem::remove_all(m_path, ec);
}

std::string TestHelperPath(const char* name) {
  // The helpers are built beside the test programs, in helpers/; the variable overrides it.
  if (const char* dir = getenv("QOR_TEST_HELPERS"))
    return std::string(dir) + "/" + name;
  std::error_code       error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return ((error ? std::filesystem::path(".") : self.parent_path() / "helpers") / name).string();
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
