// Reading the ~C and ~A sections of a LAS 2.0 file.
#include "csv/survey_las.hpp"

#include <array>
#include <cctype>
#include <optional>
#include <vector>

#include "csv/header_names.hpp"
#include "text/message_quote.hpp"
#include "text/number_text.hpp"

namespace lkrva::csv {

namespace {

std::string_view Trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

/// "MNEM.UNIT  value : description" → mnemonic, value, description.
struct HeaderLine {
  std::string_view mnemonic, value, description;
};

HeaderLine SplitHeaderLine(std::string_view line) {
  HeaderLine h;
  const auto dot = line.find('.');
  if (dot == std::string_view::npos) return {Trim(line), {}, {}};
  h.mnemonic = Trim(line.substr(0, dot));
  std::string_view rest = line.substr(dot + 1);
  const auto space = rest.find_first_of(" \t");  // the unit ends at the first blank
  rest = space == std::string_view::npos ? std::string_view() : rest.substr(space);
  const auto colon = rest.rfind(':');
  h.value = Trim(colon == std::string_view::npos ? rest : rest.substr(0, colon));
  if (colon != std::string_view::npos) h.description = Trim(rest.substr(colon + 1));
  return h;
}

bool SameWord(std::string_view a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) != b[i]) return false;
  }
  return i == a.size() && b[i] == '\0';
}

}  // namespace

bool LooksLikeLas(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = std::min(text.find('\n', pos), text.size());
    const std::string_view line = Trim(text.substr(pos, end - pos));
    pos = end + 1;
    if (line.empty() || line[0] == '#') continue;
    return line.size() >= 2 && line[0] == '~' && (line[1] == 'V' || line[1] == 'v');
  }
  return false;
}

SurveyFile ParseSurveyLas(std::string_view text, const std::string& name,
                          const ColumnNames& columns) {
  const std::array<const std::string*, 3> given = {&columns.depth, &columns.inclination,
                                                   &columns.azimuth};
  static constexpr std::array<const char*, 3> kRoles = {"depth", "inclination", "azimuth"};
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  SurveyFile survey;
  survey.dialect.separator = ' ';
  std::array<std::optional<std::size_t>, 3> index;
  std::size_t curves = 0;
  std::optional<double> null_value;
  char section = 0;
  std::size_t line_number = 0, curve_line = 1;
  std::size_t pos = 0;
  std::vector<std::string_view> cells;
  while (pos < text.size()) {
    const std::size_t end = std::min(text.find('\n', pos), text.size());
    const std::string_view line = Trim(text.substr(pos, end - pos));
    pos = end + 1;
    ++line_number;
    const std::string where = name + ":" + std::to_string(line_number);
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '~') {
      section = line.size() > 1
                    ? static_cast<char>(std::toupper(static_cast<unsigned char>(line[1])))
                    : '?';
      if (section == 'A') {
        for (int role = 0; role < 3; ++role) {
          if (index[role]) continue;
          throw SurveyFileError(name + ":" + std::to_string(curve_line) +
                                ": the ~C section has no " + kRoles[role] + " curve" +
                                (given[role]->empty()
                                     ? std::string(" (DEPT, INC, AZI or a description such as "
                                                   "\"Inclination\")")
                                     : " " + text::QuoteForMessage(*given[role])));
        }
      }
      continue;
    }
    if (section == 'V') {
      const HeaderLine h = SplitHeaderLine(line);
      if (SameWord(h.mnemonic, "WRAP") && SameWord(h.value, "YES")) {
        throw SurveyFileError(where + ": wrapped LAS files (WRAP. YES) are not read");
      }
    } else if (section == 'W') {
      const HeaderLine h = SplitHeaderLine(line);
      if (SameWord(h.mnemonic, "NULL")) null_value = text::ParseNumber(h.value, '.');
    } else if (section == 'C') {
      const HeaderLine h = SplitHeaderLine(line);
      curve_line = line_number;
      for (int role = 0; role < 3; ++role) {
        if (index[role]) continue;
        const bool match = given[role]->empty() ? (ColumnOf(h.mnemonic) == SurveyColumn(role) ||
                                                   ColumnOf(h.description) == SurveyColumn(role))
                                                : (IsNamed(h.mnemonic, *given[role]) ||
                                                   IsNamed(h.description, *given[role]));
        if (match) {
          index[role] = curves;
          break;
        }
      }
      ++curves;
    } else if (section == 'A') {
      cells.clear();
      std::size_t i = 0;
      while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == ',')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != ',') ++i;
        if (i > start) cells.push_back(line.substr(start, i - start));
      }
      if (cells.size() < curves) {
        throw SurveyFileError(where + ": the line has " + std::to_string(cells.size()) +
                              " values; the ~C section names " + std::to_string(curves) +
                              " curves");
      }
      std::array<std::optional<double>, 3> values;
      for (int role = 0; role < 3; ++role) {
        const std::size_t c = *index[role];
        values[role] = text::ParseNumber(cells[c], '.');
        if (!values[role]) {
          throw SurveyFileError(where + ":" + std::to_string(c + 1) + ": " +
                                text::QuoteForMessage(cells[c]) + " is not a number (" +
                                kRoles[role] + ")");
        }
        if (null_value && *values[role] == *null_value) values[role].reset();
      }
      if (!values[0]) throw SurveyFileError(where + ": the depth is missing (NULL)");
      survey.rows.push_back({*values[0], values[1], values[2]});
      survey.lines.push_back(line_number);
    }
  }
  if (section != 'A' && survey.rows.empty()) {
    throw SurveyFileError(name + ":1: the LAS file has no ~A section");
  }
  return survey;
}

}  // namespace lkrva::csv
