// Shared survey-file options of compute, at and plot.
#include "cli/survey_options.hpp"

#include <stdexcept>

#include "text/message_quote.hpp"
#include "text/number_text.hpp"

namespace lkrva::cli {

void AddWalkOptions(CLI::App* command, SurveyFileOptions& options, bool columns) {
  command->add_option("--method", options.method,
                      "rc: radius of curvature (default, as the server computes); mc: minimum "
                      "curvature, with the dogleg severity per --gtdjs as JYQL");
  command->add_option("--tie-in", options.tie_in,
                      "MD,CZJS,X,Y,JXJ,FWJ: start the walk from this station instead of the "
                      "wellhead (its azimuth takes the declination like the others)");
  command->add_flag("--file-order", options.file_order,
                    "walk the rows in file order instead of ascending depth");
  if (columns) {
    command->add_option("--columns", options.columns,
                        "the file's column names, e.g. JS=MD,JXJ=Incl,FWJ=Azi (default: found "
                        "by their common spellings)");
  }
}

void AddOutputOptions(CLI::App* command, SurveyFileOptions& options) {
  command->add_option("--section-azimuth", options.section,
                      "add a vertical-section column VS at this azimuth in degrees, or 'closure' "
                      "for the closure azimuth of the deepest station");
  command->add_option("--separator", options.separator, "comma (default), semicolon or tab")
      ->check(CLI::IsMember({"comma", "semicolon", "tab"}));
  command->add_flag("--decimal-comma", options.decimal_comma,
                    "write numbers with a decimal comma (needs --separator semicolon or tab)");
}

WalkSettings ResolveWalk(const SurveyFileOptions& options, double declination, double gtdjs) {
  WalkSettings settings;
  settings.declination = declination;
  settings.gtdjs = gtdjs;
  settings.method = ParseMethodOption(options.method);
  if (!options.tie_in.empty()) settings.tie_in = ParseTieIn(options.tie_in);
  settings.file_order = options.file_order;
  return settings;
}

csv::CsvDialect OutputDialect(const SurveyFileOptions& options) {
  csv::CsvDialect dialect;
  dialect.separator = options.separator == "semicolon" ? ';'
                      : options.separator == "tab"     ? '\t'
                                                       : ',';
  if (options.decimal_comma) {
    if (dialect.separator == ',') {
      throw std::invalid_argument(
          "--decimal-comma needs --separator semicolon or tab: a comma cannot separate both");
    }
    dialect.decimal = ',';
  }
  return dialect;
}

void ResolveSection(const SurveyFileOptions& options, bool& section,
                    std::optional<double>& azimuth) {
  section = !options.section.empty();
  azimuth.reset();
  if (!section || options.section == "closure") return;
  azimuth = text::ParseNumber(options.section, '.');
  if (!azimuth) {
    throw std::invalid_argument("--section-azimuth " + text::QuoteForMessage(options.section) +
                                " is neither an azimuth in degrees nor 'closure'");
  }
}

void ApplyToCompute(const SurveyFileOptions& options, ComputeOptions& compute) {
  const WalkSettings walk = ResolveWalk(options, compute.declination, compute.gtdjs);
  compute.method = walk.method;
  compute.tie_in = walk.tie_in;
  compute.file_order = walk.file_order;
  compute.columns = ParseFileColumns(options.columns);
  ResolveSection(options, compute.section, compute.section_azimuth);
  compute.output = OutputDialect(options);
}

}  // namespace lkrva::cli
