// Survey CSV: any text either reads as a survey or raises SurveyFileError
// naming the file, with a message of a few lines whatever the cell; every
// row read has a finite depth and readings and a line number, in order.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "csv/survey_csv.hpp"
#include "fuzz_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  lkrva::csv::SurveyFile survey;
  try {
    survey = lkrva::csv::ParseSurveyCsv(text, "fuzz.csv");
  } catch (const lkrva::csv::SurveyFileError& e) {
    const std::string message = e.what();
    LKRVA_FUZZ_CHECK(message.rfind("fuzz.csv:", 0) == 0, message.substr(0, 300));
    LKRVA_FUZZ_CHECK(message.size() < 400, message.substr(0, 400));
    return 0;
  }
  LKRVA_FUZZ_CHECK(survey.rows.size() == survey.lines.size(), "rows and lines differ in number");
  std::size_t previous = 0;
  for (std::size_t i = 0; i < survey.rows.size(); ++i) {
    const auto& row = survey.rows[i];
    LKRVA_FUZZ_CHECK(std::isfinite(row.JS), "row " + std::to_string(i) + ": depth not finite");
    LKRVA_FUZZ_CHECK(!row.JXJ || std::isfinite(*row.JXJ), "row " + std::to_string(i));
    LKRVA_FUZZ_CHECK(!row.FWJ || std::isfinite(*row.FWJ), "row " + std::to_string(i));
    // Line 1 at least holds the header.
    LKRVA_FUZZ_CHECK(survey.lines[i] > previous && survey.lines[i] >= 2,
                     "row " + std::to_string(i) + " at line " + std::to_string(survey.lines[i]));
    previous = survey.lines[i];
  }
  return 0;
}
