// Survey files in CSV: reading readings in, writing trajectories out.
#pragma once

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "trajectory/interpolation.hpp"

namespace lkrva::csv {

/// A CSV file that cannot be read as a survey. what() names the file, the
/// line and, where there is one, the column: "survey.csv:12:3: ...".
class SurveyFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// How a CSV file writes its cells: the separator (',', ';' or a tab) and
/// the decimal separator of its numbers ('.' or ',').
struct CsvDialect {
  char separator = ',';
  char decimal = '.';
};

/// The header names of the depth, inclination and azimuth columns a user
/// gives (`--columns JS=MD,JXJ=Incl,FWJ=Azi`); an empty name is found by its
/// common spellings.
struct ColumnNames {
  std::string depth;
  std::string inclination;
  std::string azimuth;
};

/// A survey read from CSV, rows in file order.
struct SurveyFile {
  std::vector<trajectory::PartialRecord> rows;
  std::vector<std::size_t> lines;  ///< the file line of each row, from 1
  CsvDialect dialect;              ///< as the file wrote it
};

/// Reads the survey in `path`. The header is the first line that names a
/// depth, an inclination and an azimuth column, case-insensitively and with a
/// unit in brackets or parentheses such as "[m]" or "( deg )" ignored: JS, MD,
/// DEPTH, DEPT, MEASURED DEPTH; JXJ, INC, INCL, INCLINATION, DEVI; FWJ, AZ, AZI,
/// AZIM, AZIMUTH, also followed by a qualifier ("Azimuth Grid", "Azi True"),
/// or the names in `columns`. The separator is the first of ',', ';' and
/// tab that splits such a header; with ';' or tab a number may use a
/// decimal comma. A line right below the header whose depth cell is text
/// (a unit row: "m;deg;deg") is skipped. Lines above the header are a
/// preamble; other columns are ignored. An empty inclination or azimuth
/// cell is a missing reading; the depth must be there. A LAS 2.0 file (its
/// first section "~V") is read from its ~C curves and ~A data, the NULL
/// value of ~W a missing reading. Throws SurveyFileError; without a header
/// its message names the column that is missing.
SurveyFile ReadSurveyCsv(const std::string& path, const ColumnNames& columns = {});

/// Parses CSV text already in memory; `name` stands for the file in messages.
SurveyFile ParseSurveyCsv(std::string_view text, const std::string& name,
                          const ColumnNames& columns = {});

}  // namespace lkrva::csv
