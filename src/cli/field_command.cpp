// `lkrva field`: the options, and the run from listing the wells to the summary.
#include "cli/field_command.hpp"

#include <unistd.h>

#include <limits.h>
#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <thread>

#include "cli/field_pool.hpp"
#include "cli/field_protocol.hpp"
#include "cli/field_report.hpp"
#include "cli/field_state.hpp"
#include "cli/field_wells.hpp"
#include "cli/field_worker.hpp"
#include "cli/import_command.hpp"
#include "data/connection_string.hpp"
#include "data/error.hpp"
#include "data/run_parameters.hpp"
#include "text/number_text.hpp"
#include "text/regional_settings.hpp"

namespace lkrva::cli {

FieldCommand::FieldCommand(CLI::App& app) {
  FieldOptions& o = options_;
  field_ = app.add_subcommand(
      "field", "Compute every well of a survey table: one run per well, in parallel");
  field_->add_option("--connection", o.connection, "connection string of the database")->required();
  field_->add_option("--table", o.table, "the survey table")->required();
  field_->add_option("--each", o.each, "the column whose values name the wells, e.g. well")
      ->required();
  field_->add_option("--filter", o.filter, "filter over the table (default: none)");
  field_->add_option("--columns", o.columns,
                     "column names, e.g. JS=Depth,JXJ=Inc (default: JS,JXJ,FWJ,CZJS,BHJ,BHFW,X,Y,"
                     "JYQL)");
  field_->add_option("--gtdjs", o.gtdjs, "reference length of the curvature (default 30)");
  CLI::Option* one = field_->add_option("--declination", o.declination,
                                        "magnetic declination in degrees, the same for every well");
  CLI::Option* column =
      field_->add_option("--declination-column", o.declination_column,
                         "read each well's declination from this column (its records must agree)");
  CLI::Option* file = field_->add_option("--declinations", o.declinations_file,
                                         "read each well's declination from a CSV of "
                                         "well,declination lines");
  one->excludes(column)->excludes(file);
  column->excludes(file);
  field_
      ->add_option("--jobs,-j", o.jobs,
                   "worker processes, one connection each (default: the number of cores; "
                   "SQLite: 1)")
      ->check(CLI::PositiveNumber);
  field_->add_flag("--resume", o.resume,
                   "skip the wells the state file records as done by this field run");
  field_->add_option("--state", o.state,
                     "the state file (default: lkrva-field-TABLE.state in the current folder)");
  field_->add_option("--summary", o.summary, "also write the summary as CSV to this file");
  field_->add_flag("--quiet", o.quiet, "no progress");
  field_->footer(
      "Each well is the records sharing one value of the --each column (within --filter). It\n"
      "is computed as `lkrva table` computes a table, its filter being its own condition, and\n"
      "committed as a whole when its run succeeds: a well that fails, or whose worker is\n"
      "killed, is left as it was. The others go on; the summary names each failure and its\n"
      "cause; exit 0 only when every well was computed, 1 otherwise.\n"
      "Wells run on --jobs worker processes, one connection each; on SQLite, which has one\n"
      "writer, one after another. The state file records every well committed; after an\n"
      "interruption, the same command with --resume skips them.\n\n"
      "Example:\n  lkrva field --connection \"Driver={PostgreSQL "
      "Unicode};Server=127.0.0.1;Database=field\"\n"
      "    --table survey --each well --declination-column declination --summary wells.csv");

  worker_ = app.add_subcommand(kFieldWorkerCommand, "");
  worker_->group("");  // not in the help: the tool starts it itself
}

bool FieldCommand::Parsed() const { return field_->parsed() || worker_->parsed(); }

int FieldCommand::Run() {
  if (worker_->parsed()) return RunFieldWorker(stdin, stdout);
  return RunField(options_, stdout, stderr);
}

std::unique_ptr<FieldCommand> AddFieldCommand(CLI::App& app) {
  return std::make_unique<FieldCommand>(app);
}

namespace {

/// Whether the database takes one writer at a time (SQLite, also through
/// its ODBC driver).
bool SingleWriter(const std::string& connection) {
  data::ConnectionString cs = data::ConnectionString::Parse(connection);
  if (data::ClassifyConnection(cs) == data::BackendKind::kSqlite) return true;
  std::string driver = cs.Get("Driver").value_or("");
  for (char& c : driver) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return driver.find("sqlite") != std::string::npos;
}

/// The checks a run makes before it opens anything, on the names and the
/// filter of a well: refused here as a usage error for the whole field.
void CheckNames(const FieldOptions& o) {
  const SurveyColumns c = ParseSurveyColumns(o.columns);
  params::ParameterSet p;
  p.ADOConString = o.connection;
  p.Tablename = o.table;
  p.JS = c.JS;
  p.JXJ = c.JXJ;
  p.FWJ = c.FWJ;
  p.CZJS = c.CZJS;
  p.BHJ = c.BHJ;
  p.BHFW = c.BHFW;
  p.X = c.X;
  p.Y = c.Y;
  p.JYQL = c.JYQL;
  try {
    data::CheckColumns(p);
  } catch (const data::DataError& e) {
    throw std::invalid_argument(std::string("--columns: ") + e.what());
  }
  // The well column and the declination column go into statements as the
  // filter's names do; a well's condition must pass as a filter.
  std::string probe = WellFilter(o.filter, o.each + " is null");
  if (!o.declination_column.empty()) probe += " and " + o.declination_column + " is null";
  p.FilterStr = probe;
  try {
    data::CheckStatementTexts(p);
  } catch (const data::DataError& e) {
    throw std::invalid_argument(e.what());
  }
}

/// The connection string for the state file, which anyone may read.
std::string WithoutPassword(const std::string& connection) {
  data::ConnectionString cs = data::ConnectionString::Parse(connection);
  for (const char* key : {"Pwd", "Password"}) cs.Remove(key);
  return cs.ToString();
}

/// The prompt's entry for `declination`: every bit of it, with the user's
/// decimal separator, by which the server reads the entry.
std::string DeclinationEntry(double declination, char separator) {
  std::string entry;
  text::AppendExactNumber(entry, declination);
  std::replace(entry.begin(), entry.end(), '.', separator);
  return entry;
}

std::string SelfPath() {
  char exe[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) throw std::runtime_error("cannot find the tool's own program to start workers");
  return std::string(exe, static_cast<std::size_t>(n));
}

}  // namespace

int RunField(const FieldOptions& o, std::FILE* out, std::FILE* err) {
  if (!o.declination && o.declination_column.empty() && o.declinations_file.empty())
    throw std::invalid_argument(
        "field: give the declination: --declination D for every well, --declination-column "
        "COLUMN or --declinations FILE.csv");
  CheckNames(o);
  const bool single_writer = SingleWriter(o.connection);
  int jobs = o.jobs > 0 ? o.jobs : static_cast<int>(std::thread::hardware_concurrency());
  if (jobs < 1) jobs = 1;
  if (single_writer && jobs > 1) {
    if (o.jobs > 1)
      std::fprintf(err, "lkrva: SQLite has one writer: the wells are computed one at a time\n");
    jobs = 1;
  }

  std::vector<Well> wells = ListWells(o.connection, o.table, o.each, o.filter);
  if (o.declination) {
    for (Well& w : wells) w.declination = *o.declination;
  } else if (!o.declination_column.empty()) {
    DeclinationsFromColumn(o.connection, o.table, o.each, o.filter, o.declination_column, wells);
  } else {
    DeclinationsFromFile(o.declinations_file, wells);
  }

  const std::string identity = "connection=" + WithoutPassword(o.connection) +
                               "; table=" + o.table + "; each=" + o.each + "; filter=" + o.filter;
  FieldState state(o.state.empty() ? FieldState::DefaultPath(o.table) : o.state, identity,
                   o.resume);

  // The wells to compute now, and those that cannot be.
  std::vector<WellRow> rows;
  std::vector<WellJob> jobs_to_run;
  std::size_t skipped = 0;
  const char separator = text::RegionalDecimalSeparator();
  for (const Well& w : wells) {
    if (state.Done(w.name)) {
      ++skipped;
      continue;
    }
    WellRow row{w.name, {}};
    row.outcome.id = static_cast<long long>(rows.size());
    if (w.declination) {
      jobs_to_run.push_back({row.outcome.id, DeclinationEntry(*w.declination, separator),
                             WellFilter(o.filter, w.condition)});
    } else {
      row.outcome.cause = w.problem;
    }
    rows.push_back(std::move(row));
  }
  if (skipped > 0)
    std::fprintf(err, "lkrva: %zu of %zu wells are done already (%s); computing the other %zu\n",
                 skipped, wells.size(), state.Path().c_str(), rows.size());

  FieldProgress progress(rows.size(), err, !o.quiet && isatty(fileno(err)) == 1);
  const auto ended = [&](const WellOutcome& outcome) {
    WellRow& row = rows[static_cast<std::size_t>(outcome.id)];
    row.outcome = outcome;
    if (outcome.completed) state.MarkDone(row.well);
    if (!o.quiet) progress.WellEnded(row);
  };
  for (const WellRow& row : rows)
    if (!row.outcome.cause.empty()) ended(row.outcome);
  const FieldTable table{o.connection, o.table, o.columns, o.gtdjs};
  RunWellJobs({SelfPath(), kFieldWorkerCommand}, table, jobs, jobs_to_run, ended);
  progress.Finish();

  PrintFieldSummary(rows, out);
  std::size_t failed = 0;
  long long stations = 0;
  for (const WellRow& r : rows) {
    if (r.outcome.completed)
      stations += r.outcome.stations;
    else
      ++failed;
  }
  const double seconds = progress.Seconds();
  std::fprintf(out, "%zu wells computed, %zu failed; %lld stations in %.1f s (%.0f stations/s)\n",
               rows.size() - failed, failed, stations, seconds,
               seconds > 0 ? static_cast<double>(stations) / seconds : 0.0);
  if (!o.summary.empty()) WriteFieldSummaryCsv(rows, o.summary);
  return failed == 0 ? 0 : 1;
}

}  // namespace lkrva::cli
