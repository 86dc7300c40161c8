// Finding KRVA (through the registry or the built library) and driving one object through its
// binary interface.
#include "cli/krva_host.hpp"

#include <dlfcn.h>
#include <unistd.h>

#include <limits.h>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "cli/import_command.hpp"
#include "cli/krva_library.hpp"
#include "cli/survey_input.hpp"
#include "cli/table_summary.hpp"
#include "cli/tool_ui.hpp"
#include "data/error.hpp"
#include "data/run_parameters.hpp"
#include "lkrva/lkrva.h"
#include "lkrva/lkrva_activation.h"
#include "text/number_text.hpp"

// The installed library folder as seen from the tool's (cmake/Install.cmake).
#ifndef LKRVA_LIBDIR_FROM_BINDIR
#define LKRVA_LIBDIR_FROM_BINDIR "../lib"
#endif

namespace lkrva::cli {

std::string BuiltLibraryPath() {
  char exe[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n > 0) {
    const std::string exe_path(exe, static_cast<std::size_t>(n));
    const std::string folder = exe_path.substr(0, exe_path.rfind('/'));
    // The build tree's build/lib, then the installed library folder
    // (lib/<multiarch> under /usr on Debian).
    for (const char* libdir : {"../lib", LKRVA_LIBDIR_FROM_BINDIR}) {
      const std::string path = folder + "/" + libdir + "/liblkrva.so";
      if (access(path.c_str(), R_OK) == 0) return path;
    }
  }
  return LKRVA_BUILT_LIBRARY;
}

namespace {

/// Column names: the pinyin defaults, replaced by NAME=column pairs.
std::array<std::string, 9> ColumnNames(const std::string& spec) {
  const SurveyColumns c = ParseSurveyColumns(spec);
  return {c.JS, c.JXJ, c.FWJ, c.CZJS, c.BHJ, c.BHFW, c.X, c.Y, c.JYQL};
}

/// What the server would refuse, refused first as a usage error, before
/// the library is loaded or anything opened: results written over the
/// survey or over each other (--columns), and a table name, column name or
/// filter that could cut a statement's ordering off or add a statement.
void CheckParameters(const KrvaHostOptions& o) {
  const std::array<std::string, 9> names = ColumnNames(o.columns);
  params::ParameterSet p;
  p.ADOConString = o.connection;
  p.Tablename = o.table;
  p.FilterStr = o.filter;
  p.JS = names[0];
  p.JXJ = names[1];
  p.FWJ = names[2];
  p.CZJS = names[3];
  p.BHJ = names[4];
  p.BHFW = names[5];
  p.X = names[6];
  p.Y = names[7];
  p.JYQL = names[8];
  try {
    data::CheckColumns(p);
  } catch (const data::DataError& e) {
    throw std::invalid_argument(std::string("--columns: ") + e.what());
  }
  try {
    data::CheckStatementTexts(p);
  } catch (const data::DataError& e) {
    throw std::invalid_argument(e.what());
  }
}

std::string Hex(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
  return text;
}

/// A KRVA object and the library serving it.
struct Krva {
  IKRVA* object;
  KrvaLibrary lib;
};

/// By the registry when LKRVA.KRVA is registered, else from the built library.
Krva CreateKrva() {
  CLSID clsid{};
  const HRESULT found = LKRVA_CLSIDFromProgID("LKRVA.KRVA", &clsid);
  if (found == REGDB_E_READREGDB) {
    std::fprintf(stderr, "lkrva: the registry cannot be read; using %s\n",
                 BuiltLibraryPath().c_str());
  }
  if (found != S_OK) {
    KrvaLibrary lib = KrvaLibrary::Load(BuiltLibraryPath());
    return {CreateKrva(lib), lib};
  }
  IKRVA* krva = nullptr;
  const HRESULT hr = LKRVA_CreateInstance(clsid, IID_IKRVA, reinterpret_cast<void**>(&krva));
  if (hr != S_OK) {
    throw std::runtime_error("LKRVA.KRVA is registered but cannot be created (" + Hex(hr) +
                             "); `lkrva register` or `lkrva unregister` sets it right");
  }
  // The library whose code the object runs: its BSTRs and UI callbacks go with it.
  Dl_info info{};
  const void* first_function = (*reinterpret_cast<void* const* const*>(krva))[0];
  if (dladdr(first_function, &info) == 0 || info.dli_fname == nullptr) {
    krva->Release();
    throw std::runtime_error("cannot tell which library serves the registered KRVA");
  }
  try {
    return {krva, KrvaLibrary::Load(info.dli_fname)};
  } catch (...) {
    krva->Release();
    throw;
  }
}

/// Tells the library the method of the runs to come. Radius of curvature is
/// its default, so a library without the export serves that one.
void ChooseMethod(const KrvaLibrary& lib, const KrvaHostOptions& o) {
  const trajectory::SurveyMethod method = ParseMethodOption(o.method);
  if (method == trajectory::SurveyMethod::kRadiusOfCurvature && lib.set_survey_method == nullptr) {
    return;
  }
  if (lib.set_survey_method == nullptr) {
    throw std::runtime_error(
        "the KRVA library in use computes by radius of curvature only (no LKRVA_SetSurveyMethod)");
  }
  const std::uint32_t code = method == trajectory::SurveyMethod::kMinimumCurvature
                                 ? LKRVA_METHOD_MINIMUM_CURVATURE
                                 : LKRVA_METHOD_RADIUS_OF_CURVATURE;
  if (lib.set_survey_method(code) != S_OK) {
    throw std::runtime_error("the library refused the method " + o.method);
  }
  // The station the runs start from.
  if (o.tie_in.empty()) {
    if (lib.set_tie_in != nullptr) lib.set_tie_in(nullptr);
    return;
  }
  const TieIn t = ParseTieIn(o.tie_in);
  if (lib.set_tie_in == nullptr) {
    throw std::runtime_error(
        "the KRVA library in use starts every run at the wellhead (no LKRVA_SetTieIn)");
  }
  const double six[6] = {t.JS, t.CZJS, t.X, t.Y, t.JXJ, t.FWJ};
  if (lib.set_tie_in(six) != S_OK) throw std::runtime_error("the library refused the tie-in");
}

/// The tool's answers installed in the library for as long as it lives.
class InstalledUi {
 public:
  InstalledUi(const KrvaLibrary& lib, const KrvaHostOptions& o)
      : lib_(lib), ui_(o.declination, o.quiet) {
    if (o.gui) {
      // The server's own dialog asks; it offers the declination given, all
      // selected, so Enter accepts it.
      if (o.declination && lib_.set_declination_entry(o.declination->c_str()) != S_OK)
        throw std::runtime_error("the library refused the declination entry");
      return;
    }
    const LKRVA_UiCallbacks cb = ui_.Callbacks();
    if (lib_.set_ui(&cb) != S_OK) throw std::runtime_error("the library refused the callbacks");
    installed_ = true;
  }
  ~InstalledUi() {
    if (installed_) lib_.set_ui(nullptr);
  }
  InstalledUi(const InstalledUi&) = delete;
  InstalledUi& operator=(const InstalledUi&) = delete;
  int messages() const { return ui_.messages(); }
  /// Whether a message the tool printed contains `text`.
  bool Shown(const std::string& text) const { return ui_.Shown(text); }

