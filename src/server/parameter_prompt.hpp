// The body of transparameter: ask for the declination, then keep the set.
#pragma once

#include <optional>
#include <string>

#include "lkrva/com_types.h"
#include "params/parameter_set.hpp"
#include "ui/user_interface.hpp"

namespace lkrva::server {

/// The twelve texts as transparameter receives them, in its order.
struct ParameterTexts {
  BSTR ADOConString, Tablename, FilterStr, JS, JXJ, FWJ, CZJS, BHJ, BHFW, X, Y, JYQL;
};

/// The entry the declination prompt offers unless a host chose another.
inline constexpr const char* kDeclinationEntry = "0";

/// The entry a host chose for the declination prompt (LKRVA_SetDeclinationEntry),
/// cut to ui::kMaxEntryChars characters; nothing gives back kDeclinationEntry.
/// Holds for the process; safe from any thread.
void SetDeclinationEntry(std::optional<std::string> entry);
/// The entry the declination prompt offers now.
std::string DeclinationEntry();

/// Asks through `ui` for the declination ("系统提示", "请输入磁偏角：",
/// `default_entry` offered, all selected). Cancelled: returns false,
/// nothing shown, `set` unchanged. An entry that is no number by the
/// regional number rules (1E400 included):
/// the warning "磁偏角为数字" titled "提示", false, `set` unchanged.
/// Otherwise stores CPJ and the twelve texts, each converted to the locale's
/// character set (null BSTR: empty), and returns true. Conversion happens
/// before anything is stored, so a failure (thrown) leaves `set` unchanged.
bool AcceptParameters(ui::UserInterface& ui, params::ParameterSet& set, const ParameterTexts& texts,
                      const std::string& default_entry = kDeclinationEntry);

}  // namespace lkrva::server
