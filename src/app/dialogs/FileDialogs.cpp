/*
 * Wraps the file dialogs and picks a starting folder for them. An empty string means that the user
 * cancelled or, from ExistingFolderOf, that no folder was found.
 */
#include "app/dialogs/FileDialogs.h"

#include <QFileDialog>
#include <QFileInfo>

namespace quorvant {

QString AskFileToSave(QWidget* parent, const QString& caption, const QString& proposed,
                      const QString& filter, const QString& suffix, bool confirmOverwrite)
{
    const QFileInfo start(proposed);
    // An existing folder only sets where the dialog starts; any other proposal is split into its
    // folder and a preselected file name.
    const bool folderOnly = proposed.isEmpty() || start.isDir();
    QFileDialog dialog(parent, caption, folderOnly ? proposed : start.absolutePath(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The dialog adds the suffix before it asks about overwriting, so it asks about the file
    // that will be written.
    dialog.setDefaultSuffix(suffix);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !confirmOverwrite);
    if (!folderOnly) {
        dialog.selectFile(start.fileName());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    QString chosen = dialog.selectedFiles().constFirst();
    if (!chosen.isEmpty() && QFileInfo(chosen).suffix().isEmpty()) {
        // The dot is added here, so the suffix must come without one: "report" with "txt" becomes
        // "report.txt".
        chosen += QLatin1Char('.') + suffix;  // a platform dialog that ignored the default
    }
    return chosen;
}

QString AskFileToOpen(QWidget* parent, const QString& caption, const QString& folder,
                      const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

QString ExistingFolderOf(std::initializer_list<QString> paths)
{
    for (const QString& path : paths) {
        if (path.isEmpty()) {
            continue;
        }
        const QFileInfo file(path);
        // Only the containing folder must exist, not the file: "/logs/a.txt" yields "/logs". The
        // first match wins, so the order of the paths is their priority.
        if (file.absoluteDir().exists()) {
            return file.absolutePath();
        }
    }
    return {};
}

}  // namespace quorvant
