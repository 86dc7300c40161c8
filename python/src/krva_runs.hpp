// `table` and `record` of the Python package: runs of the KRVA server through its exports.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "lkrva/lkrva.h"

namespace lkrva::python {

/// A run the server made and failed, or refused to make: what() is the
/// cause (the run report's, else the server's message).
class RunFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// What transparameter takes: the connection, table, filter and the nine
/// column names in the order JS, JXJ, FWJ, CZJS, X, Y, BHFW, BHJ, JYQL.
struct RunParameters {
  std::string connection;
  std::string table;
  std::string filter;
  std::array<std::string, 9> columns;
  double declination = 0;  ///< answered to the server's prompt, exactly
  double gtdjs = 30;
  // The method and the tie-in hold for this run only: the server's defaults
  // (radius of curvature, from the wellhead) are set back after it, whatever
  // its end, so that later runs of the process are unaffected.
  /// LKRVA_METHOD_RADIUS_OF_CURVATURE or LKRVA_METHOD_MINIMUM_CURVATURE.
  std::uint32_t method = LKRVA_METHOD_RADIUS_OF_CURVATURE;
  /// The station the run starts from instead of the wellhead: MD, CZJS, X,
  /// Y, JXJ, FWJ (the azimuth a reading, the declination added to it).
  std::optional<std::array<double, 6>> tie_in;
};

/// How a whole-table run ended, and the table it left, read back.
struct TableOutcome {
  std::int64_t records = 0;          ///< records the run read
  std::int64_t results_written = 0;  ///< records that hold this run's results
  std::int64_t readings_filled = 0;  ///< records whose missing readings were filled
  /// The nine columns (order of RunParameters::columns) of the records the
  /// filter selects, in ascending depth; NaN for NULL.
  std::array<std::vector<double>, 9> columns;
};

/// transparameter, then mathtable, then the table read back. Throws
/// RunFailure with the cause when the server refused the parameters or the
/// run failed, std::runtime_error when the table cannot be read back.
TableOutcome RunTable(const RunParameters& p);

/// transparameter, then mathrecord at depth `JS` (a station's depth,
/// exactly): JXJ, FWJ, CZJS, BHJ, BHFW, X, Y, JYQL as mathrecord hands them
/// out. Throws RunFailure with the cause when no result came back.
std::array<double, 8> RunRecord(const RunParameters& p, double JS);

}  // namespace lkrva::python
