// Building the run's statements piece by piece, spacing included: hosts'
// databases have seen exactly these texts for years. The filter stands in
// every one of them, so that the database, and never LKRVA's own reading
// of the filter, decides which records a run sees.
#include "data/statements.hpp"

#include "text/number_text.hpp"

namespace lkrva::data {

std::string MainStatement(const params::ParameterSet& p) {
  if (p.FilterStr.empty()) return "select * from " + p.Tablename + " order by " + p.JS;
  return "select * from " + p.Tablename + " where " + p.FilterStr + " order by " + p.JS;
}

namespace {

/// " and (F)" when there is a filter: the database then selects the rows of
/// these statements by the very condition by which it selected the main
/// statement's, and no row of another well can stand in for a neighbour.
std::string FilterCondition(const params::ParameterSet& p) {
  return p.FilterStr.empty() ? std::string() : " and (" + p.FilterStr + ")";
}

/// A depth as SQL reads it: the number-to-text form with a point.
std::string Depth(double depth) { return text::FormatNumber(depth, '.'); }

std::string NeighbourHead(const params::ParameterSet& p) {
  return "select * from " + p.Tablename + " where  " + " (" + p.FWJ + " is not null) and (" +
         p.JXJ + " is not null)" + " and " + p.JS;
}

}  // namespace

std::string RecordStatement(const params::ParameterSet& p, double depth) {
  return "select * from " + p.Tablename + " where  " + p.JS + "=" + Depth(depth) +
         FilterCondition(p) + " order by " + p.JS;
}

std::string UpperNeighbourStatement(const params::ParameterSet& p, double depth) {
  return NeighbourHead(p) + "<" + Depth(depth) + FilterCondition(p) + " order by " + p.JS + " desc";
}

std::string LowerNeighbourStatement(const params::ParameterSet& p, double depth) {
  return NeighbourHead(p) + ">" + Depth(depth) + FilterCondition(p) + " order by " + p.JS;
}

}  // namespace lkrva::data
