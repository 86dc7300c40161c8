// `lkrva at`: interpolated stations, CSV out.
#include "cli/at_command.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "cli/export_command.hpp"
#include "cli/survey_input.hpp"
#include "text/message_quote.hpp"
#include "text/number_text.hpp"
#include "trajectory/depth_positions.hpp"
#include "trajectory/extended.hpp"
#include "trajectory/vertical_section.hpp"
#include "trajectory/walker.hpp"

namespace lkrva::cli {

namespace {

std::vector<double> NumberList(const std::string& text, const char* option) {
  std::vector<double> out;
  if (text.empty()) return out;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    const std::string part = text.substr(start, comma - start);
    const std::optional<double> v = text::ParseNumber(part, '.');
    if (!v) {
      throw std::invalid_argument(std::string(option) + ": " + text::QuoteForMessage(part) +
                                  " is not a number");
    }
    out.push_back(*v);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

/// The azimuth as the file reads it: the declination taken off, in [0, 360).
double FileAzimuth(double corrected, double declination) {
  trajectory::real a = trajectory::real(corrected) - declination;
  a -= 360 * std::floor(a / 360);
  const double stored = trajectory::Store(a);
  return stored >= 360 ? 0 : stored;
}

/// The readings of a survey table in depth order, as a survey file whose
/// "lines" are the records' places in that order.
csv::SurveyFile SurveyOfTable(const AtOptions& options) {
  const SurveyColumns columns = ParseSurveyColumns(options.table_columns);
  csv::SurveyFile survey;
  std::size_t place = 0;
  for (const SurveyTableRow& row :
       ReadSurveyTable(options.connection, options.table, options.filter, columns)) {
    ++place;
    if (!row[0]) continue;  // a record without a depth is no station
    survey.rows.push_back({*row[0], row[1], row[2]});
    survey.lines.push_back(place);
  }
  return survey;
}

}  // namespace

void RunAt(const AtOptions& options, std::FILE* out, std::FILE* warnings) {
  const WalkSettings settings = ResolveWalk(options.file, options.declination, options.gtdjs);
  const csv::CsvDialect dialect = OutputDialect(options.file);
  bool section = false;
  std::optional<double> section_azimuth;
  ResolveSection(options.file, section, section_azimuth);
  const std::vector<double> depths = NumberList(options.depths, "--md");
  const std::vector<double> vertical = NumberList(options.vertical, "--tvd");
  if (depths.empty() && vertical.empty() && options.step == 0) {
    throw std::invalid_argument("at: give the depths: --md, --step or --tvd");
  }
  if (options.step < 0 || !std::isfinite(options.step)) {
    throw std::invalid_argument("--step must be a length above 0");
  }
  const bool from_table = !options.connection.empty() || !options.table.empty();
  if (from_table == !options.path.empty() ||
      (from_table && (options.connection.empty() || options.table.empty()))) {
    throw std::invalid_argument("at: give either a survey file or --connection and --table");
  }
  const std::string name = from_table ? "table " + options.table : options.path;
  const PreparedSurvey survey = PrepareSurvey(
      from_table ? SurveyOfTable(options)
                 : csv::ReadSurveyCsv(options.path, ParseFileColumns(options.file.columns)),
      name, settings, warnings);
  const trajectory::StationArrays& s = survey.stations;
  if (!std::is_sorted(s.JSArray.begin(), s.JSArray.end())) {
    throw std::invalid_argument("at: to interpolate, the stations must lie below the " +
                                std::string(settings.tie_in ? "tie-in" : "wellhead") +
                                " in ascending depth" +
                                (settings.file_order ? "; leave out --file-order" : ""));
  }
  std::vector<trajectory::TrajectoryTotals> totals;
  trajectory::TrajectoryWalker walker(s, settings.gtdjs, settings.method, survey.start);
  totals.push_back(walker.totals());
  while (walker.next() <= s.last()) totals.push_back(walker.Advance());
  if (const auto bad =
          trajectory::FirstNonFiniteStation(s, settings.gtdjs, settings.method, survey.start)) {
    throw std::runtime_error(name + ":" + std::to_string(survey.lines[bad->station - 1]) +
                             ": station " + std::to_string(bad->station) + ": " + bad->quantity +
                             " is not a finite number");
  }
  const trajectory::WalkedSurvey walked{s, totals, settings.method, settings.gtdjs};
  const double azimuth = section_azimuth ? *section_azimuth : totals.back().BHFW;

  std::vector<trajectory::TrajectoryPoint> points;
  try {
    for (double md : depths) points.push_back(trajectory::PointAtDepth(walked, md));
    if (options.step > 0) {
      const double first = s.JSArray.front(), last = s.JSArray.back();
      for (double k = std::ceil(first / options.step);; ++k) {
        const double md = k * options.step;
        if (md > last) break;
        points.push_back(trajectory::PointAtDepth(walked, md));
      }
    }
    for (double tvd : vertical) points.push_back(trajectory::PointAtVerticalDepth(walked, tvd));
  } catch (const std::out_of_range& e) {
    throw std::invalid_argument(name + ": " + e.what());
  }

  const char sep = dialect.separator;
  std::string text;
  for (const char* column : {"JS", "JXJ", "FWJ", "CZJS", "X", "Y", "BHFW", "BHJ", "JYQL"}) {
    text += column;
    text += sep;
  }
  if (section) {
    text += "VS";
  } else {
    text.pop_back();
  }
  text += '\n';
  for (const trajectory::TrajectoryPoint& p : points) {
    const trajectory::TrajectoryTotals& t = p.totals;
    const double values[] = {p.JS,
                             p.JXJ,
                             FileAzimuth(p.FWJ, settings.declination),
                             t.CZJS,
                             t.X,
                             t.Y,
                             t.BHFW,
                             trajectory::ClosureDistance(t.X, t.Y),
                             t.JYQL,
                             trajectory::VerticalSection(t.X, t.Y, azimuth)};
    char buffer[text::kMaxNumberText + 1];
    for (std::size_t v = 0; v < std::size(values) - (section ? 0 : 1); ++v) {
      char* end = options.exact ? text::WriteExactNumber(buffer, values[v])
                                : text::WriteNumber(buffer, values[v], dialect.decimal);
      if (options.exact && dialect.decimal != '.') std::replace(buffer, end, '.', dialect.decimal);
      text.append(buffer, end);
      text += sep;
    }
    text.back() = '\n';
  }
  if (std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fflush(out) != 0) {
    throw std::runtime_error("cannot write the positions");
  }
}

AtCommand::AtCommand(CLI::App& app) {
  command_ = app.add_subcommand(
      "at", "Positions at any measured depth or vertical depth of a survey, as CSV");
  command_->add_option("FILE", options_.path, "survey CSV or LAS file (or --connection/--table)");
  command_->add_option("--connection", options_.connection,
                       "connection string of a survey table (only read)");
  command_->add_option("--table", options_.table, "the survey table");
  command_->add_option("--filter", options_.filter, "SQL condition on the table");
  command_->add_option("--md", options_.depths, "measured depths, e.g. 650,700.5");
  command_->add_option("--step", options_.step,
                       "every multiple of this length between the first and the last station");
  command_->add_option("--tvd", options_.vertical,
                       "vertical depths: the first point going down at each");
  command_->add_option("--declination", options_.declination,
                       "magnetic declination in degrees, added to every azimuth (default 0)");
  command_->add_option("--gtdjs", options_.gtdjs,
                       "reference length of the curvature, in depth units (default 30)");
  command_->add_flag("--exact", options_.exact,
                     "every number as the shortest text that reads back to the same double");
  AddWalkOptions(command_, options_.file, false);
  command_->add_option("--columns", options_.file.columns,
                       "column names: of the file (JS=MD,JXJ=Incl,FWJ=Azi; default found by "
                       "their spellings) or of the table (default JS,JXJ,FWJ)");
  AddOutputOptions(command_, options_.file);
  command_->footer(
      "Between stations the point follows the method's own curve: radius of curvature, the\n"
      "arc in the vertical plane wound on the arc in plan; minimum curvature, the circular\n"
      "arc. At a station's depth the station's own results.\n\n"
      "Examples:\n  lkrva at data/surveys/deviation-m.csv --md 650,1000 --method mc\n"
      "  lkrva at data/surveys/deviation-m.csv --step 100 --declination -2.5\n"
      "  lkrva at data/surveys/deviation-m.csv --tvd 1500\n"
      "  lkrva at --connection \"Provider=SQLite;Data Source=well.sqlite\" --table survey --md "
      "650");
}

int AtCommand::Run() {
  if (!options_.connection.empty() || !options_.table.empty()) {
    options_.table_columns = options_.file.columns;
    options_.file.columns.clear();
  }
  RunAt(options_, stdout, stderr);
  return 0;
}

std::unique_ptr<AtCommand> AddAtCommand(CLI::App& app) { return std::make_unique<AtCommand>(app); }

}  // namespace lkrva::cli
