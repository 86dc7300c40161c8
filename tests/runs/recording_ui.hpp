// A user interface for tests: remembers every message and progress event.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/user_interface.hpp"

namespace lkrva::runs::testing {

struct Message {
  std::string text, title;
  std::uint32_t icon;
  std::string cause;  ///< the cause handed over before this message, if any
};

struct ProgressLog {
  std::int32_t maximum = -1;
  int steps = 0;
  std::string finished;
  bool closed = false;
  bool open_at_message = false;  ///< the window was on screen when a message came
  int steps_at_message = -1;     ///< where the bar stood when a message came
};

class RecordingUi final : public ui::UserInterface {
 public:
  std::optional<std::string> InputQuery(const std::string&, const std::string&,
                                        const std::string&) override {
    return std::nullopt;
  }
  void ShowMessage(const std::string& text, const std::string& title, std::uint32_t icon) override {
    // The cause from the last RunFailed since the previous message goes with this message and is
    // then cleared, so a later message carries none unless another RunFailed comes first.
    messages.push_back({text, title, icon, pending_cause_});
    pending_cause_.clear();
    // Only the newest progress window is checked; if it has not been closed yet, it records that
    // the message came while it was on screen and at which step.
    if (!progress.empty() && !progress.back().closed) {
      progress.back().open_at_message = true;
      progress.back().steps_at_message = progress.back().steps;
    }
  }
  void RunFailed(const std::string& cause) override {
    causes.push_back(cause);
    // A second RunFailed before any message replaces the pending cause, though both stay in
    // causes.
    pending_cause_ = cause;
  }
  std::unique_ptr<ui::ProgressDisplay> ShowProgress(std::int32_t maximum) override {
    progress.push_back({});
    progress.back().maximum = maximum;
    // The display keeps an index rather than a pointer, because a later ShowProgress may
    // reallocate the progress vector.
    return std::make_unique<Display>(*this, progress.size() - 1);
  }

  std::vector<Message> messages;
  std::vector<ProgressLog> progress;
  std::vector<std::string> causes;

 private:
  std::string pending_cause_;
  class Display final : public ui::ProgressDisplay {
   public:
    Display(RecordingUi& ui, std::size_t index) : ui_(ui), index_(index) {}
    // Destroying the display is what marks its log closed; it holds a reference, so it must not
    // outlive the RecordingUi.
    ~Display() override { ui_.progress[index_].closed = true; }
    void Step() override { ++ui_.progress[index_].steps; }
    void Finish(const std::string& caption) override { ui_.progress[index_].finished = caption; }

   private:
    RecordingUi& ui_;
    std::size_t index_;
  };
};

}  // namespace lkrva::runs::testing
