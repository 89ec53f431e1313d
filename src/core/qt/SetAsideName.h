#pragma once

#include <QString>

namespace quorvant {

// Where a damaged file of the user's is kept when a new one is started in its place: beside it
// as "NAME.damaged", or "NAME.damaged-N" with the first N no file has yet, so that an earlier
// damaged file is never written over.
QString FreeSetAsideName(const QString& path);

}  // namespace quorvant
