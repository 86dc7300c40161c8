// `lkrva export`: a table's nine columns as CSV.
#include "cli/export_command.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

#include "data/database.hpp"
#include "data/error.hpp"
#include "data/query.hpp"
#include "text/number_text.hpp"
#include "trajectory/vertical_section.hpp"

namespace lkrva::cli {

namespace {

/// One number in the 15-digit or the exact form, with `decimal` as its
/// decimal separator.
void AppendCell(std::string& text, double v, bool exact, char decimal) {
  if (!exact) return text::AppendNumber(text, v, decimal);
  const std::size_t start = text.size();
  text::AppendExactNumber(text, v);
  if (decimal != '.')
    std::replace(text.begin() + static_cast<std::ptrdiff_t>(start), text.end(), '.', decimal);
}

}  // namespace

std::vector<SurveyTableRow> ReadSurveyTable(const std::string& connection, const std::string& table,
                                            const std::string& filter, const SurveyColumns& c) {
  CheckTableNames(table, c);
  const std::string* names[] = {&c.JS, &c.JXJ,  &c.FWJ, &c.CZJS, &c.X,
                                &c.Y,  &c.BHFW, &c.BHJ, &c.JYQL};
  std::string sql = "SELECT ";
  for (const std::string* name : names) sql += *name + (name == names[8] ? "" : ", ");
  sql += " FROM " + table;
  if (!filter.empty()) sql += " WHERE (" + filter + ")";
  sql += " ORDER BY " + c.JS;

  std::vector<SurveyTableRow> rows;
  try {
    data::Database db(connection, '.');
    data::Query q(db);
    q.Open(sql);
    std::vector<data::Field> fields;
    for (const std::string* name : names) fields.push_back(q.FieldByName(*name));
    for (; !q.Eof(); q.Next()) {
      SurveyTableRow& row = rows.emplace_back();
      for (std::size_t i = 0; i < row.size(); ++i) {
        if (!fields[i].IsNull()) row[i] = fields[i].AsDouble();
      }
    }
  } catch (const data::DataError& e) {
    throw std::runtime_error("cannot read table " + table + ": " + e.what());
  }
  return rows;
}

std::size_t RunExport(const ExportOptions& options, std::FILE* stdout_stream) {
  const std::vector<SurveyTableRow> rows =
      ReadSurveyTable(options.connection, options.table, options.filter, options.columns);

  const SurveyColumns& c = options.columns;
  const std::string* names[] = {&c.JS, &c.JXJ,  &c.FWJ, &c.CZJS, &c.X,
                                &c.Y,  &c.BHFW, &c.BHJ, &c.JYQL};
  const char sep = options.dialect.separator, decimal = options.dialect.decimal;
  std::string text;
  for (const char* column : {"JS", "JXJ", "FWJ", "CZJS", "X", "Y", "BHFW", "BHJ", "JYQL"}) {
    if (!text.empty()) text += sep;
    text += column;
  }
  if (options.section) text += std::string(1, sep) + "VS";
  text += '\n';
  // The default section azimuth: the closure azimuth of the deepest record
  // that holds one (rows come in depth order).
  double azimuth = options.section_azimuth.value_or(0);
  if (options.section && !options.section_azimuth) {
    for (const SurveyTableRow& row : rows) {
      if (row[6]) azimuth = *row[6];
    }
  }
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const SurveyTableRow& row = rows[r];
    for (std::size_t i = 0; i < row.size() + (options.section ? 1 : 0); ++i) {
      if (i > 0) text += sep;
      if (i == row.size()) {
        if (row[4] && row[5] && std::isfinite(*row[4]) && std::isfinite(*row[5])) {
          AppendCell(text, trajectory::VerticalSection(*row[4], *row[5], azimuth), options.exact,
                     decimal);
        }
        continue;
      }
      if (!row[i]) continue;
      if (!std::isfinite(*row[i])) {
        throw std::runtime_error("cannot export table " + options.table + ": row " +
                                 std::to_string(r + 1) + " in depth order holds in column " +
                                 *names[i] + " a value that is not a finite number");
      }
      AppendCell(text, *row[i], options.exact, decimal);
    }
    text += '\n';
  }

  const bool to_stdout = options.out.empty() || options.out == "-";
  const std::string where = to_stdout ? std::string("standard output") : options.out;
  std::FILE* out = to_stdout ? stdout_stream : std::fopen(options.out.c_str(), "wb");
  if (!out) throw std::runtime_error("cannot write " + where + ": " + std::strerror(errno));
  const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  int error = written ? 0 : errno;
  if (to_stdout) {
    if (std::fflush(out) != 0 && error == 0) error = errno;
  } else if (std::fclose(out) != 0 && error == 0) {
    error = errno;
  }
  if (!written || error != 0) {
    if (!to_stdout) std::remove(options.out.c_str());
    throw std::runtime_error("cannot write " + where + ": " +
                             std::strerror(error != 0 ? error : EIO));
  }
  return rows.size();
}

}  // namespace lkrva::cli
