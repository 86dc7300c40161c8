// The last run's report, under a lock of its own: a host may ask from any
// thread, also while another run goes on.
#include "server/run_report.hpp"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace lkrva::server {

namespace {

std::mutex g_mutex;
LKRVA_RunReport g_last{};  // end LKRVA_RUN_NONE until a run ends

std::int64_t Count(std::size_t n) { return static_cast<std::int64_t>(n); }

/// Copies `text` into `out` (`size` bytes with its NUL), cut before a UTF-8
/// character that would not fit whole.
void CopyCut(const std::string& text, char* out, std::size_t size) {
  std::size_t n = std::min(text.size(), size - 1);
  if (n < text.size()) {
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  }
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

}  // namespace

void RecordRun(const runs::RunOutcome& outcome) {
  LKRVA_RunReport r{};
  r.version = LKRVA_RUN_REPORT_VERSION;
  r.end = outcome.failed ? LKRVA_RUN_FAILED : LKRVA_RUN_COMPLETED;
  r.records = Count(outcome.records);
  r.results_written = Count(outcome.results_written);
  r.readings_filled = Count(outcome.readings_filled);
  CopyCut(outcome.failed ? outcome.cause : std::string(), r.cause, sizeof r.cause);
  std::lock_guard lock(g_mutex);
  g_last = r;
}

HRESULT FillRunReport(LKRVA_RunReport* report) noexcept {
  if (report == nullptr) return E_POINTER;
  if (report->version == 0) return E_INVALIDARG;
  // Version 1 is the whole struct we know; a newer host's struct starts
  // with it, and its later members stay as the host set them.
  std::lock_guard lock(g_mutex);
  const std::uint32_t version = report->version;
  *report = g_last;
  report->version = version;
  return S_OK;
}

}  // namespace lkrva::server
