// Progress and summary of a field run.
#include "cli/field_report.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "text/number_text.hpp"

namespace lkrva::cli {

namespace {

/// 100000 as "100,000".
std::string Grouped(long long n) {
  std::string digits = std::to_string(n < 0 ? -n : n);
  for (std::size_t i = digits.size(); i > 3; i -= 3) digits.insert(i - 3, ",");
  return (n < 0 ? "-" : "") + digits;
}

std::string Duration(double seconds) {
  char text[32];
  if (seconds < 90)
    std::snprintf(text, sizeof text, "%.0f s", seconds);
  else if (seconds < 5400)
    std::snprintf(text, sizeof text, "%.0f min", seconds / 60);
  else
    std::snprintf(text, sizeof text, "%.1f h", seconds / 3600);
  return text;
}

std::string Number(const std::optional<double>& v) {
  return v ? text::FormatNumber(*v, '.') : std::string("-");
}

std::string Exact(const std::optional<double>& v) {
  if (!v) return "";
  std::string s;
  text::AppendExactNumber(s, *v);
  return s;
}

/// A CSV cell, quoted when it must be.
std::string Cell(const std::string& s) {
  if (s.find_first_of(",\"\n\r") == std::string::npos) return s;
  std::string q = "\"";
  for (char c : s) {
    q += c;
    if (c == '"') q += '"';
  }
  return q + "\"";
}

}  // namespace

FieldProgress::FieldProgress(std::size_t total, std::FILE* err, bool terminal)
    : total_(total), err_(err), terminal_(terminal) {}

double FieldProgress::Seconds() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

std::string FieldProgress::Rate() const {
  const double s = Seconds();
  std::string text =
      Grouped(static_cast<long long>(s > 0 ? static_cast<double>(stations_) / s : 0)) +
      " stations/s";
  if (done_ > 0 && done_ < total_)
    text += ", about " +
            Duration(s / static_cast<double>(done_) * static_cast<double>(total_ - done_)) +
            " left";
  return text;
}

void FieldProgress::WellEnded(const WellRow& row) {
  ++done_;
  if (row.outcome.completed)
    stations_ += row.outcome.stations;
  else
    ++failed_;
  const std::string counts = Grouped(static_cast<long long>(done_)) + "/" +
                             Grouped(static_cast<long long>(total_)) + " wells";
  if (!terminal_) {
    if (row.outcome.completed)
      std::fprintf(err_, "well %s: %s stations, %s readings filled (%s, %s)\n", row.well.c_str(),
                   Grouped(row.outcome.stations).c_str(),
                   Grouped(row.outcome.readings_filled).c_str(), counts.c_str(), Rate().c_str());
    else
      std::fprintf(err_, "well %s: failed: %s (%s)\n", row.well.c_str(), row.outcome.cause.c_str(),
                   counts.c_str());
    std::fflush(err_);
    return;
  }
  // A failure gets a line of its own above the progress line.
  if (!row.outcome.completed)
    std::fprintf(err_, "\r\033[Kwell %s: failed: %s\n", row.well.c_str(),
                 row.outcome.cause.c_str());
  const auto now = std::chrono::steady_clock::now();
  if (done_ < total_ && row.outcome.completed && now - shown_ < std::chrono::milliseconds(200))
    return;
  shown_ = now;
  std::fprintf(
      err_, "\r\033[K%s%s, %s", counts.c_str(),
      failed_ > 0 ? (" (" + Grouped(static_cast<long long>(failed_)) + " failed)").c_str() : "",
      Rate().c_str());
  std::fflush(err_);
}

void FieldProgress::Finish() {
  if (terminal_ && done_ > 0) std::fputc('\n', err_);
}

void PrintFieldSummary(const std::vector<WellRow>& rows, std::FILE* out) {
  std::size_t width = 4;
  for (const WellRow& r : rows) width = std::max(width, r.well.size());
  width = std::min<std::size_t>(width, 40);
  const int w = static_cast<int>(width);
  std::fprintf(out, "%-*s %10s %7s %12s %14s %14s %14s\n", w, "well", "stations", "filled",
               "bottom depth", "CZJS", "X", "Y");
  for (const WellRow& r : rows) {
    const WellOutcome& o = r.outcome;
    if (!o.completed) {
      std::fprintf(out, "%-*s failed: %s\n", w, r.well.c_str(), o.cause.c_str());
      continue;
    }
    std::fprintf(out, "%-*s %10s %7s %12s %14s %14s %14s\n", w, r.well.c_str(),
                 Grouped(o.stations).c_str(), Grouped(o.readings_filled).c_str(),
                 Number(o.depth).c_str(), Number(o.czjs).c_str(), Number(o.x).c_str(),
                 Number(o.y).c_str());
  }
}

void WriteFieldSummaryCsv(const std::vector<WellRow>& rows, const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (f == nullptr) throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
  std::fputs("well,status,stations,filled,depth,CZJS,X,Y,cause\n", f);
  for (const WellRow& r : rows) {
    const WellOutcome& o = r.outcome;
    const std::string line = Cell(r.well) + "," + (o.completed ? "completed" : "failed") + "," +
                             std::to_string(o.stations) + "," + std::to_string(o.readings_filled) +
                             "," + Exact(o.depth) + "," + Exact(o.czjs) + "," + Exact(o.x) + "," +
                             Exact(o.y) + "," + Cell(o.cause) + "\n";
    std::fputs(line.c_str(), f);
  }
  if (std::fclose(f) != 0)
    throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
}

}  // namespace lkrva::cli
