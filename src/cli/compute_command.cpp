// `lkrva compute`: CSV in, trajectory CSV out.
#include "cli/compute_command.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/ordered_chunks.hpp"

#include "csv/survey_csv.hpp"
#include "text/number_text.hpp"
#include "trajectory/interpolation.hpp"
#include "trajectory/stations.hpp"
#include "trajectory/vertical_section.hpp"
#include "trajectory/walker.hpp"

namespace lkrva::cli {

namespace {

/// Rows per output chunk: about 1 MB of text, large enough that handing
/// chunks between threads costs nothing.
constexpr std::size_t kChunkRows = 8192;

/// How many chunks the walk may run ahead of the output.
constexpr std::size_t kChunksAhead = 8;

/// A filled reading as a table holds it: written as 15-digit text and read
/// back. Filling with it makes a survey give the same numbers through a
/// table and through CSV.
double AsStored(double v) { return text::AsWrittenNumber(v); }

/// One number in the 15-digit or the exact form, with `decimal` as its
/// decimal separator.
char* WriteCell(char* p, double v, bool exact, char decimal) {
  if (!exact) return text::WriteNumber(p, v, decimal);
  char* end = text::WriteExactNumber(p, v);
  if (decimal != '.') std::replace(p, end, '.', decimal);
  return end;
}

/// The closure azimuth of the deepest station of a walk (the first of
/// equal depths).
double DeepestClosureAzimuth(const trajectory::StationArrays& stations, double gtdjs,
                             trajectory::SurveyMethod method,
                             const trajectory::TrajectoryTotals& start) {
  trajectory::TrajectoryWalker walker(stations, gtdjs, method, start);
  double deepest = -std::numeric_limits<double>::infinity(), azimuth = 0;
  while (walker.next() <= stations.last()) {
    const trajectory::TrajectoryTotals& t = walker.Advance();
    if (stations.JSArray[walker.station()] > deepest) {
      deepest = stations.JSArray[walker.station()];
      azimuth = t.BHFW;
    }
  }
  return azimuth;
}

/// The survey of `path`, or of standard input when `path` is "-" (named
/// "<stdin>" in messages), so the tool can stand in a pipeline.
csv::SurveyFile ReadSurvey(const std::string& path, const std::string& name,
                           const csv::ColumnNames& columns) {
  if (path != "-") return csv::ReadSurveyCsv(path, columns);
  std::string text;
  char buffer[1 << 16];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) text.append(buffer, got);
  if (std::ferror(stdin)) {
    throw csv::SurveyFileError(name + ": cannot be read: " + std::strerror(errno));
  }
  return csv::ParseSurveyCsv(text, name, columns);
}

}  // namespace

