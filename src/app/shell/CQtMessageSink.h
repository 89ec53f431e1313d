/*
 * Declares the message sink that answers through Qt message boxes, with a parent window that can
 * be set later.
 */
#pragma once

#include <QPointer>
#include <QWidget>

#include "app/shell/IAppMessageSink.h"

namespace quorvant {

// Shows the program's messages as modal message boxes over `parent`.
class CQtMessageSink : public IAppMessageSink {
public:
    explicit CQtMessageSink(QWidget* parent = nullptr) : m_parent(parent) {}
    void SetParent(QWidget* parent) { m_parent = parent; }

    void ShowError(const std::string& text) override;
    bool AskYesNo(const std::string& question, Preset preset) override;
    int AskYesNoCancel(const std::string& question) override;
    void ShowInformation(const std::string& text) override;
    void ShowWarning(const std::string& text) override;

private:
    // Becomes null by itself when the window is destroyed; later boxes then open without a parent.
    QPointer<QWidget> m_parent;
};

}  // namespace quorvant
