// The one way a run ends: every failure caught, told once, table closed.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "data/survey_session.hpp"
#include "runs/run_context.hpp"

namespace lkrva::runs {

/// The survey table of a run, once opened; the guard closes it.
using SurveySlot = std::unique_ptr<data::SurveySession>;

/// Checks the run's parameters (data::CheckRunParameters), then runs `body`.
/// A failure either raises is shown as "计算失败：" and its message (title
/// "错误", error icon), its message handed over as the cause first, unless
/// the user has already been told of it through the reporter; `on_failure`
/// runs first. On every way out the table the body opened into its slot is
/// closed (its transaction ended as the run's commit policy says), and what
/// its commits made durable becomes the outcome's counts. Returns the
/// reporter's outcome, failed when the user was told of a failure or
/// anything raised. Never raises.
RunOutcome RunGuarded(RunContext& ctx, const std::function<void(Reporter&, SurveySlot&)>& body,
                      const std::function<void()>& on_failure) noexcept;

/// The cause of "数据初始化失败！" when the main statement found no record:
/// the table is empty, or no record passes the filter (quoted).
std::string NoRecordsCause(const params::ParameterSet& p);

}  // namespace lkrva::runs
