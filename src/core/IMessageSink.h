#pragma once

#include <string>

namespace quorvant {

// Where engine code sends the messages a user must see. The desktop program shows message
// boxes, the command-line tool prints to stderr. Texts are UTF-8.
class IMessageSink {
public:
    virtual ~IMessageSink() = default;

    virtual void ShowError(const std::string& text) = 0;
    // A Yes/No question; true for Yes. `preset` is the answer Enter gives, so a question whose
    // Yes does something hard to undo can leave No as the default.
    enum class Preset { Yes, No };
    virtual bool AskYesNo(const std::string& question, Preset preset) = 0;
};

}  // namespace quorvant
