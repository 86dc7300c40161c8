// Which curve a segment between two survey stations is assumed to follow.
#pragma once

#include <optional>
#include <string_view>

namespace lkrva::trajectory {

enum class SurveyMethod {
  /// Inclination and azimuth change uniformly with measured depth (the
  /// server's method, and the default everywhere).
  kRadiusOfCurvature,
  /// The segment is the circular arc tangent to both station directions
  /// (the industry's reporting standard).
  kMinimumCurvature,
};

/// "rc" (or "radius-of-curvature") and "mc" (or "minimum-curvature"), any
/// case; nothing for any other text.
std::optional<SurveyMethod> ParseSurveyMethod(std::string_view name);

/// "rc" or "mc".
const char* SurveyMethodName(SurveyMethod method);

}  // namespace lkrva::trajectory
