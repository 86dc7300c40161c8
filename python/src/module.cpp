// The extension module lkrva._lkrva: NumPy arrays in and out, C++ exceptions as Python ones.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "krva_runs.hpp"
#include "lkrva/lkrva.h"
#include "numerics/fp_environment.hpp"
#include "survey_compute.hpp"
#include "trajectory/survey_method.hpp"

namespace py = pybind11;

namespace lkrva::python {
namespace {

using Doubles = py::array_t<double, py::array::c_style | py::array::forcecast>;

/// A one-dimensional float64 view of `a`, or a ValueError naming it.
std::span<const double> Vector(const Doubles& a, const char* name) {
  if (a.ndim() != 1) {
    throw py::value_error(std::string(name) + " must be one-dimensional (got " +
                          std::to_string(a.ndim()) + " dimensions)");
  }
  return {a.data(), static_cast<std::size_t>(a.shape(0))};
}

py::array_t<double> ToArray(std::vector<double>&& v) {
  auto* held = new std::vector<double>(std::move(v));
  py::capsule owner(held, [](void* p) { delete static_cast<std::vector<double>*>(p); });
  return py::array_t<double>(static_cast<py::ssize_t>(held->size()), held->data(), owner);
}

/// "rc" or "mc" (also the long names, any case), as `lkrva compute --method` takes them.
trajectory::SurveyMethod Method(const std::string& name) {
  if (const auto method = trajectory::ParseSurveyMethod(name)) return *method;
  throw py::value_error("method \"" + name +
                        "\" is not known: use rc (radius of curvature) or mc (minimum curvature)");
}

using TieIn = std::optional<std::array<double, 6>>;

py::dict Compute(const Doubles& md, const Doubles& inc, const Doubles& azi, double declination,
                 double gtdjs, const std::string& method, const TieIn& tie_in) {
  const auto m = Vector(md, "md"), i = Vector(inc, "inc"), a = Vector(azi, "azi");
  const WalkOptions walk{declination, gtdjs, Method(method), tie_in};
  SurveyResults r;
  {
    py::gil_scoped_release unlocked;
    numerics::ExtendedPrecisionScope extended;
    r = ComputeSurvey(m, i, a, walk);
  }
  py::dict out;
  out["CZJS"] = ToArray(std::move(r.CZJS));
  out["X"] = ToArray(std::move(r.X));
  out["Y"] = ToArray(std::move(r.Y));
  out["BHFW"] = ToArray(std::move(r.BHFW));
  out["BHJ"] = ToArray(std::move(r.BHJ));
  out["JYQL"] = ToArray(std::move(r.JYQL));
  return out;
}

constexpr std::array<const char*, 9> kColumnKeys = {"JS", "JXJ",  "FWJ", "CZJS", "X",
                                                    "Y",  "BHFW", "BHJ", "JYQL"};

RunParameters Parameters(const std::string& connection, const std::string& table,
                         const std::string& filter, const std::array<std::string, 9>& columns,
                         double declination, double gtdjs, const std::string& method,
                         const TieIn& tie_in) {
  const std::uint32_t code = Method(method) == trajectory::SurveyMethod::kMinimumCurvature
                                 ? LKRVA_METHOD_MINIMUM_CURVATURE
                                 : LKRVA_METHOD_RADIUS_OF_CURVATURE;
  return {connection, table, filter, columns, declination, gtdjs, code, tie_in};
}

py::dict Table(const std::string& connection, const std::string& table, const std::string& filter,
               const std::array<std::string, 9>& columns, double declination, double gtdjs,
               const std::string& method, const TieIn& tie_in) {
  const RunParameters p =
      Parameters(connection, table, filter, columns, declination, gtdjs, method, tie_in);
  TableOutcome outcome;
  {
    py::gil_scoped_release unlocked;
    numerics::ExtendedPrecisionScope extended;
    outcome = RunTable(p);
  }
  py::dict out;
  for (std::size_t i = 0; i < kColumnKeys.size(); ++i) {
    out[kColumnKeys[i]] = ToArray(std::move(outcome.columns[i]));
  }
  out["records"] = outcome.records;
  out["results_written"] = outcome.results_written;
  out["readings_filled"] = outcome.readings_filled;
  return out;
}

py::dict Record(const std::string& connection, const std::string& table, double depth,
                const std::string& filter, const std::array<std::string, 9>& columns,
                double declination, double gtdjs, const std::string& method, const TieIn& tie_in) {
  const RunParameters p =
      Parameters(connection, table, filter, columns, declination, gtdjs, method, tie_in);
  std::array<double, 8> v{};
  {
    py::gil_scoped_release unlocked;
    numerics::ExtendedPrecisionScope extended;
    v = RunRecord(p, depth);
  }
  // In the order of mathrecord's outputs.
  constexpr std::array<const char*, 8> keys = {"JXJ",  "FWJ", "CZJS", "BHJ",
                                               "BHFW", "X",   "Y",    "JYQL"};
  py::dict out;
  for (std::size_t i = 0; i < keys.size(); ++i) out[keys[i]] = v[i];
  return out;
}

}  // namespace
}  // namespace lkrva::python

PYBIND11_MODULE(_lkrva, m) {
  using namespace lkrva::python;
  m.doc() = "The LKRVA computation and server; use the lkrva package, which wraps this module.";
  // A failed run; invalid_argument and domain_error arrive as ValueError.
  py::register_exception<RunFailure>(m, "RunError", PyExc_RuntimeError);
  m.def("compute", &Compute, py::arg("md"), py::arg("inc"), py::arg("azi"), py::arg("declination"),
        py::arg("gtdjs"), py::arg("method"), py::arg("tie_in"));
  m.def("table", &Table, py::arg("connection"), py::arg("table"), py::arg("filter"),
        py::arg("columns"), py::arg("declination"), py::arg("gtdjs"), py::arg("method"),
        py::arg("tie_in"));
  m.def("record", &Record, py::arg("connection"), py::arg("table"), py::arg("depth"),
        py::arg("filter"), py::arg("columns"), py::arg("declination"), py::arg("gtdjs"),
        py::arg("method"), py::arg("tie_in"));
}
