// The user interface on the process's terminal (/dev/tty).
#pragma once

#include <memory>

#include "ui/user_interface.hpp"

namespace lkrva::ui {

/// Prompts on the controlling terminal, whatever standard input and output
/// are redirected to; messages go to standard error as "title: text".
/// Progress is a line on standard error (TerminalProgress).
class TerminalUi final : public UserInterface {
 public:
  /// The terminal of the process, or null when it has none.
  static std::unique_ptr<TerminalUi> Open();

  /// Takes ownership of `fd`, an open terminal.
  explicit TerminalUi(int fd) : fd_(fd) {}
  ~TerminalUi() override;
  TerminalUi(const TerminalUi&) = delete;
  TerminalUi& operator=(const TerminalUi&) = delete;

  /// Shows the caption, then the prompt with the default in brackets, and
  /// reads keys without echo until Enter (the entry; Enter on an untouched
  /// entry accepts the default), Escape, Ctrl-C, Ctrl-D or end of input
  /// (cancel), whatever the entry holds.
  /// Throws std::system_error when the terminal cannot be set up.
  std::optional<std::string> InputQuery(const std::string& caption, const std::string& prompt,
                                        const std::string& default_text) override;
  void ShowMessage(const std::string& text, const std::string& title, std::uint32_t icon) override;
  std::unique_ptr<ProgressDisplay> ShowProgress(std::int32_t maximum) override;

 private:
  int fd_;
};

/// The answer that input which is no terminal (a pipe, a file) gives to a
/// prompt: its first line, without the line end (LF or CR LF), cut to
/// kMaxEntryChars characters. Read byte by byte, so nothing after the line
/// is taken from `fd`. Nothing (cancel) when the input ends before its
/// first byte; a last line without a line end counts. Throws
/// std::system_error when `fd` cannot be read.
std::optional<std::string> ReadAnswerLine(int fd);

}  // namespace lkrva::ui
