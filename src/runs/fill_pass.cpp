// The fill pass: interpolating and writing back missing readings.
//
// Cost: a complete record costs nothing beyond reading the main query; an
// incomplete one up to four statements (three lookups, one write-back), each
// standing on its first record only, so the pass grows with the number of
// incomplete records, not with the square of the table.
#include "runs/fill_pass.hpp"

#include <optional>

#include "data/statements.hpp"
#include "text/number_text.hpp"
#include "text/regional_settings.hpp"

namespace lkrva::runs {

namespace {

/// The neighbour the query stands on, if it stands on one.
std::optional<trajectory::Neighbour> NeighbourOf(RunContext& ctx, data::Query& q) {
  if (q.Eof()) return std::nullopt;
  return trajectory::Neighbour{q.FieldByName(ctx.params.JS).AsDouble(),
                               q.FieldByName(ctx.params.JXJ).AsDouble(),
                               q.FieldByName(ctx.params.FWJ).AsDouble()};
}

}  // namespace

trajectory::Reading InterpolateReading(RunContext& ctx, double d) {
  const params::ParameterSet& p = ctx.params;
  data::Query* lookup = ctx.data.LookupQuery.get();

  // The statements carry the filter as their condition: the database picks
  // the records exactly as it picked the main query's. LKRVA's own filter
  // evaluator would not (a blank-padded CHAR column, LIKE's letter case),
  // and then a neighbour could go unseen, or come from another well.
  //
  // Every record at the depth is looked at, not only the first: records of
  // equal depth come in whatever order the database gives, and a complete
  // one must lend its readings whether it comes first or not.
  data::RunQuery(data::RecordStatement(p, d), lookup);
  for (; !lookup->Eof(); lookup->Next()) {
    if (!lookup->FieldByName(p.JXJ).IsEmptyText() && !lookup->FieldByName(p.FWJ).IsEmptyText()) {
      const trajectory::Reading same{lookup->FieldByName(p.JXJ).AsDouble(),
                                     lookup->FieldByName(p.FWJ).AsDouble()};
      lookup->Close();
      return same;
    }
  }
  data::RunQuery(data::UpperNeighbourStatement(p, d), lookup);
  const std::optional<trajectory::Neighbour> upper = NeighbourOf(ctx, *lookup);
  data::RunQuery(data::LowerNeighbourStatement(p, d), lookup);
  const std::optional<trajectory::Neighbour> lower = NeighbourOf(ctx, *lookup);
  lookup->Close();
  return trajectory::InterpolateBetween(d, upper, lower);
}

std::vector<FilledReading> FillMissingReadings(RunContext& ctx, PeriodicCommit& commit) {
  const params::ParameterSet& p = ctx.params;
  const char separator = text::RegionalDecimalSeparator();
  data::Query& main = *ctx.data.MainQuery;
  std::vector<FilledReading> filled;

  main.First();
  for (std::size_t record = 0; !main.Eof(); main.Next(), ++record) {
    const bool has_inclination = !main.FieldByName(p.JXJ).IsEmptyText();
    const bool has_azimuth = !main.FieldByName(p.FWJ).IsEmptyText();
    if (has_inclination && has_azimuth) continue;
    const double d = main.FieldByName(p.JS).AsDouble();
    const trajectory::Reading r = InterpolateReading(ctx, d);

    // The record itself takes the write, found by its key (SQLite: its
    // rowid), not whichever record the per-record statement returns first:
    // that may be a complete record of the same depth, and this one would
    // keep its gap while the run computed with readings the table lacks.
    // Only the missing reading is written; a measured one is never replaced.
    commit.Writing();
    main.Edit();
    if (!has_inclination) main.FieldByName(p.JXJ).SetText(text::FormatNumber(r.JXJ, separator));
    if (!has_azimuth) main.FieldByName(p.FWJ).SetText(text::FormatNumber(r.FWJ, separator));
    main.Post();
    commit.Due();
    // The main query's record is now the record as written.
    filled.push_back(
        {record, {main.FieldByName(p.JXJ).AsDouble(), main.FieldByName(p.FWJ).AsDouble()}});
  }
  return filled;
}

}  // namespace lkrva::runs
