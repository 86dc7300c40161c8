// The SQL texts the runs send: the main statement, the per-record statement
// and the two neighbour statements. Parameter texts go in as they are (a run
// checks them first: data/run_parameters.hpp); the depth goes in as text in
// the number-to-text form, always with a point: SQL knows no other decimal
// separator, whatever the user's regional settings (JS=100,5 is no
// statement). The filter is the condition of every statement, so the
// database alone decides which records a run sees.
#pragma once

#include <string>

#include "params/parameter_set.hpp"

namespace lkrva::data {

/// "select * from T where F order by JS", or without " where F" when the
/// filter has no characters at all (blanks count as a filter).
std::string MainStatement(const params::ParameterSet& p);

/// "select * from T where  JS=<depth> order by JS" (two blanks after where);
/// with a filter F, " and (F)" stands before " order by".
std::string RecordStatement(const params::ParameterSet& p, double depth);

/// The nearest shallower complete record first:
/// "select * from T where   (FWJ is not null) and (JXJ is not null) and JS<d order by JS desc";
/// with a filter F, " and (F)" stands before " order by".
std::string UpperNeighbourStatement(const params::ParameterSet& p, double depth);

/// The nearest deeper complete record first:
/// "select * from T where   (FWJ is not null) and (JXJ is not null) and JS>d order by JS";
/// with a filter F, " and (F)" stands before " order by".
std::string LowerNeighbourStatement(const params::ParameterSet& p, double depth);

}  // namespace lkrva::data
