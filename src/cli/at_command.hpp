// `lkrva at`: positions at any measured or vertical depth of a survey file.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include <CLI/CLI.hpp>

#include "cli/survey_options.hpp"

namespace lkrva::cli {

struct AtOptions {
  std::string path;           ///< the survey file; or the table below
  std::string connection;     ///< a survey table's connection string
  std::string table;          ///< the table, only read
  std::string filter;         ///< an SQL condition on the table
  std::string table_columns;  ///< the table's column names (JS=...,JXJ=...,FWJ=...)
  double declination = 0;
  double gtdjs = 30;
  std::string depths;    ///< "650,700.5": measured depths
  double step = 0;       ///< every multiple of it between the first and the last station
  std::string vertical;  ///< "600,612.5": vertical depths
  bool exact = false;
  SurveyFileOptions file;
};

/// Walks the survey (a file, or the readings of a table, which is only
/// read) and writes, as CSV, one line per depth asked for:
/// JS,JXJ,FWJ,CZJS,X,Y,BHFW,BHJ,JYQL (and VS), FWJ without the declination
/// in [0, 360). Throws std::invalid_argument for bad options,
/// csv::SurveyFileError for a bad file, std::out_of_range (as
/// std::invalid_argument) for a depth outside the survey.
void RunAt(const AtOptions& options, std::FILE* out, std::FILE* warnings);

/// The subcommand, added to `app`; Run() after parsing when Parsed().
class AtCommand {
 public:
  explicit AtCommand(CLI::App& app);
  bool Parsed() const { return command_->parsed(); }
  int Run();

 private:
  CLI::App* command_;
  AtOptions options_;
};

std::unique_ptr<AtCommand> AddAtCommand(CLI::App& app);

}  // namespace lkrva::cli
