#pragma once

#include <QString>
#include <QStringList>

namespace quorvant {

// The title name for a log path: the file name without folder and extension; an empty path
// falls back to `currentLogFile`, and with neither the name stays `previous`.
QString TitleName(const QString& path, const QString& currentLogFile, const QString& previous);
// "name - Quorvant [device, serial]", "name - Quorvant [device]" or "name - Quorvant".
QString FrameTitle(const QString& titleName, const QString& deviceName, const QString& serial);

// What dropping files on the main view does.
struct DropDecision {
    enum Kind { Refuse, Load, Nothing };
    Kind kind = Nothing;
    QString message;  // Refuse: the error to show
    QString path;     // Load: the log to open
};
DropDecision DecideDrop(const QStringList& paths, bool logging);

}  // namespace quorvant
