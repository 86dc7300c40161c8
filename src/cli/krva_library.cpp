// Loading liblkrva.so and making KRVA objects from it.
#include "cli/krva_library.hpp"

#include <dlfcn.h>

#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>

#include "text/ansi_text.hpp"

namespace lkrva::cli {

KrvaLibrary KrvaLibrary::Load(const std::string& path) {
  void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (h == nullptr) throw std::runtime_error(std::string("cannot load ") + dlerror());
  const auto sym = [&](const char* name) {
    void* p = dlsym(h, name);
    if (p == nullptr) throw std::runtime_error(path + " lacks " + name);
    return p;
  };
  return {reinterpret_cast<LKRVA_DllGetClassObjectFn>(sym("DllGetClassObject")),
          reinterpret_cast<LKRVA_SysAllocStringLenFn>(sym("LKRVA_SysAllocStringLen")),
          reinterpret_cast<LKRVA_SysFreeStringFn>(sym("LKRVA_SysFreeString")),
          reinterpret_cast<LKRVA_SetUiCallbacksFn>(sym("LKRVA_SetUiCallbacks")),
          reinterpret_cast<LKRVA_GetRunReportFn>(sym("LKRVA_GetRunReport")),
          reinterpret_cast<LKRVA_SetDeclinationEntryFn>(sym("LKRVA_SetDeclinationEntry")),
          reinterpret_cast<LKRVA_SetRunCommitFn>(dlsym(h, "LKRVA_SetRunCommit")),
          reinterpret_cast<LKRVA_SetSurveyMethodFn>(dlsym(h, "LKRVA_SetSurveyMethod")),
          reinterpret_cast<LKRVA_SetTieInFn>(dlsym(h, "LKRVA_SetTieIn"))};
}

LibraryBstr::LibraryBstr(const KrvaLibrary& lib, const std::string& utf8) : lib_(lib) {
  const std::u16string text = text::Utf8ToUtf16(utf8);
  b_ = lib_.alloc(text.data(), static_cast<std::uint32_t>(text.size()));
  if (b_ == nullptr) throw std::bad_alloc();
}

IKRVA* CreateKrva(const KrvaLibrary& lib) {
  IClassFactory* factory = nullptr;
  HRESULT hr =
      lib.get_class_object(CLSID_KRVA, IID_IClassFactory, reinterpret_cast<void**>(&factory));
  if (hr != S_OK) throw std::runtime_error("the library serves no KRVA class");
  IKRVA* krva = nullptr;
  hr = factory->CreateInstance(nullptr, IID_IKRVA, reinterpret_cast<void**>(&krva));
  factory->Release();
  if (hr != S_OK) throw std::runtime_error("cannot create a KRVA object");
  return krva;
}

}  // namespace lkrva::cli
