// The registry file: any text either reads as a tree or raises
// RegistryFileError naming the file and a short reason; a tree read is
// written and read again to the same tree and the same text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "registry/reg_file_format.hpp"
#include "registry/registry_error.hpp"

using lkrva::registry::ReadRegFile;
using lkrva::registry::RegistryFileError;
using lkrva::registry::RegistryTree;
using lkrva::registry::WriteRegFile;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  RegistryTree tree;
  try {
    tree = ReadRegFile(text, "fuzz.reg");
  } catch (const RegistryFileError& e) {
    // Any other exception escapes and fails the run: every refusal must
    // name the file.
    const std::string message = e.what();
    LKRVA_FUZZ_CHECK(message.rfind("fuzz.reg:", 0) == 0, message.substr(0, 300));
    LKRVA_FUZZ_CHECK(message.size() < 600, message.substr(0, 600));
    return 0;
  }
  const std::string written = WriteRegFile(tree);
  RegistryTree again;
  try {
    again = ReadRegFile(written, "written.reg");
  } catch (const RegistryFileError& e) {
    LKRVA_FUZZ_CHECK(false, std::string("the written file does not read: ") + e.what());
  }
  LKRVA_FUZZ_CHECK(again == tree, "the written file reads as another tree:\n" + written);
  LKRVA_FUZZ_CHECK(WriteRegFile(again) == written, "writing again differs:\n" + written);
  return 0;
}
