/*
 * Tries ".damaged" and then numbered suffixes until no file has the name; it creates nothing
 * itself.
 */
#include "core/qt/SetAsideName.h"

#include <QFileInfo>

namespace quorvant {

QString FreeSetAsideName(const QString& path)
{
    QString candidate = path + QStringLiteral(".damaged");
    for (int n = 1; QFileInfo::exists(candidate); ++n) {
        candidate = path + QStringLiteral(".damaged-%1").arg(n);
    }
    return candidate;
}

}  // namespace quorvant
