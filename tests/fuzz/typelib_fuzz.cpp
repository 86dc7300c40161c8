// The type-library reader: any blob either loads or raises TypeLibError
// ("damaged type library: ..."), never reading outside it; a loaded library
// answers every question about itself from what it copied.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.hpp"
#include "typelib/type_library.hpp"

using lkrva::typelib::TypeDesc;
using lkrva::typelib::TypeLibError;
using lkrva::typelib::TypeLibrary;

namespace {

std::size_t Walk(const TypeDesc& t) {
  std::size_t depth = 0;
  for (const TypeDesc* p = &t; p != nullptr; p = p->target.get()) ++depth;
  return depth;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TypeLibrary lib;
  try {
    lib = TypeLibrary::Load(data, size);
  } catch (const TypeLibError& e) {
    const std::string message = e.what();
    LKRVA_FUZZ_CHECK(message.rfind("damaged type library: ", 0) == 0, message);
    LKRVA_FUZZ_CHECK(message.size() < 400, message);
    return 0;
  }
  const std::size_t count = lib.type_info_count();
  LKRVA_FUZZ_CHECK(lib.documentation(-1).name.size() < 256, "library name longer than its byte");
  for (std::size_t i = 0; i < count; ++i) {
    const auto& t = lib.type_info(i);
    LKRVA_FUZZ_CHECK(&lib.documentation(static_cast<int>(i)) == &t.doc, "documentation");
    LKRVA_FUZZ_CHECK(lib.type_info_of_guid(t.attr.guid) != nullptr, "a type's GUID finds none");
    LKRVA_FUZZ_CHECK(t.funcs.size() == t.attr.c_funcs, "functions counted otherwise");
    for (const auto& f : t.funcs) {
      LKRVA_FUZZ_CHECK(Walk(f.result) <= 32, "return type nests too deep");
      for (const auto& p : f.params) LKRVA_FUZZ_CHECK(Walk(p.type) <= 32, "parameter nests");
    }
    for (const auto& impl : t.impl_types) {
      if ((impl.hreftype & 3) == 1) {
        lib.imported_type(impl.hreftype);  // resolved while loading: must not throw
      } else if (impl.hreftype != -1) {
        LKRVA_FUZZ_CHECK(lib.local_type(impl.hreftype) != nullptr,
                         "a checked reference names none");
      }
    }
  }
  try {
    lib.type_info(count);
    LKRVA_FUZZ_CHECK(false, "an index past the last type info gave one");
  } catch (const TypeLibError&) {
  }
  return 0;
}
