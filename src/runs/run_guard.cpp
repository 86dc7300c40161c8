// Catching, reporting and cleaning up after a run.
#include "runs/run_guard.hpp"

#include <exception>
#include <string>
#include <utility>

#include "data/run_parameters.hpp"
#include "text/message_quote.hpp"

namespace lkrva::runs {

RunOutcome RunGuarded(RunContext& ctx, const std::function<void(Reporter&, SurveySlot&)>& body,
                      const std::function<void()>& on_failure) noexcept {
  Reporter reporter(ctx.ui);
  SurveySlot table;
  try {
    // Before anything is opened: a result column that is an input column
    // would lose the survey, and a filter or name that could cut off the
    // statements' ordering would falsify every result.
    data::CheckRunParameters(ctx.params);
    body(reporter, table);
  } catch (const std::exception& e) {
    reporter.outcome().failed = true;
    try {
      on_failure();
      if (!reporter.reported()) {
        reporter.Fail(e.what(), std::string(texts::kRunFailed) + e.what(), texts::kErrorTitle,
                      ui::kIconError);
      }
    } catch (...) {
      // The user interface itself failed; there is no one left to tell.
    }
  } catch (...) {
    reporter.outcome().failed = true;
    try {
      on_failure();
    } catch (...) {
    }
  }
  if (table) {
    table->Close();
    const data::CommittedWrites committed = table->Committed();
    reporter.outcome().readings_filled = committed.readings_filled;
    reporter.outcome().results_written = committed.results_written;
    table.reset();
  }
  return std::move(reporter.outcome());
}

std::string NoRecordsCause(const params::ParameterSet& p) {
  if (p.FilterStr.empty()) return "the table " + p.Tablename + " has no record";
  return "no record of the table " + p.Tablename + " passes the filter " +
         text::QuoteForMessage(p.FilterStr);
}

}  // namespace lkrva::runs
