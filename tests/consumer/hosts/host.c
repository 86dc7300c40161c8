/* A C host linked against an installed liblkrva.so: creates KRVA, computes
 * every station of an SQLite survey table and prints the run report and
 * one station's results.
 *   host_c DATABASE TABLE DEPTH */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "lkrva/lkrva.h"

/* The declination prompt, answered with the text in ctx. */
static int answer(void* ctx, const char* caption, const char* prompt, const char* def, char* out,
                  size_t size) {
  (void)caption;
  (void)prompt;
  (void)def;
  strncpy(out, (const char*)ctx, size - 1);
  out[size - 1] = '\0';
  return 1;
}

static void show(void* ctx, const char* text, const char* title, uint32_t flags) {
  (void)ctx;
  (void)flags;
  fprintf(stderr, "%s: %s\n", title, text);
}

/* An ASCII text as a BSTR of the library. */
static BSTR Text(const char* ascii) {
  OLECHAR wide[512];
  size_t n = strlen(ascii);
  if (n >= sizeof wide / sizeof wide[0]) n = sizeof wide / sizeof wide[0] - 1;
  for (size_t i = 0; i < n; ++i) wide[i] = (OLECHAR)(unsigned char)ascii[i];
  return LKRVA_SysAllocStringLen(wide, (uint32_t)n);
}

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: host_c DATABASE TABLE DEPTH\n");
    return 2;
  }
  LKRVA_UiCallbacks ui;
  memset(&ui, 0, sizeof ui);
  ui.version = LKRVA_UI_CALLBACKS_VERSION;
  ui.context = (void*)"-2.5";
  ui.input_query = answer;
  ui.message_box = show;
  if (LKRVA_SetUiCallbacks(&ui) != S_OK) return 1;

  IClassFactory* factory = NULL;
  if (DllGetClassObject(&CLSID_KRVA, &IID_IClassFactory, (void**)&factory) != S_OK) return 1;
  IKRVA* krva = NULL;
  HRESULT hr = factory->lpVtbl->CreateInstance(factory, NULL, &IID_IKRVA, (void**)&krva);
  factory->lpVtbl->Release(factory);
  if (hr != S_OK) return 1;

  char connection[600];
  snprintf(connection, sizeof connection, "Provider=SQLite;Data Source=%s", argv[1]);
  const char* texts[12] = {connection, argv[2], "",     "JS", "JXJ", "FWJ",
                           "CZJS",     "BHJ",   "BHFW", "X",  "Y",   "JYQL"};
  BSTR b[12];
  for (int i = 0; i < 12; ++i) b[i] = Text(texts[i]);
  hr = krva->lpVtbl->transparameter(krva, b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8],
                                    b[9], b[10], b[11]);
  for (int i = 0; i < 12; ++i) LKRVA_SysFreeString(b[i]);
  if (hr != S_OK) return 1;

  krva->lpVtbl->mathtable(krva, 30.0);
  LKRVA_RunReport report;
  memset(&report, 0, sizeof report);
  report.version = LKRVA_RUN_REPORT_VERSION;
  if (LKRVA_GetRunReport(&report) != S_OK || report.end != LKRVA_RUN_COMPLETED) {
    fprintf(stderr, "the run failed: %s\n", report.cause);
    return 1;
  }
  printf("table: %lld records, %lld with results, %lld filled\n", (long long)report.records,
         (long long)report.results_written, (long long)report.readings_filled);

  double v[8];
  hr = krva->lpVtbl->mathrecord(krva, atof(argv[3]), 30.0, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
                                &v[6], &v[7]);
  krva->lpVtbl->Release(krva);
  if (hr != S_OK) return 1;
  printf("record: JXJ=%.15g FWJ=%.15g CZJS=%.15g BHJ=%.15g BHFW=%.15g X=%.15g Y=%.15g JYQL=%.15g\n",
         v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
  return 0;
}
