// Host UI callbacks that answer prompts from a script and record what they were shown.
#pragma once

#include <cstring>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "lkrva/lkrva_ui.h"

namespace lkrva::testing {

/// Answers each prompt with the next scripted entry (nothing = Cancel) and
/// records prompts and messages. Hooks run inside the callbacks, so a test
/// can call back into the server from there (or do what a host's code does).
struct ScriptedUi {
  struct Prompt {
    std::string caption, prompt, default_text;
  };
  struct Message {
    std::string text, title;
    std::uint32_t flags;
    std::string cause;  ///< handed over by the failure callback just before, if any
  };

  std::deque<std::optional<std::string>> answers;
  std::vector<Prompt> prompts;
  std::vector<Message> messages;
  std::vector<std::string> causes;
  std::function<void()> on_prompt;
  std::function<void()> on_message;
  /// Set before Callbacks() is called: progress events then reach the host.
  std::function<void()> on_progress;
  std::string pending_cause;

  LKRVA_UiCallbacks Callbacks() {
    LKRVA_UiCallbacks cb{};
    cb.version = LKRVA_UI_CALLBACKS_VERSION;
    cb.context = this;
    cb.input_query = [](void* ctx, const char* caption, const char* prompt, const char* def,
                        char* answer, size_t size) -> int {
      auto& self = *static_cast<ScriptedUi*>(ctx);
      self.prompts.push_back({caption, prompt, def});
      if (self.on_prompt) self.on_prompt();
      if (self.answers.empty()) return 0;
      const auto next = self.answers.front();
      self.answers.pop_front();
      if (!next) return 0;
      std::strncpy(answer, next->c_str(), size - 1);
      answer[size - 1] = '\0';
      return 1;
    };
    cb.message_box = [](void* ctx, const char* text, const char* title, uint32_t flags) {
      auto& self = *static_cast<ScriptedUi*>(ctx);
      self.messages.push_back({text, title, flags, self.pending_cause});
      self.pending_cause.clear();
      if (self.on_message) self.on_message();
    };
    cb.failure = [](void* ctx, const char* cause) {
      auto& self = *static_cast<ScriptedUi*>(ctx);
      self.causes.emplace_back(cause);
      self.pending_cause = cause;
    };
    if (on_progress) {
      cb.progress = [](void* ctx, int, int32_t, const char*) {
        static_cast<ScriptedUi*>(ctx)->on_progress();
      };
    }
    return cb;
  }
};

}  // namespace lkrva::testing
