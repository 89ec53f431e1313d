/*
 * Puts each message into a modal QMessageBox whose static call returns only when the user has
 * closed it, so the questions can hand their answer back as a plain return value. Events are still
 * processed meanwhile, so other program code can run before a call returns.
 */
#include "app/shell/CQtMessageSink.h"

#include <QMessageBox>

namespace quorvant {
namespace {

const QString kTitle = QStringLiteral("Quorvant");

}  // namespace

void CQtMessageSink::ShowError(const std::string& text)
{
    QMessageBox::critical(m_parent, kTitle, QString::fromStdString(text));
}

void CQtMessageSink::ShowInformation(const std::string& text)
{
    QMessageBox::information(m_parent, kTitle, QString::fromStdString(text));
}

void CQtMessageSink::ShowWarning(const std::string& text)
{
    QMessageBox::warning(m_parent, kTitle, QString::fromStdString(text));
}

bool CQtMessageSink::AskYesNo(const std::string& question, Preset preset)
{
    // The preset only picks the button that Enter presses; the user's answer alone decides the
    // result.
    const auto defaultButton = preset == Preset::Yes ? QMessageBox::Yes : QMessageBox::No;
    return QMessageBox::question(m_parent, kTitle, QString::fromStdString(question),
                                 QMessageBox::Yes | QMessageBox::No,
                                 defaultButton) == QMessageBox::Yes;
}

int CQtMessageSink::AskYesNoCancel(const std::string& question)
{
    // Closing the box or pressing Escape counts as Cancel, and so returns -1.
    const auto answer =
        QMessageBox::question(m_parent, kTitle, QString::fromStdString(question),
                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Yes) {
        return 1;
    }
    return answer == QMessageBox::No ? 0 : -1;
}

}  // namespace quorvant
