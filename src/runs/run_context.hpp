// What a calculation run works on: the module-wide parameters and station
// arrays, the survey table it opens for itself, and the user interface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "data/survey_session.hpp"
#include "params/parameter_set.hpp"
#include "trajectory/stations.hpp"
#include "trajectory/survey_method.hpp"
#include "ui/user_interface.hpp"

namespace lkrva::runs {

/// The texts the runs show, as the system has always shown them.
namespace texts {
inline constexpr const char* kNoRecords = "数据初始化失败！";
inline constexpr const char* kErrorTitle = "错误";
inline constexpr const char* kWarningTitle = "警告";
inline constexpr const char* kNoticeTitle = "提示";
inline constexpr const char* kWriteBackFailed =
    "数据表中的数据填写不正确，计算的值超出实际的范围,请检查后重新计算。";
inline constexpr const char* kRunFailed = "计算失败：";
inline constexpr const char* kDepthNotFound = "未找到该井深的测点！";
inline constexpr const char* kFinished = "计算完毕！";
}  // namespace texts

/// What a run came to, for the host that asks (LKRVA_GetRunReport). The
/// counts are of what is committed: what stays in the table whatever
/// happens next.
struct RunOutcome {
  bool failed = false;
  /// Why it failed: the failure's own text, in English (the message box
  /// shows the fixed text).
  std::string cause;
  /// The survey records the run read (N); 0 when it read none.
  std::size_t records = 0;
  /// Records 1 to results_written, in the main query's order, hold the
  /// run's results.
  std::size_t results_written = 0;
  /// Records whose missing readings the run filled.
  std::size_t readings_filled = 0;
};

/// Opens the survey table a run works on (connecting to its database);
/// raises when it cannot. The server opens data::SurveyTable; tests open
/// fakes.
using OpenSurveyFn = std::function<std::unique_ptr<data::SurveySession>(
    const params::ParameterSet& p, data::CommitPolicy commit)>;

/// A station whose results are known, to start a walk from: measured and
/// vertical depth, north and east, inclination and azimuth (without the
/// declination, which is added to it as to every reading).
struct TieIn {
  double JS, CZJS, X, Y, JXJ, FWJ;
};

struct RunContext {
  const params::ParameterSet& params;
  trajectory::StationArrays& stations;
  ui::UserInterface& ui;
  OpenSurveyFn open_survey;
  data::CommitPolicy commit = data::CommitPolicy::kEverySecond;
  /// The segment formulas of the walk; the server's default is radius of
  /// curvature.
  trajectory::SurveyMethod method = trajectory::SurveyMethod::kRadiusOfCurvature;
  /// The station the walk starts from instead of the wellhead.
  std::optional<TieIn> tie_in = std::nullopt;
};

/// The message-box function the table operations report through; it also
/// remembers that the user has been told, so no failure is shown twice, and
/// keeps the run's outcome. Every message of a run tells of its failure.
class Reporter {
 public:
  explicit Reporter(ui::UserInterface& ui) : ui_(ui) {}
  /// Tells the user that the run failed for `cause`: the cause goes to a
  /// host that asks for it (UserInterface::RunFailed), then the box shows
  /// the fixed text.
  void Fail(const std::string& cause, const std::string& text, const std::string& title,
            std::uint32_t icon) {
    Cause(cause);
    Show(text, title, icon);
  }
  /// The cause of the message about to be shown; the first one counts.
  void Cause(const std::string& cause) {
    if (told_cause_) return;
    told_cause_ = true;
    outcome_.cause = cause;
    ui_.RunFailed(cause);
  }
  void Show(const std::string& text, const std::string& title, std::uint32_t icon) {
    reported_ = true;
    outcome_.failed = true;
    ui_.ShowMessage(text, title, icon);
  }
  bool reported() const { return reported_; }
  RunOutcome& outcome() { return outcome_; }

 private:
  ui::UserInterface& ui_;
  bool reported_ = false;
  bool told_cause_ = false;
  RunOutcome outcome_;
};

}  // namespace lkrva::runs
