// The functions liblkrva.so exports to hosts: class objects, registration, BSTRs, UI callbacks.
#include <cmath>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>

#include "com/bstr.hpp"
#include "lkrva/lkrva.h"
#include "server/class_factory.hpp"
#include "server/module_state.hpp"
#include "server/parameter_prompt.hpp"
#include "server/run_report.hpp"
#include "typelib/lkrva_identities.hpp"
#include "typelib/module_registration.hpp"
#include "ui/host_ui.hpp"

extern "C" {

LKRVA_API HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
  try {
    return lkrva::server::GetClassObject(rclsid, riid, ppv);
  } catch (...) {
    return E_UNEXPECTED;
  }
}

LKRVA_API HRESULT STDAPICALLTYPE DllCanUnloadNow(void) { return lkrva::server::CanUnloadNow(); }

// Both read the type library from this module's own file and never print.
LKRVA_API HRESULT STDAPICALLTYPE DllRegisterServer(void) {
  try {
    return lkrva::typelib::RegisterModule(lkrva::server::ModulePath(), lkrva::typelib::kClsidKrva);
  } catch (...) {
    return E_FAIL;
  }
}

LKRVA_API HRESULT STDAPICALLTYPE DllUnregisterServer(void) {
  try {
    return lkrva::typelib::UnregisterModule(lkrva::server::ModulePath(),
                                            lkrva::typelib::kClsidKrva);
  } catch (...) {
    return E_FAIL;  // without its own file the module cannot read its type library
  }
}

LKRVA_API BSTR LKRVA_SysAllocString(const OLECHAR* text) { return lkrva::com::AllocString(text); }

LKRVA_API BSTR LKRVA_SysAllocStringLen(const OLECHAR* text, uint32_t length) {
  return lkrva::com::AllocStringLen(text, length);
}

LKRVA_API void LKRVA_SysFreeString(BSTR text) { lkrva::com::FreeString(text); }

LKRVA_API uint32_t LKRVA_SysStringLen(BSTR text) { return lkrva::com::StringLen(text); }

LKRVA_API HRESULT LKRVA_SetUiCallbacks(const LKRVA_UiCallbacks* callbacks) {
  try {
    lkrva::ui::InstallHostCallbacks(callbacks);
    return S_OK;
  } catch (const std::invalid_argument&) {
    return E_INVALIDARG;
  } catch (...) {
    return E_UNEXPECTED;
  }
}

LKRVA_API HRESULT LKRVA_GetRunReport(LKRVA_RunReport* report) {
  return lkrva::server::FillRunReport(report);
}

LKRVA_API HRESULT LKRVA_SetDeclinationEntry(const char* entry) {
  try {
    lkrva::server::SetDeclinationEntry(entry != nullptr ? std::optional<std::string>(entry)
                                                        : std::nullopt);
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_UNEXPECTED;
  }
}

LKRVA_API HRESULT LKRVA_SetSurveyMethod(uint32_t method) {
  switch (method) {
    case LKRVA_METHOD_RADIUS_OF_CURVATURE:
      lkrva::server::State().method = lkrva::trajectory::SurveyMethod::kRadiusOfCurvature;
      return S_OK;
    case LKRVA_METHOD_MINIMUM_CURVATURE:
      lkrva::server::State().method = lkrva::trajectory::SurveyMethod::kMinimumCurvature;
      return S_OK;
    default:
      return E_INVALIDARG;
  }
}

LKRVA_API HRESULT LKRVA_SetTieIn(const double* tie_in) {
  if (tie_in == nullptr) {
    lkrva::server::State().tie_in.reset();
    return S_OK;
  }
  for (int i = 0; i < 6; ++i)
    if (!std::isfinite(tie_in[i])) return E_INVALIDARG;
  lkrva::server::State().tie_in =
      lkrva::runs::TieIn{tie_in[0], tie_in[1], tie_in[2], tie_in[3], tie_in[4], tie_in[5]};
  return S_OK;
}

LKRVA_API HRESULT LKRVA_SetRunCommit(uint32_t mode) {
  switch (mode) {
    case LKRVA_COMMIT_EVERY_SECOND:
      lkrva::server::State().commit = lkrva::data::CommitPolicy::kEverySecond;
      return S_OK;
    case LKRVA_COMMIT_WHOLE_RUN:
      lkrva::server::State().commit = lkrva::data::CommitPolicy::kWholeRun;
      return S_OK;
    default:
      return E_INVALIDARG;
  }
}

}  // extern "C"
