#include "core/qt/GRegistry.h"

#include <QFile>
#include <QLocale>
#include <QStringList>

#include <atomic>
#include <cstring>

#include "core/qt/SetAsideName.h"

namespace quorvant {

namespace {
const QString kOrganisation = QStringLiteral("Velmark");
const QString kApplication = QStringLiteral("Quorvant");

// Set when a damaged settings file could not be moved aside: it is neither read nor written.
std::atomic<bool> g_storeLeftAlone{false};

// Whether one line of a settings file is one the file's format has: blank, a comment, a
// "[key]" line or a "name=value" line.
bool IsSettingsLine(const QByteArray& text)
{
    const QByteArray line = text.trimmed();
    if (line.isEmpty() || line.startsWith(';') || line.startsWith('#')) {
        return true;
    }
    if (line.startsWith('[')) {
        return line.endsWith(']');
    }
    return line.indexOf('=') > 0;
}

// Whether the settings text is damaged: the program writes it as UTF-8 text of blank, comment,
// key and value lines, so control characters (a NUL-filled tail after a crash), bytes that are no
// UTF-8 (another kind of file) or lines of another form mean it is not what was written. A line
// ending in a backslash goes on in the next one.
bool IsDamagedSettingsText(const QByteArray& text)
{
    if (!text.isValidUtf8()) {
        return true;
    }
    bool continued = false;
    for (QByteArray line : text.split('\n')) {
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        for (char c : line) {
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
                return true;
            }
        }
        if (!continued && !IsSettingsLine(line)) {
            return true;
        }
        continued = line.endsWith('\\');
    }
    return false;
}

bool IsDamagedSettingsFile(const QString& path)
{
    QFile file(path);
    // Unreadable is not damaged: that is left to QSettings.
    return file.open(QIODevice::ReadOnly) && IsDamagedSettingsText(file.readAll());
}

}  // namespace

std::string GRegistry::SetAsideDamagedStore()
{
    const QString path = OpenStore()->fileName();
    if (!IsDamagedSettingsFile(path)) {
        return {};
    }
    const QString aside = FreeSetAsideName(path);
    std::string text = "The settings file " + path.toStdString() + " is damaged.";
    if (QFile::rename(path, aside)) {
        text += " It was kept as " + aside.toStdString() +
                " and the program starts with the default settings.";
    } else {
        g_storeLeftAlone = true;
        text +=
            " It could not be moved aside, so the program uses the default settings and "
            "keeps no changes to them.";
    }
    return text;
}

GRegistry::GRegistry() = default;
GRegistry::~GRegistry() = default;

std::unique_ptr<QSettings> GRegistry::OpenStore()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, kOrganisation,
                                       kApplication);
}

QString GRegistry::ToGroup(const QString& path)
{
    QString group = path;
    group.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return group;
}

bool GRegistry::Open(RegistryRoot /*root*/, const QString& path, bool forWriting)
{
    if (m_readStore || !m_writeGroup.isEmpty()) {
        return false;
    }
    const QString group = ToGroup(path);
    if (g_storeLeftAlone) {
        return false;
    }
    if (forWriting) {
        m_writeGroup = group;
        return !group.isEmpty();
    }
    auto store = OpenStore();
    store->beginGroup(group);
    // A key without values or sub-keys does not exist in the settings file.
    if (store->childKeys().isEmpty() && store->childGroups().isEmpty()) {
        return false;
    }
    m_readStore = std::move(store);
    return true;
}

void GRegistry::Close()
{
    m_readStore.reset();
    m_writeGroup.clear();
}

bool GRegistry::ReadBinary(const QString& name, void* buffer, std::size_t size) const
{
    if (!m_readStore) {
        return false;
    }
    const QVariant value = m_readStore->value(name);
    if (value.typeId() != QMetaType::QByteArray) {
        return false;
    }
    const QByteArray bytes = value.toByteArray();
    if (static_cast<std::size_t>(bytes.size()) != size) {
        return false;
    }
    std::memcpy(buffer, bytes.constData(), size);
    return true;
}

bool GRegistry::WriteBinary(const QString& name, const void* data, std::size_t size)
{
    const QByteArray bytes(static_cast<const char*>(data), static_cast<qsizetype>(size));
    return WriteValue(name, bytes);
}

bool GRegistry::ReadString(const QString& name, QString& text) const
{
    if (!m_readStore) {
        return false;
    }
    const QVariant value = m_readStore->value(name);
    switch (value.typeId()) {
        case QMetaType::QString:
            text = value.toString();
            return true;
        case QMetaType::QStringList:
            // A hand-edited settings file with an unquoted comma in a value ("1,5") comes back
            // split into a list; the comma belongs to the text.
            text = value.toStringList().join(QLatin1Char(','));
            return true;
        default:
            return false;
    }
}

bool GRegistry::ReadText(const QString& name, QString& text, int size) const
{
    QString stored;
    if (size <= 0 || !ReadString(name, stored)) {
        return false;
    }
    text = stored.left(size - 1);
    return true;
}

bool GRegistry::WriteText(const QString& name, const QString& text)
{
    return WriteValue(name, text);
}

bool GRegistry::ReadInt(const QString& name, int& value) const
{
    QString text;
    if (!ReadString(name, text)) {
        return false;
    }
    bool ok = false;
    const int parsed = text.trimmed().toInt(&ok, 10);
    if (ok) {
        value = parsed;
    }
    return ok;
}

bool GRegistry::WriteInt(const QString& name, int value)
{
    return WriteValue(name, QString::number(value));
}

bool GRegistry::ReadDouble(const QString& name, double& value) const
{
    QString text;
    if (!ReadString(name, text)) {
        return false;
    }
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    // QString parses in the C locale whatever the user's locale is.
    const double parsed = text.trimmed().toDouble(&ok);
    if (ok) {
        value = parsed;
    }
    return ok;
}

bool GRegistry::WriteDouble(const QString& name, double value)
{
    // The shortest text that reads back to the same double: short values look as "%lg" writes
    // them ("90", "1.5"), and long ones (absolute times, calibration offsets) lose no digits.
    return WriteValue(name, QString::number(value, 'g', QLocale::FloatingPointShortest));
}

bool GRegistry::ReadBool(const QString& name, bool& value) const
{
    QString text;
    if (!ReadString(name, text)) {
        return false;
    }
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
        value = true;
        return true;
    }
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
        value = false;
        return true;
    }
    return false;
}

bool GRegistry::WriteBool(const QString& name, bool value)
{
    return WriteValue(name, value ? QStringLiteral("true") : QStringLiteral("false"));
}

bool GRegistry::WriteValue(const QString& name, const QVariant& value)
{
    if (m_writeGroup.isEmpty() || name.isEmpty() || g_storeLeftAlone) {
        return false;
    }
    auto store = OpenStore();
    store->beginGroup(m_writeGroup);
    store->setValue(name, value);
    store->endGroup();
    store->sync();
    return store->status() == QSettings::NoError;
}

}  // namespace quorvant
