// What a run's parameters must be before it opens the database: result
// columns that overwrite neither the survey nor each other, and table,
// column and filter texts that go into the statements as they are yet can
// only be what they say there.
#pragma once

#include <string>

#include "params/parameter_set.hpp"

namespace lkrva::data {

/// The key under which the database knows a column name: blanks around it,
/// one pair of [brackets], "quotes" or `backquotes` and ASCII letter case
/// ignored ("[Depth]", "\"DEPTH\"" and "depth" are one column).
std::string ColumnKey(const std::string& name);

/// Raises DataError naming the clash when the nine columns of `p` do not
/// name nine different columns: a result column that is an input column
/// (results written there would overwrite the survey), two result columns
/// that are one, or two input columns that are one. An empty name takes no
/// part (it is no column, and fails where it is used).
void CheckColumns(const params::ParameterSet& p);

/// Raises DataError naming the text and the cause when a statement built
/// from `p` could do other than it says:
///  - the table or a column name holds ";" (a statement ends there), "--"
///    or "/*" (the rest of the statement becomes a comment), a quote ' (a
///    text would begin and take in what follows), a NUL character (the
///    statement would end there), or a ", [ or ` that is never closed;
///  - the filter holds ";", "--" or "/*" outside its quoted texts and names,
///    or is no expression of the filter language (docs/data-access.md), or
///    one of its names holds a quote, a bracket, ";", "--" or "/*", or one
///    of its texts holds a NUL or a backslash before a quote (databases that
///    read \' as an escaped quote would end the text elsewhere).
/// An empty filter is none, and a filter of blanks is left to the
/// database, which refuses it. So neither the ordering of a statement nor
/// a second statement can come from these texts.
void CheckStatementTexts(const params::ParameterSet& p);

/// CheckColumns, then CheckStatementTexts: what a run checks before it
/// opens its connection.
void CheckRunParameters(const params::ParameterSet& p);

}  // namespace lkrva::data
