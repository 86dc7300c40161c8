// The line protocol between `lkrva field` and its workers.
#include "cli/field_protocol.hpp"

#include <charconv>

#include "text/number_text.hpp"

namespace lkrva::cli {

std::string EscapeField(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string UnescapeField(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\' || i + 1 == field.size()) {
      out += field[i];
      continue;
    }
    const char c = field[++i];
    out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
  }
  return out;
}

std::string JoinLine(const std::vector<std::string>& fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line += '\t';
    line += EscapeField(fields[i]);
  }
  line += '\n';
  return line;
}

std::vector<std::string> SplitLine(std::string_view line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(UnescapeField(line.substr(start, tab - start)));
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

namespace {

std::optional<long long> Integer(const std::string& text) {
  long long v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

/// Every bit of the double, or an empty field for none.
std::string Exact(const std::optional<double>& v) {
  if (!v) return "";
  std::string s;
  text::AppendExactNumber(s, *v);
  return s;
}

std::optional<double> ReadExact(const std::string& field) {
  if (field.empty()) return std::nullopt;
  return text::ParseNumber(field, '.');
}

}  // namespace

std::string FormatTable(const FieldTable& t) {
  return JoinLine({"table", t.connection, t.table, t.columns, Exact(t.gtdjs)});
}

std::optional<FieldTable> ParseTable(std::string_view line) {
  const std::vector<std::string> f = SplitLine(line);
  if (f.size() != 5 || f[0] != "table") return std::nullopt;
  const std::optional<double> gtdjs = ReadExact(f[4]);
  if (!gtdjs) return std::nullopt;
  return FieldTable{f[1], f[2], f[3], *gtdjs};
}

std::string FormatJob(const WellJob& job) {
  return JoinLine({"job", std::to_string(job.id), job.declination, job.filter});
}

std::optional<WellJob> ParseJob(std::string_view line) {
  const std::vector<std::string> f = SplitLine(line);
  if (f.size() != 4 || f[0] != "job") return std::nullopt;
  const auto id = Integer(f[1]);
  if (!id) return std::nullopt;
  return WellJob{*id, f[2], f[3]};
}

std::string FormatOutcome(const WellOutcome& o) {
  return JoinLine({"well", std::to_string(o.id), o.completed ? "completed" : "failed",
                   std::to_string(o.stations), std::to_string(o.results_written),
                   std::to_string(o.readings_filled), o.cause});
}

std::optional<WellOutcome> ParseOutcome(std::string_view line) {
  const std::vector<std::string> f = SplitLine(line);
  if (f.size() != 7 || f[0] != "well") return std::nullopt;
  const auto id = Integer(f[1]);
  const auto stations = Integer(f[3]);
  const auto written = Integer(f[4]);
  const auto filled = Integer(f[5]);
  if (!id || !stations || !written || !filled) return std::nullopt;
  WellOutcome o;
  o.id = *id;
  o.completed = f[2] == "completed";
  o.stations = *stations;
  o.results_written = *written;
  o.readings_filled = *filled;
  o.cause = f[6];
  return o;
}

std::string FormatBottom(const WellOutcome& o) {
  return JoinLine(
      {"bottom", std::to_string(o.id), Exact(o.depth), Exact(o.czjs), Exact(o.x), Exact(o.y)});
}

bool ParseBottom(std::string_view line, WellOutcome& o) {
  const std::vector<std::string> f = SplitLine(line);
  if (f.size() != 6 || f[0] != "bottom" || Integer(f[1]) != o.id) return false;
  o.depth = ReadExact(f[2]);
  o.czjs = ReadExact(f[3]);
  o.x = ReadExact(f[4]);
  o.y = ReadExact(f[5]);
  return true;
}

}  // namespace lkrva::cli
