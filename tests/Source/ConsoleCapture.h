// Collects console lines while it lives (any thread may print).
#pragma once

#include "Console/ConsoleCommand.h"
#include "Console/ConsoleOutput.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

// Gathers console output for a test by installing itself as the output tap when built and removing
// the tap when destroyed. Printing threads append through Tap while the test reads, so both sides
// take m_lock. The tap holds this object's address, so it must stay in place while it lives.
class ConsoleCapture {
public:
  ConsoleCapture() { ConsoleOutputSetTap(Tap, this); }
  ~ConsoleCapture() { ConsoleOutputSetTap(nullptr, nullptr); }

  struct Line {
    std::string text;
    uint32_t    color;
  };

  // Returns a copy, so the caller can walk the lines without the lock while other threads keep
  // printing.
  std::vector<Line> Lines() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_lines;
  }
  size_t Count(const std::string& text) {
    std::lock_guard<std::mutex> guard(m_lock);
    return (size_t)std::count_if(m_lines.begin(), m_lines.end(), [&](const Line& l) { return l.text == text; });
  }
  bool Contains(const std::string& part) {
    std::lock_guard<std::mutex> guard(m_lock);
    return std::any_of(m_lines.begin(), m_lines.end(),
                       [&](const Line& l) { return l.text.find(part) != std::string::npos; });
  }
  void Clear() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_lines.clear();
  }

private:
  static void Tap(const char* text, uint32_t color, void* param) {
    ConsoleCapture* self = (ConsoleCapture*)param;
    std::lock_guard<std::mutex> guard(self->m_lock);
    self->m_lines.push_back({text, color});
  }
  std::mutex        m_lock;
  std::vector<Line> m_lines;
};
