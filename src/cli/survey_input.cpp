// Checking, ordering, filling and loading a survey file.
#include "cli/survey_input.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>

#include "text/message_quote.hpp"
#include "text/number_text.hpp"
#include "trajectory/extended.hpp"
#include "trajectory/interpolation.hpp"

namespace lkrva::cli {

namespace {

std::string Number(double v) { return text::FormatNumber(v, '.'); }

std::vector<std::string> SplitAtCommas(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    parts.push_back(text.substr(start, comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return parts;
}

/// Collects warnings of one kind, ten at most, and counts the rest.
class WarningList {
 public:
  explicit WarningList(std::vector<std::string>& out) : out_(out) {}
  ~WarningList() {
    if (dropped_ > 0) out_.push_back("... and " + std::to_string(dropped_) + " more like it");
  }
  void Add(std::string message) {
    if (count_++ < 10) {
      out_.push_back(std::move(message));
    } else {
      ++dropped_;
    }
  }

 private:
  std::vector<std::string>& out_;
  std::size_t count_ = 0, dropped_ = 0;
};

}  // namespace

TieIn ParseTieIn(const std::string& text) {
  static const char* const kNames[] = {"measured depth",  "vertical depth", "north coordinate",
                                       "east coordinate", "inclination",    "azimuth"};
  const std::vector<std::string> parts = SplitAtCommas(text);
  if (parts.size() != 6) {
    throw std::invalid_argument("--tie-in takes six numbers MD,CZJS,X,Y,JXJ,FWJ; " +
                                text::QuoteForMessage(text) + " has " +
                                std::to_string(parts.size()));
  }
  double values[6];
  for (int i = 0; i < 6; ++i) {
    const std::optional<double> v = text::ParseNumber(parts[i], '.');
    if (!v) {
      throw std::invalid_argument("--tie-in: " + text::QuoteForMessage(parts[i]) +
                                  " is not a number (the " + kNames[i] + ")");
    }
    values[i] = *v;
  }
  return {values[0], values[1], values[2], values[3], values[4], values[5]};
}

trajectory::SurveyMethod ParseMethodOption(const std::string& text) {
  if (const auto method = trajectory::ParseSurveyMethod(text)) return *method;
  throw std::invalid_argument("--method " + text::QuoteForMessage(text) +
                              " is not known: use rc (radius of curvature) or mc (minimum "
                              "curvature)");
}

csv::ColumnNames ParseFileColumns(const std::string& text) {
  csv::ColumnNames names;
  if (text.empty()) return names;
  for (const std::string& pair : SplitAtCommas(text)) {
    const std::size_t eq = pair.find('=');
    const std::string key = pair.substr(0, eq);
    if (eq == std::string::npos || eq + 1 == pair.size()) {
      throw std::invalid_argument("--columns: " + text::QuoteForMessage(pair) +
                                  " is not KEY=NAME (JS=Depth,JXJ=Inc,FWJ=Azi)");
    }
    const std::string value = pair.substr(eq + 1);
    if (key == "JS") {
      names.depth = value;
    } else if (key == "JXJ") {
      names.inclination = value;
    } else if (key == "FWJ") {
      names.azimuth = value;
    } else if (key == "CZJS" || key == "X" || key == "Y" || key == "BHFW" || key == "BHJ" ||
               key == "JYQL") {
      // Result columns name table columns; a survey file has none to read.
    } else {
      throw std::invalid_argument("--columns: a survey file's columns are JS, JXJ and FWJ, not " +
                                  text::QuoteForMessage(key));
    }
  }
  return names;
}

std::vector<std::string> SurveyWarnings(const csv::SurveyFile& survey, const std::string& name,
                                        const WalkSettings& settings) {
  std::vector<std::string> out;
  if (!(std::fabs(settings.declination) <= 180)) {
    out.push_back("the declination " + Number(settings.declination) +
                  " lies outside -180 to 180 degrees");
  }
  if (!(settings.gtdjs > 0)) {
    out.push_back("--gtdjs " + Number(settings.gtdjs) +
                  " is not above 0: the curvatures follow it (0 for 0, negative below)");
  }
  const char* walk = settings.file_order ? "the walk follows the file (--file-order)"
                                         : "the survey is walked in ascending depth";
  {
    // One pass finds rows above their predecessor and repeats of the row
    // before; only a survey out of order needs sorting to find the repeats
    // that are not neighbours in the file.
    WarningList order(out);
    const std::size_t n = survey.rows.size();
    bool sorted = true;
    for (std::size_t i = 1; i < n; ++i) {
      const double d = survey.rows[i].JS, before = survey.rows[i - 1].JS;
      const std::string where = name + ":" + std::to_string(survey.lines[i]) + ": ";
      if (d < before) {
        sorted = false;
        order.Add(where + "depth " + Number(d) + " lies above the depth " + Number(before) +
                  " of line " + std::to_string(survey.lines[i - 1]) + " before it; " + walk);
      } else if (d == before) {
        order.Add(where + "depth " + Number(d) + " repeats that of line " +
                  std::to_string(survey.lines[i - 1]));
      }
    }
    if (!sorted) {
      std::vector<std::size_t> by_depth(n);
      std::iota(by_depth.begin(), by_depth.end(), std::size_t{0});
      std::stable_sort(by_depth.begin(), by_depth.end(), [&](std::size_t a, std::size_t b) {
        return survey.rows[a].JS < survey.rows[b].JS;
      });
      for (std::size_t j = 1; j < n; ++j) {
        const std::size_t i = by_depth[j], first = by_depth[j - 1];
        if (survey.rows[i].JS != survey.rows[first].JS || i == first + 1) continue;
        order.Add(name + ":" + std::to_string(survey.lines[i]) + ": depth " +
                  Number(survey.rows[i].JS) + " repeats that of line " +
                  std::to_string(survey.lines[first]));
      }
    }
  }
  {
    WarningList angles(out);
    for (std::size_t i = 0; i < survey.rows.size(); ++i) {
      const trajectory::PartialRecord& r = survey.rows[i];
      const std::string where = name + ":" + std::to_string(survey.lines[i]) + ": ";
      if (r.JXJ && !(*r.JXJ >= 0 && *r.JXJ <= 180)) {
        angles.Add(where + "inclination " + Number(*r.JXJ) + " at depth " + Number(r.JS) +
                   " lies outside 0 to 180 degrees");
      }
      if (r.FWJ && !(*r.FWJ >= -360 && *r.FWJ <= 720)) {
        angles.Add(where + "azimuth " + Number(*r.FWJ) + " at depth " + Number(r.JS) +
                   " lies outside -360 to 720 degrees");
      }
    }
  }
  if (settings.tie_in) {
    WarningList above(out);
    for (std::size_t i = 0; i < survey.rows.size(); ++i) {
      if (survey.rows[i].JS < settings.tie_in->JS) {
        above.Add(name + ":" + std::to_string(survey.lines[i]) + ": depth " +
                  Number(survey.rows[i].JS) + " lies above the tie-in at " +
                  Number(settings.tie_in->JS));
      }
    }
  }
  return out;
}

PreparedSurvey PrepareSurvey(csv::SurveyFile survey, const std::string& name,
                             const WalkSettings& settings, std::FILE* warnings,
                             double (*as_stored)(double)) {
  if (survey.rows.empty()) throw csv::SurveyFileError(name + ": no survey rows below the header");
  if (warnings != nullptr) {
    for (const std::string& w : SurveyWarnings(survey, name, settings)) {
      std::fprintf(warnings, "lkrva: warning: %s\n", w.c_str());
    }
  }
  PreparedSurvey p;
  const std::size_t n = survey.rows.size();
  if (settings.file_order ||
      std::is_sorted(survey.rows.begin(), survey.rows.end(),
                     [](const auto& a, const auto& b) { return a.JS < b.JS; })) {
    p.rows = std::move(survey.rows);
    p.lines = std::move(survey.lines);
  } else {
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return survey.rows[a].JS < survey.rows[b].JS;
    });
    p.rows.reserve(n);
    p.lines.reserve(n);
    for (std::size_t i : order) {
      p.rows.push_back(survey.rows[i]);
      p.lines.push_back(survey.lines[i]);
    }
  }
  p.filled.resize(n);
  for (std::size_t i = 0; i < n; ++i) p.filled[i] = !p.rows[i].complete();
  // Filling visits the rows by depth whatever their order, so it gives the
  // same readings before or after the rows are sorted.
  trajectory::FillMissingReadings(p.rows, as_stored);

  trajectory::ResetStations(p.stations, n);
  for (std::size_t k = 1; k <= n; ++k) {
    const trajectory::PartialRecord& row = p.rows[k - 1];
    trajectory::PutStation(p.stations, k, {row.JS, *row.JXJ, *row.FWJ}, settings.declination);
  }
  if (settings.tie_in) {
    const TieIn& t = *settings.tie_in;
    p.stations.JSArray[0] = t.JS;
    p.stations.JXJArray[0] = t.JXJ;
    // Corrected as PutStation corrects a record's azimuth, to the same bits.
    p.stations.FWJArray[0] = trajectory::Store(trajectory::real(t.FWJ) + settings.declination);
    p.start = {t.CZJS, t.X, t.Y, 0, 0};
  }
  return p;
}

}  // namespace lkrva::cli
