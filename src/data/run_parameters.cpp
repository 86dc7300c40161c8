// Checking a run's columns and statement texts before anything is opened.
#include "data/run_parameters.hpp"

#include <cctype>
#include <iterator>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>

#include "data/error.hpp"
#include "data/filter.hpp"
#include "text/message_quote.hpp"

namespace lkrva::data {
namespace {

struct NamedColumn {
  const char* role;  // the parameter: JS, JXJ, ..., JYQL
  const std::string& name;
  const char* what;  // for input columns: what they hold
};

std::string Label(const NamedColumn& c) { return std::string(c.role) + "=" + c.name; }

/// `s` quoted for a message (a long text by its beginning), a NUL shown as
/// \0: a message is a C string too.
std::string Quoted(std::string_view s) {
  std::string shown;
  for (char c : s) {
    if (c == '\0')
      shown += "\\0";
    else
      shown += c;
  }
  return text::QuoteForMessage(shown);
}

bool IsBlank(std::string_view s) {
  for (char c : s)
    if (!std::isspace(static_cast<unsigned char>(c))) return false;
  return true;
}

/// What ";", "--", "/*" or a NUL at `i` of `text` would do to a statement,
/// or nothing when none stands there.
std::optional<std::string> StatementBreak(std::string_view text, std::size_t i) {
  const char c = text[i];
  const char next = i + 1 < text.size() ? text[i + 1] : '\0';
  if (c == '\0') return "a NUL character would end the statement there";
  if (c == ';') return "\";\" would end the statement";
  if ((c == '-' && next == '-') || (c == '/' && next == '*'))
    return Quoted(text.substr(i, 2)) + " would turn the rest of the statement into a comment";
  return std::nullopt;
}

/// The first thing in a table or column name that would change the
/// statement it goes into, or nothing.
std::optional<std::string> NameHazard(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (auto hazard = StatementBreak(text, i)) return hazard;
    if (text[i] == '\'')
      return "a quote ' would begin a text that takes in the rest of the statement";
  }
  // A quoted name must end: an open quote would take in what follows.
  for (std::size_t i = 0; i < text.size();) {
    const char open = text[i];
    if (open != '"' && open != '[' && open != '`') {
      ++i;
      continue;
    }
    const char close = open == '[' ? ']' : open;
    std::size_t end = text.find(close, i + 1);
    // A doubled quote inside "..." or `...` stands for one.
    while (end != std::string_view::npos && close != ']' && end + 1 < text.size() &&
           text[end + 1] == close)
      end = text.find(close, end + 2);
    if (end == std::string_view::npos)
      return std::string("the ") + open +
             " is never closed, so the name would take in the rest "
             "of the statement";
    i = end + 1;
  }
  return std::nullopt;
}

/// ";", "--", "/*" or a NUL outside the filter's 'texts', "names" and
/// [names], which the filter language would refuse too, but less plainly.
std::optional<std::string> FilterBreak(std::string_view f) {
  for (std::size_t i = 0; i < f.size();) {
    const char c = f[i];
    if (c == '\'') {
      for (++i; i < f.size(); ++i) {
        if (f[i] != '\'') continue;
        if (i + 1 < f.size() && f[i + 1] == '\'') {
          ++i;
          continue;
        }
        break;
      }
      ++i;
      continue;
    }
    if (c == '"' || c == '[') {
      const std::size_t end = f.find(c == '[' ? ']' : '"', i + 1);
      i = end == std::string_view::npos ? f.size() : end + 1;
      continue;
    }
    if (auto hazard = StatementBreak(f, i))
      return *hazard + " (at position " + std::to_string(i + 1) + ")";
    ++i;
  }
  return std::nullopt;
}

/// What a column name inside the filter must not hold: the language lets
/// a [name] or "name" hold anything but its closing character, and not
/// every database reads such a name as one name.
std::optional<std::string> FilterNameHazard(std::string_view name) {
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (auto hazard = StatementBreak(name, i)) return hazard;
    const char c = name[i];
    if (c == '\'' || c == '"' || c == '[' || c == ']' || c == '`')
      return std::string("a ") + c + " in a name is read differently by different databases";
  }
  return std::nullopt;
}

