// One worker process of `lkrva field`: a host of KRVA that computes the
// wells it is handed, one run each, every run committed as a whole.
#pragma once

#include <cstdio>

namespace lkrva::cli {

/// Reads the table (FormatTable) from `in`, loads the library, asks it to commit each run once when
/// it succeeds (a failed or killed well leaves the table as it was), and answers the declination
/// prompt with each job's declination, silently. Then reads jobs (FormatJob) from `in` until its
/// end and answers each with one outcome line (FormatOutcome) on `out`, flushed. A setup that fails
/// is answered by one line "setup\t<cause>"; returns 1 then, 0 otherwise. The worker dies with the
/// process that started it.
int RunFieldWorker(std::FILE* in, std::FILE* out);

}  // namespace lkrva::cli
