#pragma once

#include <QString>

#include <initializer_list>

class QWidget;

namespace quorvant {

// A file to write, asked in a save dialog that starts at `proposed` (a file or a folder) and
// adds "." + `suffix` to a name typed without an extension; empty when cancelled.
QString AskFileToSave(QWidget* parent, const QString& caption, const QString& proposed,
                      const QString& filter, const QString& suffix, bool confirmOverwrite);
// A file to open, in a dialog that starts in `folder` (empty: the platform's choice).
QString AskFileToOpen(QWidget* parent, const QString& caption, const QString& folder,
                      const QString& filter);
// The folder of the first of `paths` whose folder exists; empty when none does.
QString ExistingFolderOf(std::initializer_list<QString> paths);

}  // namespace quorvant
