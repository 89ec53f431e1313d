#pragma once

#include <string>

#include "core/IMessageSink.h"

namespace quorvant {

// The desktop program's messages: besides errors and Yes/No questions, a few questions offer
// Cancel as well.
class IAppMessageSink : public IMessageSink {
public:
    // Yes, No or Cancel: 1, 0 or -1.
    virtual int AskYesNoCancel(const std::string& question) = 0;
    // A note the user acknowledges (information icon) and a caution that stops nothing
    // (exclamation icon). Sinks that do not tell them apart show them as errors.
    virtual void ShowInformation(const std::string& text) { ShowError(text); }
    virtual void ShowWarning(const std::string& text) { ShowError(text); }
};

}  // namespace quorvant
