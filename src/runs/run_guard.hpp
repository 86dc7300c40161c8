// The one way a run ends: every failure caught, told once, connection closed.
#pragma once

#include <functional>
#include <string>

#include "runs/run_context.hpp"

namespace lkrva::runs {

/// Checks the run's parameters (data::CheckRunParameters), then runs `body`.
/// A failure either raises is shown as "计算失败：" and its message (title
/// "错误", error icon), its message handed over as the cause first, unless
/// the user has already been told of it through the reporter; `on_failure`
/// runs first. Closes the run's connection and queries on every way out.
/// Returns the reporter's outcome, failed when the user was told of a
/// failure or anything raised. Never raises.
RunOutcome RunGuarded(RunContext& ctx, const std::function<void(Reporter&)>& body,
                      const std::function<void()>& on_failure) noexcept;

/// The cause of "数据初始化失败！" when the main statement found no record:
/// the table is empty, or no record passes the filter (quoted).
std::string NoRecordsCause(const params::ParameterSet& p);

}  // namespace lkrva::runs
