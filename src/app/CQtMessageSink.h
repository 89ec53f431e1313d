#pragma once

#include <QPointer>
#include <QWidget>

#include "core/IMessageSink.h"

namespace quorvant {

// Shows the program's messages as modal message boxes over `parent`.
class CQtMessageSink : public IMessageSink {
public:
    explicit CQtMessageSink(QWidget* parent = nullptr) : m_parent(parent) {}
    void SetParent(QWidget* parent) { m_parent = parent; }

    void ShowError(const std::string& text) override;
    bool AskYesNo(const std::string& question) override;
    // Yes, No or Cancel: 1, 0 or -1.
    int AskYesNoCancel(const std::string& question);

private:
    QPointer<QWidget> m_parent;
};

}  // namespace quorvant