void RunCompute(const ComputeOptions& options, std::FILE* out, std::FILE* warnings) {
  const std::string name = options.path == "-" ? "<stdin>" : options.path;
  const WalkSettings settings{options.declination, options.gtdjs, options.method, options.tie_in,
                              options.file_order};
  const PreparedSurvey survey = PrepareSurvey(ReadSurvey(options.path, name, options.columns), name,
                                              settings, warnings, AsStored);
  const std::size_t n = survey.rows.size();
  const trajectory::StationArrays& stations = survey.stations;
  // A survey whose results overflow is refused before the first line goes
  // out, so a failure never leaves a CSV that merely stops part-way. Real
  // surveys are cleared by bounds on their values without a second walk.
  if (const auto bad = trajectory::FirstNonFiniteStation(stations, options.gtdjs, options.method,
                                                         survey.start)) {
    const trajectory::NonFiniteResult error(
        bad->station, text::FormatNumber(survey.rows[bad->station - 1].JS, '.'), bad->quantity);
    throw std::runtime_error(name + ":" + std::to_string(survey.lines[bad->station - 1]) + ": " +
                             error.what());
  }
  const double section_azimuth =
      !options.section ? 0
      : options.section_azimuth
          ? *options.section_azimuth
          : DeepestClosureAzimuth(stations, options.gtdjs, options.method, survey.start);
  const char sep = options.output.separator, decimal = options.output.decimal;

  // The walk is sequential; writing numbers as text costs more than the walk
  // itself, so chunks of walked stations are formatted on a second thread
  // while the walk goes on, and by both threads once it is done. The walk
  // runs at most kChunksAhead chunks ahead of the output, so the totals need
  // only that many chunks of memory, however long the survey.
  std::vector<trajectory::TrajectoryTotals> totals(kChunksAhead * kChunkRows);
  std::atomic<std::size_t> walked{0};   // stations walked and stored
  std::atomic<std::size_t> written{0};  // chunks written out
  const std::size_t chunks = (n + kChunkRows - 1) / kChunkRows;
  auto publish = [&](std::size_t count) {
    walked.store(count, std::memory_order_release);
    walked.notify_all();
  };
  auto wait_until = [](std::atomic<std::size_t>& counter, std::size_t value) {
    for (std::size_t seen = counter.load(std::memory_order_acquire); seen < value;
         seen = counter.load(std::memory_order_acquire)) {
      counter.wait(seen, std::memory_order_acquire);
    }
  };
  auto slot = [&](std::size_t i) -> trajectory::TrajectoryTotals& {
    return totals[i % totals.size()];
  };
  auto walk = [&] {
    try {
      trajectory::TrajectoryWalker walker(stations, options.gtdjs, options.method, survey.start);
      for (std::size_t i = 0; i < n; ++i) {
        if (i % kChunkRows == 0 && i / kChunkRows >= kChunksAhead) {
          wait_until(written, i / kChunkRows - kChunksAhead + 1);  // its slot is free again
        }
        slot(i) = walker.Advance();
        if ((i + 1) % kChunkRows == 0) publish(i + 1);
      }
      publish(n);
    } catch (...) {
      publish(n);  // release the formatters; the failure stops them before they write
      throw;
    }
  };
  auto ready = [&](std::size_t chunk) {
    wait_until(walked, std::min(n, (chunk + 1) * kChunkRows));
  };
  // A failure on the output side must not leave the walk waiting for chunks
  // that will never be written.
  auto release_walk = [&] {
    written.store(chunks + kChunksAhead, std::memory_order_release);
    written.notify_all();
  };
  auto format = [&](std::size_t chunk, std::string& text) {
    if (chunk == 0) {
      for (const char* column : {"JS", "JXJ", "FWJ", "CZJS", "X", "Y", "BHFW", "BHJ", "JYQL"}) {
        text += column;
        text += sep;
      }
      if (options.section) {
        text += "VS";
      } else {
        text.pop_back();
      }
      text += '\n';
    }
    const std::size_t end = std::min(n, (chunk + 1) * kChunkRows);
    for (std::size_t i = chunk * kChunkRows; i < end; ++i) {
      const trajectory::PartialRecord& row = survey.rows[i];
      const trajectory::TrajectoryTotals& t = slot(i);
      const double values[] = {
          row.JS,   *row.JXJ,
          *row.FWJ, t.CZJS,
          t.X,      t.Y,
          t.BHFW,   trajectory::ClosureDistance(t.X, t.Y),
          t.JYQL,   options.section ? trajectory::VerticalSection(t.X, t.Y, section_azimuth) : 0};
      char line[std::size(values) * (text::kMaxNumberText + 1)];
      char* p = line;
      for (std::size_t v = 0; v < std::size(values) - (options.section ? 0 : 1); ++v) {
        p = WriteCell(p, values[v], options.exact, decimal);
        *p++ = sep;
      }
      p[-1] = '\n';
      try {
        text.append(line, p);
      } catch (...) {
        release_walk();
        throw;
      }
    }
  };
  auto write = [&](const std::string& text) {
    if (std::fwrite(text.data(), 1, text.size(), out) != text.size()) {
      release_walk();
      throw std::runtime_error(std::string("cannot write the trajectory: ") + std::strerror(errno));
    }
    written.fetch_add(1, std::memory_order_release);
    written.notify_all();
  };
  FormatInOrder(chunks, 2, walk, ready, format, write);
  if (std::fflush(out) != 0) {
    throw std::runtime_error(std::string("cannot write the trajectory: ") + std::strerror(errno));
  }
}

}  // namespace lkrva::cli
