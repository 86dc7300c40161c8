// Reading survey CSV files.
#include "csv/survey_csv.hpp"

#include <algorithm>
#include <array>
#include <deque>
#include <exception>
#include <optional>
#include <string_view>
#include <thread>

#include "csv/file_contents.hpp"
#include "csv/header_names.hpp"
#include "csv/survey_las.hpp"
#include "text/message_quote.hpp"
#include "text/number_text.hpp"

namespace lkrva::csv {

namespace {

using Column = SurveyColumn;
constexpr std::array<const char*, 3> kColumnNames = {"depth (JS)", "inclination (JXJ)",
                                                     "azimuth (FWJ)"};

/// Splits one CSV record into cells (RFC 4180 quoting). `pos` starts at the
/// record and ends past its line break; `line` counts the breaks inside
/// quoted cells too.
class RecordReader {
 public:
  RecordReader(std::string_view text, const std::string& name, std::size_t first_line = 1,
               char separator = ',')
      : text_(text), name_(name), line_(first_line), separator_(separator) {
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;  // a UTF-8 byte-order mark
  }

  /// Where the reader stands: the text not read yet starts here.
  std::size_t position() const { return pos_; }

  bool done() const { return pos_ >= text_.size(); }
  std::size_t line() const { return line_; }

  /// Reads the next record into `cells`; returns its first line.
  std::size_t Next(std::vector<std::string_view>& cells) {
    cells.clear();
    const std::size_t first_line = line_;
    while (true) {
      std::size_t start = pos_;
      if (pos_ < text_.size() && text_[pos_] == '"') {
        scratch_.emplace_back();
        std::string& cell = scratch_.back();
        ++pos_;
        while (true) {
          if (pos_ >= text_.size()) {
            throw SurveyFileError(name_ + ":" + std::to_string(first_line) +
                                  ": a quoted cell is not closed before the end of the file");
          }
          const char c = text_[pos_++];
          if (c == '"') {
            if (pos_ < text_.size() && text_[pos_] == '"') {
              cell += '"';
              ++pos_;
            } else {
              break;
            }
          } else {
            if (c == '\n') ++line_;
            cell += c;
          }
        }
        cells.emplace_back(cell);
        while (pos_ < text_.size() && text_[pos_] != separator_ && text_[pos_] != '\n') ++pos_;
      } else {
        while (pos_ < text_.size() && text_[pos_] != separator_ && text_[pos_] != '\n') ++pos_;
        std::size_t end = pos_;
        if (end > start && text_[end - 1] == '\r') --end;
        cells.emplace_back(text_.substr(start, end - start));
      }
      if (pos_ >= text_.size()) break;
      if (text_[pos_++] == '\n') {
        ++line_;
        break;
      }
    }
    return first_line;
  }

  /// Forgets the cells that needed unquoting; call between records.
  void Recycle() { scratch_.clear(); }

