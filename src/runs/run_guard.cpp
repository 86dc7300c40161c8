// Catching, reporting and cleaning up after a run.
#include "runs/run_guard.hpp"

#include <exception>
#include <string>

#include "data/run_parameters.hpp"

namespace lkrva::runs {

void RunGuarded(RunContext& ctx, const std::function<void(Reporter&)>& body,
                const std::function<void()>& on_failure) noexcept {
  Reporter reporter(ctx.ui);
  try {
    // Before anything is opened: a result column that is an input column
    // would lose the survey, and a filter or name that could cut off the
    // statements' ordering would falsify every result.
    data::CheckRunParameters(ctx.params);
    body(reporter);
  } catch (const std::exception& e) {
    try {
      on_failure();
      if (!reporter.reported()) {
        reporter.Show(std::string(texts::kRunFailed) + e.what(), texts::kErrorTitle,
                      ui::kIconError);
      }
    } catch (...) {
      // The user interface itself failed; there is no one left to tell.
    }
  } catch (...) {
    try {
      on_failure();
    } catch (...) {
    }
  }
  try {
    data::CloseConnection(ctx.data);
  } catch (...) {
    // Closing only frees handles and memory; nothing to tell the user.
  }
}

}  // namespace lkrva::runs
