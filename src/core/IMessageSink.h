#pragma once

#include <string>

namespace quorvant {

// Where engine code sends the messages a user must see. The desktop program shows message
// boxes, the command-line tool prints to stderr. Texts are UTF-8.
class IMessageSink {
public:
    virtual ~IMessageSink() = default;

    virtual void ShowError(const std::string& text) = 0;
    // A Yes/No question; true for Yes.
    virtual bool AskYesNo(const std::string& question) = 0;
};

}  // namespace quorvant