 private:
  std::string_view text_;
  const std::string& name_;
  std::size_t pos_ = 0;
  std::size_t line_;
  char separator_;
  std::deque<std::string> scratch_;  // a deque keeps the views of earlier cells valid
};

bool IsBlank(const std::vector<std::string_view>& cells) {
  return std::all_of(cells.begin(), cells.end(), [](std::string_view c) {
    return c.find_first_not_of(" \t\r") == std::string_view::npos;
  });
}

bool IsEmptyCell(std::string_view cell) {
  return cell.find_first_not_of(" \t") == std::string_view::npos;
}

/// The shortest data line worth planning for ("1,2,3\n" and the like); the
/// row vectors are reserved for this many bytes a row, so they never regrow.
constexpr std::size_t kMinRowBytes = 8;

/// Survey files from this size on are read on two threads.
constexpr std::size_t kParallelBytes = 4 << 20;

/// Reads the data lines in `text` (which starts at file line `first_line`)
/// into `out`, with the three columns at `index`.
void ParseRows(std::string_view text, const std::string& name, std::size_t first_line,
               const std::array<std::size_t, 3>& index, SurveyFile& out) {
  RecordReader reader(text, name, first_line, out.dialect.separator);
  // A separator other than the comma leaves the comma free for decimals.
  const bool comma_decimals = out.dialect.separator != ',';
  std::vector<std::string_view> cells;
  cells.reserve(16);
  // Reserving more than is used costs address space only: pages that are
  // never written are never mapped.
  out.rows.reserve(text.size() / kMinRowBytes);
  out.lines.reserve(text.size() / kMinRowBytes);
  const std::size_t needed = std::max({index[0], index[1], index[2]}) + 1;
  while (!reader.done()) {
    const std::size_t line = reader.Next(cells);
    if (IsBlank(cells)) {
      reader.Recycle();
      continue;
    }
    if (cells.size() < needed) {
      throw SurveyFileError(name + ":" + std::to_string(line) + ": the line has " +
                            std::to_string(cells.size()) + " cells; the " + kColumnNames[kDepth] +
                            ", inclination and azimuth need " + std::to_string(needed));
    }
    std::array<std::optional<double>, 3> values;
    for (int column : {kDepth, kInclination, kAzimuth}) {
      const std::size_t c = index[column];
      if (IsEmptyCell(cells[c])) {
        if (column == kDepth) {
          throw SurveyFileError(name + ":" + std::to_string(line) + ":" + std::to_string(c + 1) +
                                ": the depth is missing");
        }
        continue;
      }
      values[column] = text::ParseNumber(cells[c], '.');
      if (!values[column] && comma_decimals) {
        values[column] = text::ParseNumber(cells[c], ',');
        if (values[column]) out.dialect.decimal = ',';
      }
      if (!values[column]) {
        throw SurveyFileError(name + ":" + std::to_string(line) + ":" + std::to_string(c + 1) +
                              ": " + text::QuoteForMessage(cells[c]) + " is not a number (" +
                              kColumnNames[column] + ")");
      }
    }
    out.rows.push_back({*values[kDepth], values[kInclination], values[kAzimuth]});
    out.lines.push_back(line);
    reader.Recycle();
  }
}

/// The header's columns and where the rows below it start.
struct Header {
  std::array<std::size_t, 3> index{};
  char separator = ',';
  std::size_t body = 0;  ///< offset of the text below the header
  std::size_t line = 0;  ///< its line
};

constexpr std::array<const char*, 3> kRoleNames = {"depth", "inclination", "azimuth"};
constexpr std::array<const char*, 3> kRoleKeys = {"JS", "JXJ", "FWJ"};
constexpr std::array<const char*, 3> kSpellings = {
    "JS, MD, DEPTH, MEASURED DEPTH", "JXJ, INC, INCL, INCLINATION", "FWJ, AZ, AZI, AZIM, AZIMUTH"};

/// Finds the header: the first record that, split at ',', ';' or a tab,
/// names all three columns. Throws SurveyFileError naming the missing
/// column of the record that came closest.
Header FindHeader(std::string_view text, const std::string& name, const ColumnNames& columns) {
  const std::array<const std::string*, 3> given = {&columns.depth, &columns.inclination,
                                                   &columns.azimuth};
  RecordReader reader(text, name);
  std::vector<std::string_view> cells;
  std::size_t best_count = 0, best_line = 1;
  std::array<bool, 3> best_found{};
  while (!reader.done()) {
    const std::size_t start = reader.position();
    const std::size_t line = reader.Next(cells);
    reader.Recycle();
    const std::string_view record = text.substr(start, reader.position() - start);
    for (char separator : {',', ';', '\t'}) {
      if (separator != ',' && record.find(separator) == std::string_view::npos) continue;
      RecordReader split(record, name, line, separator);
      std::vector<std::string_view> parts;
      split.Next(parts);
      std::array<std::optional<std::size_t>, 3> found;
      for (std::size_t c = 0; c < parts.size(); ++c) {
        for (int role : {kDepth, kInclination, kAzimuth}) {
          if (found[role]) continue;
          const bool match = given[role]->empty() ? ColumnOf(parts[c]) == Column(role)
                                                  : IsNamed(parts[c], *given[role]);
          if (match) {
            found[role] = c;
            break;
          }
        }
      }
      const std::size_t count = (found[0] ? 1 : 0) + (found[1] ? 1 : 0) + (found[2] ? 1 : 0);
      if (count == 3) {
        return {{*found[0], *found[1], *found[2]}, separator, reader.position(), reader.line()};
      }
      if (count > best_count) {
        best_count = count;
        best_line = line;
        best_found = {found[0].has_value(), found[1].has_value(), found[2].has_value()};
      }
    }
  }
  const bool named =
      !columns.depth.empty() || !columns.inclination.empty() || !columns.azimuth.empty();
  if (best_count == 0 && !named) {
    throw SurveyFileError(name +
                          ":1: no header line names the depth, inclination and azimuth "
                          "columns (JS, JXJ, FWJ or MD, INC, AZI)");
  }
  // Name the first column the closest header lacks.
  for (int role : {kDepth, kInclination, kAzimuth}) {
    if (best_found[role]) continue;
    const std::string where = name + ":" + std::to_string(best_count == 0 ? 1 : best_line);
    if (!given[role]->empty()) {
      throw SurveyFileError(where + ": no header line has the " + kRoleNames[role] + " column " +
                            text::QuoteForMessage(*given[role]) + " (--columns " + kRoleKeys[role] +
                            "=" + text::QuoteForMessage(*given[role]) + ")");
    }
    throw SurveyFileError(where + ": the header has no " + kRoleNames[role] + " column (" +
                          kSpellings[role] + "; --columns " + kRoleKeys[role] +
                          "=NAME names another)");
  }
  throw SurveyFileError(name + ":1: no header line names the three columns");
}

/// Whether a record right below the header is a unit row ("m;deg;deg"): its
/// depth cell holds text that is no number.
bool IsUnitRow(const std::vector<std::string_view>& cells, std::size_t depth_index) {
  if (depth_index >= cells.size() || IsEmptyCell(cells[depth_index])) return false;
  return !text::ParseNumber(cells[depth_index], '.') && !text::ParseNumber(cells[depth_index], ',');
}

}  // namespace

SurveyFile ParseSurveyCsv(std::string_view text, const std::string& name,
                          const ColumnNames& columns) {
  if (LooksLikeLas(text)) return ParseSurveyLas(text, name, columns);
  const Header header = FindHeader(text, name, columns);
  const std::array<std::size_t, 3> index = header.index;
  std::size_t body_offset = header.body, body_line = header.line;
  {
    // Skip the first non-blank record below the header when it is a unit row.
    RecordReader reader(text.substr(body_offset), name, body_line, header.separator);
    std::vector<std::string_view> cells;
    while (!reader.done()) {
      reader.Next(cells);
      if (IsBlank(cells)) continue;
      if (IsUnitRow(cells, index[kDepth])) {
        body_offset += reader.position();
        body_line = reader.line();
      }
      break;
    }
  }
  if (body_offset > text.size()) body_offset = text.size();
  const std::string_view body = text.substr(body_offset);
  SurveyFile survey;
  survey.dialect.separator = header.separator;

  // Large files without quoted cells are read in two halves at once, split
  // at a line break; the halves' errors are reported in file order.
  if (body.size() < kParallelBytes || body.find('"') != std::string_view::npos) {
    ParseRows(body, name, body_line, index, survey);
    return survey;
  }
  std::size_t split = body.find('\n', body.size() / 2);
  split = split == std::string_view::npos ? body.size() : split + 1;
  const std::string_view first = body.substr(0, split), second = body.substr(split);
  const std::size_t second_line =
      body_line + static_cast<std::size_t>(std::count(first.begin(), first.end(), '\n'));
  SurveyFile tail;
  tail.dialect = survey.dialect;
  std::exception_ptr tail_error;
  std::thread helper([&] {
    try {
      ParseRows(second, name, second_line, index, tail);
    } catch (...) {
      tail_error = std::current_exception();
    }
  });
  // Room for the second half's rows too, so appending them moves nothing.
  survey.rows.reserve(body.size() / kMinRowBytes);
  survey.lines.reserve(body.size() / kMinRowBytes);
  try {
    ParseRows(first, name, body_line, index, survey);
  } catch (...) {
    helper.join();
    throw;
  }
  helper.join();
  if (tail_error) std::rethrow_exception(tail_error);
  if (tail.dialect.decimal == ',') survey.dialect.decimal = ',';
  survey.rows.insert(survey.rows.end(), tail.rows.begin(), tail.rows.end());
  survey.lines.insert(survey.lines.end(), tail.lines.begin(), tail.lines.end());
  return survey;
}

SurveyFile ReadSurveyCsv(const std::string& path, const ColumnNames& columns) {
  std::optional<FileContents> file;
  try {
    file.emplace(path);
  } catch (const std::runtime_error& e) {
    throw SurveyFileError(e.what());
  }
  return ParseSurveyCsv(file->text(), path, columns);
}

}  // namespace lkrva::csv
