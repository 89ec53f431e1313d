#pragma once

#include <functional>

namespace quorvant {

// Runs `work` on a thread of its own and waits for it in a local event loop, so the windows keep
// painting while a device takes seconds to answer. Input to other windows goes on; the caller is
// a modal dialog.
void RunOffThread(const std::function<void()>& work);

}  // namespace quorvant
