// Finding a field's wells and their declinations.
#include "cli/field_wells.hpp"

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>

#include "data/database.hpp"
#include "data/driver.hpp"
#include "data/query.hpp"
#include "text/number_text.hpp"

namespace lkrva::cli {

std::string WellCondition(const std::string& column, const data::Value& value) {
  if (data::IsNull(value)) return column + " is null";
  if (const auto* i = std::get_if<std::int64_t>(&value)) return column + " = " + std::to_string(*i);
  if (const auto* d = std::get_if<double>(&value)) {
    std::string number;
    text::AppendExactNumber(number, *d);
    return column + " = " + number;
  }
  std::string quoted = "'";
  for (char c : std::get<std::string>(value)) {
    quoted += c;
    if (c == '\'') quoted += '\'';
  }
  return column + " = " + quoted + "'";
}

std::string WellFilter(const std::string& user_filter, const std::string& condition) {
  if (user_filter.empty()) return condition;
  return "(" + user_filter + ") and (" + condition + ")";
}

namespace {

std::string Where(const std::string& filter) { return filter.empty() ? "" : " where " + filter; }

}  // namespace

std::vector<Well> ListWells(const std::string& connection, const std::string& table,
                            const std::string& column, const std::string& filter) {
  data::Database db(connection, '.');
  // The values as the driver gives them: the column's own type decides
  // whether a value is written in the condition as a text or a number.
  const std::unique_ptr<data::Cursor> rows = db.Driver().Open(
      "select distinct " + column + " from " + table + Where(filter) + " order by 1");
  std::vector<Well> wells;
  std::vector<data::Value> row;
  while (rows->Fetch(row)) {
    if (row.empty()) break;
    Well w;
    w.name = data::ValueToText(row[0], '.');
    w.condition = WellCondition(column, row[0]);
    wells.push_back(std::move(w));
  }
  return wells;
}

void DeclinationsFromColumn(const std::string& connection, const std::string& table,
                            const std::string& column, const std::string& filter,
                            const std::string& declination_column, std::vector<Well>& wells) {
  data::Database db(connection, '.');
  data::Query q(db);
  q.Open("select " + column + " as lkrva_well, min(" + declination_column + ") as lo, max(" +
         declination_column + ") as hi, count(*) as n, count(" + declination_column +
         ") as given from " + table + Where(filter) + " group by " + column);
  struct Seen {
    double lo, hi;
    long long n, given;
  };
  std::map<std::string, Seen> seen;
  for (; !q.Eof(); q.Next()) {
    seen[q.FieldByName("lkrva_well").AsText()] = {
        q.FieldByName("lo").AsDouble(), q.FieldByName("hi").AsDouble(),
        static_cast<long long>(q.FieldByName("n").AsDouble()),
        static_cast<long long>(q.FieldByName("given").AsDouble())};
  }
  for (Well& w : wells) {
    const auto it = seen.find(w.name);
    if (it == seen.end()) {
      w.problem = "no records to read the declination from";
    } else if (it->second.given < it->second.n) {
      w.problem = std::to_string(it->second.n - it->second.given) + " of its records have no " +
                  declination_column;
    } else if (!std::isfinite(it->second.lo) || !std::isfinite(it->second.hi)) {
      w.problem = "its " + declination_column + " is no finite number";
    } else if (it->second.lo != it->second.hi) {
      w.problem = "its records disagree on " + declination_column + " (" +
                  text::FormatNumber(it->second.lo, '.') + " to " +
                  text::FormatNumber(it->second.hi, '.') + ")";
    } else {
      w.declination = it->second.lo;
    }
  }
}

namespace {

std::string Trim(const std::string& s) {
  const std::size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  const std::size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

/// A CSV cell without its quotes (a doubled quote inside is one).
std::string Unquote(const std::string& cell) {
  const std::string t = Trim(cell);
  if (t.size() < 2 || t.front() != '"' || t.back() != '"') return t;
  std::string out;
  for (std::size_t i = 1; i + 1 < t.size(); ++i) {
    out += t[i];
    if (t[i] == '"' && t[i + 1] == '"') ++i;
  }
  return out;
}

}  // namespace

void DeclinationsFromFile(const std::string& path, std::vector<Well>& wells) {
  std::ifstream in(path);
  if (!in) throw std::invalid_argument("--declinations: cannot read " + path);
  std::map<std::string, double> given;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (Trim(line).empty()) continue;
    const std::size_t comma = line.rfind(',');
    const std::optional<double> d = comma == std::string::npos
                                        ? std::nullopt
                                        : text::ParseNumber(Trim(line.substr(comma + 1)), '.');
    if (!d || !std::isfinite(*d)) {
      if (number == 1) continue;  // the header
      throw std::invalid_argument(path + ":" + std::to_string(number) +
                                  ": expected well,declination");
    }
    const std::string well = Unquote(line.substr(0, comma));
    if (!given.emplace(well, *d).second)
      throw std::invalid_argument(path + ":" + std::to_string(number) + ": the well \"" + well +
                                  "\" is named a second time");
  }
  for (Well& w : wells) {
    const auto it = given.find(w.name);
    if (it == given.end())
      w.problem = "no declination for it in " + path;
    else
      w.declination = it->second;
  }
}

}  // namespace lkrva::cli
