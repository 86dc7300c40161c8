// A survey file made ready for a walk: checked, ordered, filled, tied in.
// Shared by compute, at and plot, so the three walk the same stations.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "csv/survey_csv.hpp"
#include "trajectory/accumulation.hpp"
#include "trajectory/stations.hpp"
#include "trajectory/survey_method.hpp"

namespace lkrva::cli {

/// The station a walk starts from instead of the wellhead: measured depth,
/// vertical depth, north and east coordinates, inclination and azimuth (a
/// reading like the others: the declination is added to it).
struct TieIn {
  double JS = 0, CZJS = 0, X = 0, Y = 0, JXJ = 0, FWJ = 0;
};

/// "MD,CZJS,X,Y,JXJ,FWJ": six numbers with a point. Throws
/// std::invalid_argument naming the value that is wrong.
TieIn ParseTieIn(const std::string& text);

/// "rc" or "mc" (also the long names). Throws std::invalid_argument.
trajectory::SurveyMethod ParseMethodOption(const std::string& text);

/// "JS=Depth,JXJ=Inc,FWJ=Azi" for a survey file: the input columns only.
/// Throws std::invalid_argument for another key.
csv::ColumnNames ParseFileColumns(const std::string& text);

/// How a survey file is walked.
struct WalkSettings {
  double declination = 0;  ///< CPJ, degrees added to every azimuth
  double gtdjs = 30;       ///< reference length of the curvature
  trajectory::SurveyMethod method = trajectory::SurveyMethod::kRadiusOfCurvature;
  std::optional<TieIn> tie_in;
  bool file_order = false;  ///< walk the rows as the file orders them, not by depth
};

/// The warnings a survey deserves before it is walked, each naming its
/// row by file line and depth: depths out of order or repeated, an
/// inclination outside 0–180, an azimuth outside −360–720, rows above the
/// tie-in; a declination outside ±180 and a gtdjs not above 0. At most ten
/// of each kind, then how many more. The computation is not changed by
/// any of them.
std::vector<std::string> SurveyWarnings(const csv::SurveyFile& survey, const std::string& name,
                                        const WalkSettings& settings);

/// A survey ready to walk. Rows are in walk order.
struct PreparedSurvey {
  std::vector<trajectory::PartialRecord> rows;  ///< every reading present
  std::vector<std::size_t> lines;               ///< file line of each row
  std::vector<bool> filled;                     ///< whether the row lacked a reading
  trajectory::StationArrays stations;           ///< station 0 the wellhead or the tie-in
  trajectory::TrajectoryTotals start;           ///< the totals at station 0
};

/// Prints SurveyWarnings to `warnings` ("lkrva: warning: ..."), orders the
/// rows by ascending depth (stable; unless settings.file_order), fills the
/// missing readings (`as_stored` as FillMissingReadings takes it) and loads
/// the stations. Throws csv::SurveyFileError for a survey without rows.
PreparedSurvey PrepareSurvey(csv::SurveyFile survey, const std::string& name,
                             const WalkSettings& settings, std::FILE* warnings,
                             double (*as_stored)(double) = nullptr);

}  // namespace lkrva::cli
