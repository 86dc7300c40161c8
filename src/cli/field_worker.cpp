// A worker of `lkrva field`: each well one run of the server.
#include "cli/field_worker.hpp"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "cli/field_protocol.hpp"
#include "cli/import_command.hpp"
#include "cli/krva_host.hpp"
#include "cli/krva_library.hpp"
#include "data/database.hpp"
#include "data/query.hpp"
#include "lkrva/lkrva.h"

namespace lkrva::cli {

namespace {

/// Nothing prompts, prints or draws: the prompt takes the job's
/// declination; the last message is kept as a cause of last resort.
struct QuietUi {
  std::string declination;
  std::string last_message;

  LKRVA_UiCallbacks Callbacks() {
    LKRVA_UiCallbacks cb{};
    cb.version = LKRVA_UI_CALLBACKS_VERSION;
    cb.context = this;
    cb.input_query = &QuietUi::InputQuery;
    cb.message_box = &QuietUi::MessageBox;
    cb.progress = nullptr;
    return cb;
  }
  static int InputQuery(void* context, const char*, const char*, const char*, char* answer,
                        size_t answer_size) {
    const auto* self = static_cast<QuietUi*>(context);
    std::strncpy(answer, self->declination.c_str(), answer_size - 1);
    answer[answer_size - 1] = '\0';
    return 1;
  }
  static void MessageBox(void* context, const char* text, const char*, uint32_t) {
    static_cast<QuietUi*>(context)->last_message = text;
  }
};

class Worker {
 public:
  explicit Worker(const FieldTable& t)
      : table_(t), lib_(KrvaLibrary::Load(BuiltLibraryPath())), krva_(CreateKrva(lib_)) {
    const SurveyColumns c = ParseSurveyColumns(t.columns);
    names_ = {c.JS, c.JXJ, c.FWJ, c.CZJS, c.BHJ, c.BHFW, c.X, c.Y, c.JYQL};
    if (lib_.set_run_commit == nullptr || lib_.set_run_commit(LKRVA_COMMIT_WHOLE_RUN) != S_OK)
      throw std::runtime_error("the library cannot commit a run as a whole");
    const LKRVA_UiCallbacks cb = ui_.Callbacks();
    if (lib_.set_ui(&cb) != S_OK) throw std::runtime_error("the library refused the callbacks");
  }
  ~Worker() {
    lib_.set_ui(nullptr);
    krva_->Release();
  }
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  WellOutcome Compute(const WellJob& job) {
    WellOutcome o;
    o.id = job.id;
    ui_.declination = job.declination;
    ui_.last_message.clear();
    const auto& n = names_;
    const LibraryBstr con(lib_, table_.connection), tab(lib_, table_.table),
        filter(lib_, job.filter);
    const LibraryBstr js(lib_, n[0]), jxj(lib_, n[1]), fwj(lib_, n[2]), czjs(lib_, n[3]),
        bhj(lib_, n[4]), bhfw(lib_, n[5]), x(lib_, n[6]), y(lib_, n[7]), jyql(lib_, n[8]);
    if (krva_->transparameter(con, tab, filter, js, jxj, fwj, czjs, bhj, bhfw, x, y, jyql) !=
        S_OK) {
      o.cause = "the declination " + job.declination + " is no number";
      return o;
    }
    krva_->mathtable(table_.gtdjs);  // S_OK on every path; the report tells
    LKRVA_RunReport r{};
    r.version = LKRVA_RUN_REPORT_VERSION;
    if (lib_.get_run_report(&r) != S_OK) throw std::runtime_error("no report of the run");
    o.stations = r.records;
    o.results_written = r.results_written;
    o.readings_filled = r.readings_filled;
    o.completed = r.end == LKRVA_RUN_COMPLETED;
    if (!o.completed) {
      o.cause = r.cause[0] != '\0'          ? std::string(r.cause)
                : !ui_.last_message.empty() ? ui_.last_message
                                            : std::string("the run did not complete");
      return o;
    }
    return o;
  }

  /// The deepest station as the table now holds it; left out when it
  /// cannot be read (the results are in the table either way).
  void ReadBottom(const std::string& filter, WellOutcome& o) {
    try {
      if (!db_) db_ = std::make_unique<data::Database>(table_.connection, '.');
      const auto& n = names_;
      data::Query q(*db_);
      // Through the (well, depth) index where there is one: one record read.
      const std::string where = filter.empty() ? "" : " where " + filter;
      q.Open("select " + n[0] + ", " + n[3] + ", " + n[6] + ", " + n[7] + " from " + table_.table +
             (filter.empty() ? " where " : where + " and ") + n[0] + " = (select max(" + n[0] +
             ") from " + table_.table + where + ")");
      if (q.Eof()) return;
      o.depth = q.FieldByName(n[0]).AsDouble();
      o.czjs = q.FieldByName(n[3]).AsDouble();
      o.x = q.FieldByName(n[6]).AsDouble();
      o.y = q.FieldByName(n[7]).AsDouble();
    } catch (const std::exception&) {
      db_.reset();
    }
  }

 private:
  FieldTable table_;
  KrvaLibrary lib_;
  IKRVA* krva_;
  QuietUi ui_;
  std::array<std::string, 9> names_;
  std::unique_ptr<data::Database> db_;
};

/// A line of `in` without its newline; nothing at its end.
std::optional<std::string> ReadLine(std::FILE* in) {
  std::string line;
  int c;
  while ((c = std::fgetc(in)) != EOF && c != '\n') line += static_cast<char>(c);
  if (c == EOF && line.empty()) return std::nullopt;
  return line;
}

}  // namespace

int RunFieldWorker(std::FILE* in, std::FILE* out) {
  // A worker outliving the field run would commit wells nobody records.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() == 1) return 1;
  std::unique_ptr<Worker> worker;
  try {
    const std::optional<std::string> first = ReadLine(in);
    const std::optional<FieldTable> table = first ? ParseTable(*first) : std::nullopt;
    if (!table) throw std::runtime_error("a worker was started without its table");
    worker = std::make_unique<Worker>(*table);
  } catch (const std::exception& e) {
    std::fputs(JoinLine({"setup", e.what()}).c_str(), out);
    std::fflush(out);
    return 1;
  }
  while (const std::optional<std::string> line = ReadLine(in)) {
    const std::optional<WellJob> job = ParseJob(*line);
    if (!job) continue;
    WellOutcome o;
    try {
      o = worker->Compute(*job);
    } catch (const std::exception& e) {
      o = WellOutcome{};
      o.id = job->id;
      o.cause = e.what();
    }
    // The outcome first, as soon as the run ended: a worker killed while it
    // reads the bottom station leaves a well known to be committed.
    std::fputs(FormatOutcome(o).c_str(), out);
    std::fflush(out);
    if (!o.completed) continue;
    worker->ReadBottom(job->filter, o);
    std::fputs(FormatBottom(o).c_str(), out);
    std::fflush(out);
  }
  return 0;
}

}  // namespace lkrva::cli
