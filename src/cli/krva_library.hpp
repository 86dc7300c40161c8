// liblkrva.so as the tool's commands host it: its exports, its BSTRs and a
// KRVA object from its factory.
#pragma once

#include <string>

#include "lkrva/lkrva.h"

namespace lkrva::cli {

/// The library's exports; the library stays loaded for the process.
struct KrvaLibrary {
  LKRVA_DllGetClassObjectFn get_class_object;
  LKRVA_SysAllocStringLenFn alloc;
  LKRVA_SysFreeStringFn free;
  LKRVA_SetUiCallbacksFn set_ui;
  LKRVA_GetRunReportFn get_run_report;
  LKRVA_SetDeclinationEntryFn set_declination_entry;
  /// Null for a library older than the export: every run commits at least
  /// once a second.
  LKRVA_SetRunCommitFn set_run_commit;
  /// Null for a library older than the export: it computes by radius of
  /// curvature only.
  LKRVA_SetSurveyMethodFn set_survey_method;
  /// Null for a library older than the export: its runs start at the
  /// wellhead.
  LKRVA_SetTieInFn set_tie_in;

  /// Loads the library at `path`; raises naming an export it lacks (of
  /// those that are not optional).
  static KrvaLibrary Load(const std::string& path);
};

/// A BSTR of the library, freed by it.
class LibraryBstr {
 public:
  LibraryBstr(const KrvaLibrary& lib, const std::string& utf8);
  ~LibraryBstr() { lib_.free(b_); }
  LibraryBstr(const LibraryBstr&) = delete;
  LibraryBstr& operator=(const LibraryBstr&) = delete;
  operator BSTR() const { return b_; }

 private:
  const KrvaLibrary& lib_;
  BSTR b_ = nullptr;
};

/// A KRVA object made by the factory of `lib`; raises when there is none.
IKRVA* CreateKrva(const KrvaLibrary& lib);

}  // namespace lkrva::cli
