// A data file that calls back up into the runs: what the check refuses.
#pragma once

#include "runs/run_context.hpp"
