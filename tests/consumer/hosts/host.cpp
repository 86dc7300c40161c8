// A C++ host linked against an installed liblkrva.so: the same run as
// host.c, through the interfaces' member functions.
//   host_cpp DATABASE TABLE DEPTH
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lkrva/lkrva.h"

namespace {

int Answer(void* ctx, const char*, const char*, const char*, char* out, size_t size) {
  std::snprintf(out, size, "%s", static_cast<const char*>(ctx));
  return 1;
}

void Show(void*, const char* text, const char* title, uint32_t) {
  std::fprintf(stderr, "%s: %s\n", title, text);
}

/// A BSTR of the library, freed with it.
class Text {
 public:
  explicit Text(const std::string& ascii) {
    const std::u16string wide(ascii.begin(), ascii.end());
    b_ = LKRVA_SysAllocStringLen(wide.data(), static_cast<uint32_t>(wide.size()));
  }
  ~Text() { LKRVA_SysFreeString(b_); }
  Text(const Text&) = delete;
  Text& operator=(const Text&) = delete;
  operator BSTR() const { return b_; }

 private:
  BSTR b_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: host_cpp DATABASE TABLE DEPTH\n");
    return 2;
  }
  LKRVA_UiCallbacks ui{};
  ui.version = LKRVA_UI_CALLBACKS_VERSION;
  ui.context = const_cast<char*>("-2.5");
  ui.input_query = Answer;
  ui.message_box = Show;
  if (LKRVA_SetUiCallbacks(&ui) != S_OK) return 1;

  IClassFactory* factory = nullptr;
  if (DllGetClassObject(CLSID_KRVA, IID_IClassFactory, reinterpret_cast<void**>(&factory)) !=
      S_OK) {
    return 1;
  }
  IKRVA* krva = nullptr;
  const HRESULT created =
      factory->CreateInstance(nullptr, IID_IKRVA, reinterpret_cast<void**>(&krva));
  factory->Release();
  if (created != S_OK) return 1;

  {
    const Text connection(std::string("Provider=SQLite;Data Source=") + argv[1]);
    const Text table(argv[2]), filter(""), js("JS"), jxj("JXJ"), fwj("FWJ"), czjs("CZJS"),
        bhj("BHJ"), bhfw("BHFW"), x("X"), y("Y"), jyql("JYQL");
    if (krva->transparameter(connection, table, filter, js, jxj, fwj, czjs, bhj, bhfw, x, y,
                             jyql) != S_OK) {
      return 1;
    }
  }
  krva->mathtable(30);
  LKRVA_RunReport report{};
  report.version = LKRVA_RUN_REPORT_VERSION;
  if (LKRVA_GetRunReport(&report) != S_OK || report.end != LKRVA_RUN_COMPLETED) {
    std::fprintf(stderr, "the run failed: %s\n", report.cause);
    return 1;
  }
  std::printf("table: %lld records, %lld with results, %lld filled\n",
              static_cast<long long>(report.records),
              static_cast<long long>(report.results_written),
              static_cast<long long>(report.readings_filled));

  double v[8];
  const HRESULT found = krva->mathrecord(std::atof(argv[3]), 30, &v[0], &v[1], &v[2], &v[3], &v[4],
                                         &v[5], &v[6], &v[7]);
  krva->Release();
  if (found != S_OK) return 1;
  std::printf(
      "record: JXJ=%.15g FWJ=%.15g CZJS=%.15g BHJ=%.15g BHFW=%.15g X=%.15g Y=%.15g JYQL=%.15g\n",
      v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
  return 0;
}
