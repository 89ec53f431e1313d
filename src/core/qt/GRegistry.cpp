#include "core/qt/GRegistry.h"

#include <QLocale>
#include <QStringList>

#include <cstring>

namespace quorvant {

namespace {
const QString kOrganisation = QStringLiteral("Velmark");
const QString kApplication = QStringLiteral("Quorvant");
}  // namespace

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
    if (m_writeGroup.isEmpty() || name.isEmpty()) {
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
