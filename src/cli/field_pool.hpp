// The worker processes of `lkrva field`: each one the tool itself running
// the hidden worker subcommand, with its own connection; wells handed out
// one at a time to whichever worker is free.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cli/field_protocol.hpp"

namespace lkrva::cli {

/// Computes `jobs` on `workers` processes (at least one) started as
/// `command` (the program and its arguments), each first handed `table`.
/// Calls `on_outcome` on this thread for every job, in the order they end.
/// A worker that dies costs only the well it held: that well's outcome
/// says so (the whole-run commit left it untouched), and another worker
/// takes the worker's place. Raises std::runtime_error when a worker cannot
/// start (the library cannot be loaded, ...), or when workers keep dying
/// before they finish any well; the workers still running are killed then,
/// so their wells stay untouched.
void RunWellJobs(const std::vector<std::string>& command, const FieldTable& table, int workers,
                 const std::vector<WellJob>& jobs,
                 const std::function<void(const WellOutcome&)>& on_outcome);

}  // namespace lkrva::cli
