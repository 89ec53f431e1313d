#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace quorvant {

// `text` broken into lines no wider than `width` in `font`: at word boundaries where it can,
// anywhere inside a word longer than the width. Nothing of the text is left out; an empty text
// is one empty line.
QStringList WrappedLines(const QString& text, const QFont& font, int width);

}  // namespace quorvant
