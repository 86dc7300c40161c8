// The wells of a field: the distinct values of one column of a survey
// table, each with the condition that selects its records and its
// declination.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "data/value.hpp"

namespace lkrva::cli {

struct Well {
  std::string name;       ///< the column's value as text ("" for NULL)
  std::string condition;  ///< e.g. well = 'A-1', well = 12, well is null
  std::optional<double> declination;
  std::string problem;  ///< why the well cannot be computed (then no declination)
};

/// The condition `column` = `value`: a text quoted as SQL text with its
/// quotes doubled, a number as written exactly, NULL as "is null".
std::string WellCondition(const std::string& column, const data::Value& value);

/// The filter of one well's run: its condition, within the user's filter.
std::string WellFilter(const std::string& user_filter, const std::string& condition);

/// SELECT DISTINCT `column` FROM `table` [WHERE `filter`] ORDER BY 1, each
/// with its condition. Raises (data::DataError) when the table cannot be read.
std::vector<Well> ListWells(const std::string& connection, const std::string& table,
                            const std::string& column, const std::string& filter);

/// Every well's declination from `declination_column`, read on its records;
/// a well whose records disagree, or lack one, gets a problem instead.
void DeclinationsFromColumn(const std::string& connection, const std::string& table,
                            const std::string& column, const std::string& filter,
                            const std::string& declination_column, std::vector<Well>& wells);

/// Every well's declination from a CSV file of lines "well,declination" (a
/// first line that is no such pair is a header); a well the file does not
/// name gets a problem. Raises std::invalid_argument for a file that cannot
/// be read, a line that is no pair or a well named twice.
void DeclinationsFromFile(const std::string& path, std::vector<Well>& wells);

}  // namespace lkrva::cli
