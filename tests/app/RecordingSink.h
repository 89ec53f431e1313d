/*
 * Stands in for the application's message sink in tests: each call appends its text to the list
 * for its kind, in call order, and a question returns at once with the answer set beforehand.
 */
#pragma once

#include <string>
#include <vector>

#include "app/shell/IAppMessageSink.h"

namespace quorvant::test {

// Keeps the messages a dialog shows and answers its questions with a fixed answer.
class RecordingSink : public IAppMessageSink {
public:
    void ShowError(const std::string& text) override { errors.push_back(text); }
    bool AskYesNo(const std::string& question, Preset) override
    {
        questions.push_back(question);
        return answer;
    }

    int AskYesNoCancel(const std::string& question) override
    {
        questions.push_back(question);
        // Maps the fixed answer to 1 or 0, so no third outcome can come from here.
        return answer ? 1 : 0;
    }

    void ShowInformation(const std::string& text) override { notes.push_back(text); }
    void ShowWarning(const std::string& text) override { warnings.push_back(text); }

    std::vector<std::string> errors;
    std::vector<std::string> notes;
    std::vector<std::string> warnings;
    std::vector<std::string> questions;
    bool answer = true;
};

}  // namespace quorvant::test
