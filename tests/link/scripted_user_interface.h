#pragma once
// A user interface for tests: records every text it is shown and every status write, answers
// questions from a script and presses Cancel when told to. `Base` is UserInterface or an
// interface that extends it (the document's), whose own calls the derived script adds.

#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "link/user_interface.h"

namespace hydrel::link::test {

template <typename Base>
class BasicScriptedUserInterface : public Base {
public:
    struct Shown {
        std::string text;
        MessageButtons buttons;
    };

    // Answers for the next message boxes, in order; once used up, every box gets the answer of
    // an absent person (DefaultAnswer).
    void Answer(MessageAnswer answer) {
        std::lock_guard lock(mutex_);
        answers_.push_back(answer);
    }
    // The scripted answers go only to questions; plain messages are acknowledged with OK.
    void AnswerQuestionsOnly() {
        std::lock_guard lock(mutex_);
        questionsOnly_ = true;
    }
    // Cancel reads as pressed at the `poll`-th poll from now (1 = the next one), once.
    void PressCancelAtPoll(int poll) {
        std::lock_guard lock(mutex_);
        cancelAt_ = polls_ + poll;
    }

    std::vector<Shown> Messages() const {
        std::lock_guard lock(mutex_);
        return messages_;
    }
    std::vector<std::string> MessageTexts() const {
        std::lock_guard lock(mutex_);
        std::vector<std::string> texts;
        for (const Shown& m : messages_) texts.push_back(m.text);
        return texts;
    }
    std::vector<std::string> ProgressTexts() const {
        std::lock_guard lock(mutex_);
        return progressTexts_;
    }
    std::string StatusPane(int pane) const {
        std::lock_guard lock(mutex_);
        return pane >= kFirstStatusPane && pane <= kLastStatusPane ? panes_[pane - 1] : "";
    }
    // Every text written into `pane`, oldest first.
    std::vector<std::string> StatusWrites(int pane) const {
        std::lock_guard lock(mutex_);
        std::vector<std::string> writes;
        for (const auto& [p, text] : statusWrites_)
            if (p == pane) writes.push_back(text);
        return writes;
    }
    int WaitCursorDepth() const {
        std::lock_guard lock(mutex_);
        return waitDepth_;
    }
    int ProgressShows() const {
        std::lock_guard lock(mutex_);
        return shows_;
    }
    bool WaitedForOk() const {
        std::lock_guard lock(mutex_);
        return waitedForOk_;
    }

    MessageAnswer MessageBox(std::string_view text, MessageButtons buttons) override {
        std::lock_guard lock(mutex_);
        messages_.push_back({std::string(text), buttons});
        if (answers_.empty() || (questionsOnly_ && buttons == MessageButtons::kOk))
            return DefaultAnswer(buttons);
        const MessageAnswer answer = answers_.front();
        answers_.pop_front();
        return answer;
    }
    void ShowProgress(std::string_view text) override {
        std::lock_guard lock(mutex_);
        shown_ = true;
        ++shows_;
        position_ = 0;
        progressTexts_.emplace_back(text);
    }
    bool ProgressShown() const override {
        std::lock_guard lock(mutex_);
        return shown_;
    }
    void SetProgressText(std::string_view text) override {
        std::lock_guard lock(mutex_);
        progressTexts_.emplace_back(text);
    }
    void SetProgressRange(int lower, int upper) override {
        std::lock_guard lock(mutex_);
        lower_ = lower;
        upper_ = upper;
    }
    void SetProgressStep(int step) override {
        std::lock_guard lock(mutex_);
        step_ = step;
    }
    void SetProgressPosition(int position) override {
        std::lock_guard lock(mutex_);
        position_ = position;
    }
    int ProgressPosition() const override {
        std::lock_guard lock(mutex_);
        return position_;
    }
    void StepProgress() override {
        std::lock_guard lock(mutex_);
        position_ += step_;
    }
    void FillProgress() override {
        std::lock_guard lock(mutex_);
        position_ = upper_;
    }
    bool CancelPressed() override {
        std::lock_guard lock(mutex_);
        ++polls_;
        if (cancelAt_ > 0 && polls_ >= cancelAt_) {
            cancelAt_ = 0;
            return true;
        }
        return false;
    }
    void WaitForOk() override {
        std::lock_guard lock(mutex_);
        waitedForOk_ = true;
    }
    void CloseProgress() override {
        std::lock_guard lock(mutex_);
        shown_ = false;
    }
    void SetWaitCursor(bool on) override {
        std::lock_guard lock(mutex_);
        waitDepth_ += on ? 1 : -1;
    }
    // A document's interface adds a coloured overload; it stays visible beside this one.
    using Base::SetStatusPane;
    void SetStatusPane(int pane, std::string_view text) override {
        std::lock_guard lock(mutex_);
        if (pane >= kFirstStatusPane && pane <= kLastStatusPane) panes_[pane - 1] = text;
        statusWrites_.emplace_back(pane, std::string(text));
    }

protected:
    mutable std::mutex mutex_;

private:
    std::vector<std::pair<int, std::string>> statusWrites_;
    std::deque<MessageAnswer> answers_;
    std::vector<Shown> messages_;
    std::vector<std::string> progressTexts_;
    std::string panes_[kLastStatusPane];
    bool shown_ = false;
    int shows_ = 0;
    int lower_ = 0;
    int upper_ = 100;
    int step_ = 1;
    int position_ = 0;
    long polls_ = 0;
    long cancelAt_ = 0;
    int waitDepth_ = 0;
    bool waitedForOk_ = false;
    bool questionsOnly_ = false;
};

using ScriptedUserInterface = BasicScriptedUserInterface<UserInterface>;

}  // namespace hydrel::link::test