 private:
  const KrvaLibrary& lib_;
  ToolUi ui_;
  bool installed_ = false;
};

/// The parameters handed to the object (the server asks for the declination).
IKRVA* StoreParameters(Krva& made, const KrvaHostOptions& o) {
  const KrvaLibrary& lib = made.lib;
  IKRVA* krva = made.object;
  const auto names = ColumnNames(o.columns);
  const LibraryBstr con(lib, o.connection), table(lib, o.table), filter(lib, o.filter);
  const LibraryBstr js(lib, names[0]), jxj(lib, names[1]), fwj(lib, names[2]), czjs(lib, names[3]),
      bhj(lib, names[4]), bhfw(lib, names[5]), x(lib, names[6]), y(lib, names[7]),
      jyql(lib, names[8]);
  if (krva->transparameter(con, table, filter, js, jxj, fwj, czjs, bhj, bhfw, x, y, jyql) != S_OK) {
    krva->Release();
    std::fprintf(stderr, "lkrva: no declination confirmed; nothing was computed\n");
    return nullptr;
  }
  return krva;
}

/// Calls transparameter on the object made; null (and the object released)
/// when it stored nothing or anything went wrong.
IKRVA* HandOver(Krva& made, const KrvaHostOptions& o) {
  try {
    return StoreParameters(made, o);
  } catch (...) {
    made.object->Release();
    throw;
  }
}

/// How the last run of `lib` ended.
LKRVA_RunReport RunReport(const KrvaLibrary& lib) {
  LKRVA_RunReport report{};
  report.version = LKRVA_RUN_REPORT_VERSION;
  if (lib.get_run_report(&report) != S_OK)
    throw std::runtime_error("the library gave no report of the run");
  return report;
}

/// Whether the run failed; if so, says on standard error why, after the
/// server's message (unless that message named the cause already), and what
/// the run left in the table.
bool TellIfFailed(const LKRVA_RunReport& r, const InstalledUi& ui) {
  if (r.end != LKRVA_RUN_FAILED && ui.messages() == 0) return false;
  const std::string cause = r.cause;
  if (!cause.empty() && !ui.Shown(cause)) std::fprintf(stderr, "cause: %s\n", cause.c_str());
  std::fprintf(stderr, "%s\n",
               WhatTheRunLeft(r.records, r.results_written, r.readings_filled).c_str());
  return true;
}

}  // namespace

int RunTable(const KrvaHostOptions& options, std::FILE* out) {
  CheckParameters(options);
  Krva made = CreateKrva();
  ChooseMethod(made.lib, options);
  InstalledUi ui(made.lib, options);
  IKRVA* krva = HandOver(made, options);
  if (krva == nullptr) return 1;
  const TableNames names{options.connection, options.table, options.filter,
                         ColumnNames(options.columns)};
  WarnIfDepthNotIndexed(names, stderr);
  const std::optional<TableBefore> before = CountBeforeRun(names);
  const auto start = std::chrono::steady_clock::now();
  krva->mathtable(options.gtdjs);  // S_OK on every path; the server tells the user of failures
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  krva->Release();
  // Whatever user interface told of a failure (the windows of --gui too):
  // exit 1 and no summary of results.
  if (TellIfFailed(RunReport(made.lib), ui)) return 1;
  PrintSummary(names, before, seconds, out);
  return 0;
}

int RunRecord(const KrvaHostOptions& options, std::FILE* out) {
  CheckParameters(options);
  Krva made = CreateKrva();
  ChooseMethod(made.lib, options);
  InstalledUi ui(made.lib, options);
  IKRVA* krva = HandOver(made, options);
  if (krva == nullptr) return 1;
  WarnIfDepthNotIndexed(
      {options.connection, options.table, options.filter, ColumnNames(options.columns)}, stderr);
  std::array<double, 8> v{};
  const HRESULT hr = krva->mathrecord(options.depth, options.gtdjs, &v[0], &v[1], &v[2], &v[3],
                                      &v[4], &v[5], &v[6], &v[7]);
  krva->Release();
  if (hr != S_OK) {
    std::fprintf(stderr, "lkrva: no results for depth %s\n",
                 text::FormatNumber(options.depth, '.').c_str());
    TellIfFailed(RunReport(made.lib), ui);
    return 1;
  }
  if (options.csv) {
    std::string line = "JXJ,FWJ,CZJS,BHJ,BHFW,X,Y,JYQL\n";
    for (std::size_t i = 0; i < v.size(); ++i) {
      if (i > 0) line += ',';
      text::AppendNumber(line, v[i], '.');
    }
    line += '\n';
    std::fputs(line.c_str(), out);
    return 0;
  }
  // In the order of the outputs of mathrecord.
  const std::string per = "degrees per " + text::FormatNumber(options.gtdjs, '.') + " depth units";
  const struct {
    const char* name;
    const char* meaning;
    std::string unit;
  } rows[] = {{"JXJ", "inclination", "degrees"},
              {"FWJ", "azimuth (without declination)", "degrees"},
              {"CZJS", "vertical depth", "depth units"},
              {"BHJ", "closure distance", "depth units"},
              {"BHFW", "closure azimuth", "degrees"},
              {"X", "north coordinate", "depth units"},
              {"Y", "east coordinate", "depth units"},
              {"JYQL", "curvature of the last segment", per}};
  std::fprintf(out, "station at depth %s:\n", text::FormatNumber(options.depth, '.').c_str());
  for (std::size_t i = 0; i < v.size(); ++i) {
    std::fprintf(out, "  %-5s %-30s %20s  %s\n", rows[i].name, rows[i].meaning,
                 text::FormatNumber(v[i], '.').c_str(), rows[i].unit.c_str());
  }
  return 0;
}

}  // namespace lkrva::cli
