// A host of the KRVA server, as src/cli/krva_host.cpp is one: the object from the class factory
// of liblkrva.so, quiet user-interface callbacks that answer the declination prompt with the
// caller's value, and the run report for the cause of a failure.
#include "krva_runs.hpp"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>

#include "data/database.hpp"
#include "data/error.hpp"
#include "data/query.hpp"
#include "lkrva/lkrva.h"
#include "text/ansi_text.hpp"
#include "text/number_text.hpp"
#include "text/regional_settings.hpp"

namespace lkrva::python {

namespace {

/// The callbacks are the process's, so runs from several Python threads
/// take turns.
std::mutex g_run_mutex;

/// What the server showed during one operation.
struct Answers {
  std::string declination;  ///< the prompt's answer
  std::string messages;     ///< message boxes, one a line
  std::string cause;        ///< the failure callback's cause
};

int AnswerPrompt(void* context, const char*, const char*, const char*, char* answer,
                 std::size_t answer_size) {
  const std::string& text = static_cast<Answers*>(context)->declination;
  if (text.size() + 1 > answer_size) return 0;
  std::memcpy(answer, text.c_str(), text.size() + 1);
  return 1;
}

void KeepMessage(void* context, const char* text, const char*, std::uint32_t) {
  std::string& messages = static_cast<Answers*>(context)->messages;
  if (!messages.empty()) messages += '\n';
  messages += text;
}

void KeepCause(void* context, const char* cause) { static_cast<Answers*>(context)->cause = cause; }

/// The declination as the prompt takes it: the shortest text that reads back
/// to the same double, with the decimal separator the server reads.
std::string DeclinationText(double declination) {
  if (!std::isfinite(declination)) {
    throw std::invalid_argument("the declination must be a finite number");
  }
  std::string text;
  text::AppendExactNumber(text, declination);
  const char separator = text::RegionalDecimalSeparator();
  for (char& c : text) {
    if (c == '.') c = separator;
  }
  return text;
}

/// A BSTR of the server's allocator.
class Bstr {
 public:
  explicit Bstr(const std::string& utf8) {
    const std::u16string text = text::Utf8ToUtf16(utf8);
    b_ = LKRVA_SysAllocStringLen(text.data(), static_cast<std::uint32_t>(text.size()));
    if (b_ == nullptr) throw std::bad_alloc();
  }
  ~Bstr() { LKRVA_SysFreeString(b_); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  operator BSTR() const { return b_; }

 private:
  BSTR b_ = nullptr;
};

/// One KRVA object with the callbacks installed, its parameters handed over.
class Session {
 public:
  explicit Session(const RunParameters& p) : lock_(g_run_mutex) {
    answers_.declination = DeclinationText(p.declination);
    LKRVA_UiCallbacks callbacks{};
    callbacks.version = LKRVA_UI_CALLBACKS_VERSION;
    callbacks.context = &answers_;
    callbacks.input_query = AnswerPrompt;
    callbacks.message_box = KeepMessage;
    callbacks.progress = nullptr;
    callbacks.failure = KeepCause;
    if (LKRVA_SetUiCallbacks(&callbacks) != S_OK) {
      throw std::runtime_error("liblkrva.so refused the user-interface callbacks");
    }
    try {
      if (LKRVA_SetSurveyMethod(p.method) != S_OK) {
        throw std::invalid_argument("liblkrva.so refused the method " + std::to_string(p.method));
      }
      if (p.tie_in && LKRVA_SetTieIn(p.tie_in->data()) != S_OK) {
        throw std::invalid_argument("liblkrva.so refused the tie-in (six finite numbers)");
      }
      krva_ = Create();
      const std::array<std::string, 9>& c = p.columns;
      // transparameter takes the results in the order CZJS, BHJ, BHFW, X, Y, JYQL.
      const Bstr con(p.connection), table(p.table), filter(p.filter), js(c[0]), jxj(c[1]),
          fwj(c[2]), czjs(c[3]), x(c[4]), y(c[5]), bhfw(c[6]), bhj(c[7]), jyql(c[8]);
      const HRESULT hr =
          krva_->transparameter(con, table, filter, js, jxj, fwj, czjs, bhj, bhfw, x, y, jyql);
      if (hr != S_OK) {
        throw RunFailure(Cause("the server took no parameters (" + Hex(hr) + ")"));
      }
    } catch (...) {
      Close();
      throw;
    }
  }
  ~Session() { Close(); }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  IKRVA* operator->() const { return krva_; }

