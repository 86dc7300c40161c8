// Survey method names.
#include "trajectory/survey_method.hpp"

#include <cctype>
#include <string>

namespace lkrva::trajectory {

std::optional<SurveyMethod> ParseSurveyMethod(std::string_view name) {
  std::string lower;
  for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "rc" || lower == "radius-of-curvature") return SurveyMethod::kRadiusOfCurvature;
  if (lower == "mc" || lower == "minimum-curvature") return SurveyMethod::kMinimumCurvature;
  return std::nullopt;
}

const char* SurveyMethodName(SurveyMethod method) {
  return method == SurveyMethod::kMinimumCurvature ? "mc" : "rc";
}

}  // namespace lkrva::trajectory
