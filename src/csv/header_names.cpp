// Header spellings of the survey columns.
#include "csv/header_names.hpp"

#include <algorithm>
#include <cctype>
#include <initializer_list>

namespace lkrva::csv {

namespace {

bool OneOf(const std::string& name, std::initializer_list<const char*> names) {
  return std::any_of(names.begin(), names.end(), [&](const char* n) { return name == n; });
}

}  // namespace

std::string NormaliseHeader(std::string_view cell) {
  std::string name;
  for (char c : cell) {
    if (c == '[' || c == '(') break;
    name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  const auto first = name.find_first_not_of(" \t\"");
  if (first == std::string::npos) return {};
  name.erase(0, first);
  name.erase(name.find_last_not_of(" \t\"") + 1);
  return name;
}

std::optional<SurveyColumn> ColumnOf(std::string_view header) {
  const std::string name = NormaliseHeader(header);
  const std::string word = name.substr(0, name.find_first_of(" _-."));
  if (OneOf(name, {"JS", "MD", "DEPTH", "DEPT", "MEASURED DEPTH", "MEASURED_DEPTH", "MDEPTH"})) {
    return kDepth;
  }
  if (OneOf(word, {"JXJ", "INC", "INCL", "INCLINATION", "DEVI"})) return kInclination;
  if (OneOf(word, {"FWJ", "AZ", "AZI", "AZIM", "AZIMUTH"})) return kAzimuth;
  return std::nullopt;
}

bool IsNamed(std::string_view cell, const std::string& given) {
  const std::string name = NormaliseHeader(given);
  return !name.empty() && NormaliseHeader(cell) == name;
}

}  // namespace lkrva::csv
