/*
 * Works out the window title and what a file drop should do, without touching any window: the
 * results are returned for the caller to apply. TitleName gives the name that FrameTitle then
 * combines with the device.
 */
#include "app/shell/TitleText.h"

#include <QFileInfo>

namespace quorvant {
namespace {

QString WithoutFolderAndExtension(const QString& path)
{
    QString name = path;
    // Both separators count on every platform. With neither, the index is -1 and mid(0) keeps the
    // whole name.
    const int slash = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    name = name.mid(slash + 1);
    const int dot = name.lastIndexOf(u'.');
    // A leading dot does not start an extension: ".leq" stays as it is, while "night.2.leq"
    // becomes "night.2".
    return dot > 0 ? name.left(dot) : name;
}

}  // namespace

QString TitleName(const QString& path, const QString& currentLogFile, const QString& previous)
{
    if (!path.isEmpty()) {
        return WithoutFolderAndExtension(path);
    }
    return currentLogFile.isEmpty() ? previous : WithoutFolderAndExtension(currentLogFile);
}

QString FrameTitle(const QString& titleName, const QString& deviceName, const QString& serial)
{
    if (!deviceName.isEmpty() && !serial.isEmpty()) {
        // The three-argument arg replaces all places in one pass, so a "%2" inside a file name is
        // left alone.
        return QStringLiteral("%1 - Quorvant [%2, %3]").arg(titleName, deviceName, serial);
    }
    if (!deviceName.isEmpty()) {
        return QStringLiteral("%1 - Quorvant [%2]").arg(titleName, deviceName);
    }
    return QStringLiteral("%1 - Quorvant").arg(titleName);
}

DropDecision DecideDrop(const QStringList& paths, bool logging)
{
    DropDecision decision;
    if (logging) {
        decision.kind = DropDecision::Refuse;
        decision.message = QStringLiteral("It is not possible to open logfiles while logging!");
        return decision;
    }
    if (paths.isEmpty()) {
        return decision;
    }
    // Only the first of several dropped files counts.
    const QString& first = paths.front();
    const QString fileName = QFileInfo(first).fileName();
    const int dot = fileName.lastIndexOf(u'.');
    const QString extension = dot >= 0 ? fileName.mid(dot).toLower() : QString();
    if (extension == QStringLiteral(".leq")) {
        decision.kind = DropDecision::Load;
        decision.path = first;
    } else if (extension == QStringLiteral(".ogg")) {
        // A recording stands for the log beside it: "/logs/a.OGG" leads to "/logs/a.leq". If that
        // file does not exist, the decision stays Nothing and no message is shown.
        const QString sibling = first.left(first.size() - 4) + QStringLiteral(".leq");
        if (QFileInfo::exists(sibling)) {
            decision.kind = DropDecision::Load;
            decision.path = sibling;
        }
    } else {
        decision.kind = DropDecision::Refuse;
        decision.message = QStringLiteral("No target found!");
    }
    return decision;
}

}  // namespace quorvant