  /// The run report; its counts, and a failure as RunFailure with its cause.
  LKRVA_RunReport Report(const std::string& fallback) {
    LKRVA_RunReport report{};
    report.version = LKRVA_RUN_REPORT_VERSION;
    if (LKRVA_GetRunReport(&report) != S_OK) {
      throw std::runtime_error("liblkrva.so gave no report of the run");
    }
    if (report.end == LKRVA_RUN_FAILED || !answers_.messages.empty()) {
      if (report.cause[0] != '\0') answers_.cause = report.cause;
      throw RunFailure(Cause(fallback));
    }
    return report;
  }

  /// The cause of a failure: the server's own, else its message, else `fallback`.
  std::string Cause(const std::string& fallback) const {
    if (!answers_.cause.empty()) return answers_.cause;
    if (!answers_.messages.empty()) return answers_.messages;
    return fallback;
  }

 private:
  static std::string Hex(HRESULT hr) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
    return text;
  }

  static IKRVA* Create() {
    IClassFactory* factory = nullptr;
    if (DllGetClassObject(CLSID_KRVA, IID_IClassFactory, reinterpret_cast<void**>(&factory)) !=
        S_OK) {
      throw std::runtime_error("liblkrva.so serves no KRVA class");
    }
    IKRVA* krva = nullptr;
    const HRESULT hr = factory->CreateInstance(nullptr, IID_IKRVA, reinterpret_cast<void**>(&krva));
    factory->Release();
    if (hr != S_OK) throw std::runtime_error("cannot create a KRVA object (" + Hex(hr) + ")");
    return krva;
  }

  /// The process's defaults back, for the runs of other calls.
  void Close() {
    if (krva_ != nullptr) krva_->Release();
    krva_ = nullptr;
    LKRVA_SetUiCallbacks(nullptr);
    LKRVA_SetSurveyMethod(LKRVA_METHOD_RADIUS_OF_CURVATURE);
    LKRVA_SetTieIn(nullptr);
  }

  std::lock_guard<std::mutex> lock_;
  Answers answers_;
  IKRVA* krva_ = nullptr;
};

/// The nine columns of the records `p.filter` selects, in ascending depth.
std::array<std::vector<double>, 9> ReadBack(const RunParameters& p) {
  std::string sql = "SELECT ";
  for (std::size_t i = 0; i < p.columns.size(); ++i) sql += (i ? ", " : "") + p.columns[i];
  sql += " FROM " + p.table;
  if (!p.filter.empty()) sql += " WHERE (" + p.filter + ")";
  sql += " ORDER BY " + p.columns[0];
  std::array<std::vector<double>, 9> columns;
  try {
    data::Database db(p.connection, '.');
    data::Query q(db);
    q.Open(sql);
    std::vector<data::Field> fields;
    for (const std::string& name : p.columns) fields.push_back(q.FieldByName(name));
    for (; !q.Eof(); q.Next()) {
      for (std::size_t i = 0; i < fields.size(); ++i) {
        columns[i].push_back(fields[i].IsNull() ? std::numeric_limits<double>::quiet_NaN()
                                                : fields[i].AsDouble());
      }
    }
  } catch (const data::DataError& e) {
    throw std::runtime_error("cannot read table " + p.table + " back: " + e.what());
  }
  return columns;
}

}  // namespace

TableOutcome RunTable(const RunParameters& p) {
  TableOutcome outcome;
  {
    Session krva(p);
    krva->mathtable(p.gtdjs);  // S_OK on every path; the report tells of a failure
    const LKRVA_RunReport report = krva.Report("the run failed");
    outcome.records = report.records;
    outcome.results_written = report.results_written;
    outcome.readings_filled = report.readings_filled;
  }
  // The server checked the names and the filter before the run.
  outcome.columns = ReadBack(p);
  return outcome;
}

std::array<double, 8> RunRecord(const RunParameters& p, double JS) {
  Session krva(p);
  std::array<double, 8> v{};
  const HRESULT hr =
      krva->mathrecord(JS, p.gtdjs, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]);
  const std::string no_result = "no results for depth " + text::FormatNumber(JS, '.');
  krva.Report(no_result);
  if (hr != S_OK) throw RunFailure(krva.Cause(no_result));
  return v;
}

}  // namespace lkrva::python