void CheckFilter(const std::string& filter) {
  // No filter; a blank one goes to the database as it always has, which
  // refuses it ("数据初始化失败！").
  if (filter.empty() || IsBlank(filter)) return;
  const std::string where = "filter " + Quoted(filter) + ": ";
  if (auto hazard = FilterBreak(filter)) throw DataError(where + *hazard);
  const Filter parsed = Filter::Parse(filter);  // says where a text is no filter
  for (const Filter::Node& n : parsed.Nodes()) {
    if (n.kind != Filter::Kind::kCompare && n.kind != Filter::Kind::kLike &&
        n.kind != Filter::Kind::kIsNull)
      continue;
    if (auto hazard = FilterNameHazard(n.column))
      throw DataError(where + "the column name " + Quoted(n.column) + ": " + *hazard);
    const auto* text = std::get_if<std::string>(&n.literal);
    if (text == nullptr) continue;
    if (text->find('\0') != std::string::npos)
      throw DataError(where + "a NUL character in a text would end the statement there");
    if (text->find("\\'") != std::string::npos || (!text->empty() && text->back() == '\\'))
      throw DataError(where + "the text " + Quoted(*text) +
                      " has a backslash before a quote, which some databases read as a quote "
                      "inside the text, so the text would end elsewhere");
  }
}

}  // namespace

std::string ColumnKey(const std::string& name) {
  std::string_view s = name;
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  std::string key;
  if (s.size() >= 2 &&
      ((s.front() == '[' && s.back() == ']') || (s.front() == '"' && s.back() == '"') ||
       (s.front() == '`' && s.back() == '`'))) {
    const char quote = s.front();
    s = s.substr(1, s.size() - 2);
    for (std::size_t i = 0; i < s.size(); ++i) {
      key += s[i];
      if (quote != '[' && s[i] == quote && i + 1 < s.size() && s[i + 1] == quote) ++i;
    }
  } else {
    key = std::string(s);
  }
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

void CheckColumns(const params::ParameterSet& p) {
  const NamedColumn inputs[] = {
      {"JS", p.JS, "depth"}, {"JXJ", p.JXJ, "inclination"}, {"FWJ", p.FWJ, "azimuth"}};
  const NamedColumn results[] = {{"CZJS", p.CZJS, nullptr}, {"X", p.X, nullptr},
                                 {"Y", p.Y, nullptr},       {"BHFW", p.BHFW, nullptr},
                                 {"BHJ", p.BHJ, nullptr},   {"JYQL", p.JYQL, nullptr}};
  auto same = [](const NamedColumn& a, const NamedColumn& b) {
    return !a.name.empty() && !b.name.empty() && ColumnKey(a.name) == ColumnKey(b.name);
  };
  for (const NamedColumn& r : results)
    for (const NamedColumn& in : inputs)
      if (same(r, in))
        throw DataError("the result column " + Label(r) + " is the " + in.what + " column" +
                        (in.name == in.role ? "" : " " + Label(in)) +
                        ": results written there would overwrite the survey");
  for (std::size_t a = 0; a < std::size(results); ++a)
    for (std::size_t b = a + 1; b < std::size(results); ++b)
      if (same(results[a], results[b]))
        throw DataError("the result columns " + Label(results[a]) + " and " + Label(results[b]) +
                        " are one column: one result would overwrite the other");
  for (std::size_t a = 0; a < std::size(inputs); ++a)
    for (std::size_t b = a + 1; b < std::size(inputs); ++b)
      if (same(inputs[a], inputs[b]))
        throw DataError("the input columns " + Label(inputs[a]) + " and " + Label(inputs[b]) +
                        " are one column: a filled reading would overwrite the other input");
}

void CheckStatementTexts(const params::ParameterSet& p) {
  if (auto hazard = NameHazard(p.Tablename))
    throw DataError("the table name " + Quoted(p.Tablename) + ": " + *hazard);
  const std::pair<const char*, const std::string*> columns[] = {
      {"JS", &p.JS}, {"JXJ", &p.JXJ},   {"FWJ", &p.FWJ}, {"CZJS", &p.CZJS}, {"X", &p.X},
      {"Y", &p.Y},   {"BHFW", &p.BHFW}, {"BHJ", &p.BHJ}, {"JYQL", &p.JYQL}};
  for (const auto& [role, name] : columns)
    if (auto hazard = NameHazard(*name))
      throw DataError(std::string("the column ") + role + "=" + Quoted(*name) + ": " + *hazard);
  CheckFilter(p.FilterStr);
}

void CheckRunParameters(const params::ParameterSet& p) {
  CheckColumns(p);
  CheckStatementTexts(p);
}

}  // namespace lkrva::data
