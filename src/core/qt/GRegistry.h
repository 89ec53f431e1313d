#pragma once

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <cstddef>
#include <memory>
#include <string>

namespace quorvant {

enum class RegistryRoot {
    CurrentUser,
};

// The per-user store of everything the user sets, as keys of named values below the product's
// own key (organisation "Velmark", application "Quorvant"). Paths are given the way the program
// has always named its keys, e.g. "Settings\\Main"; either separator works.
//
// A registry object is either open for reading (one existing key) or for writing (a remembered
// path; every write creates the key if needed, writes the one value and flushes it). Numbers and
// flags are stored as text, records as binary values of exact size; a value that is missing or
// does not parse is a failed read, so the caller's default stays in force.
class GRegistry {
public:
    GRegistry();
    ~GRegistry();
    GRegistry(const GRegistry&) = delete;
    GRegistry& operator=(const GRegistry&) = delete;

    // Once at start, before anything is read: a settings file that does not parse is set aside
    // (FreeSetAsideName) so that the program starts from the defaults and never writes the
    // damaged file's keys back. Returns what the user is to be told, once; empty when the file
    // is sound or absent. When it cannot be moved, it is left as it is: every key then reads as
    // missing and nothing is written to it for the rest of the run.
    static std::string SetAsideDamagedStore();

    // Read mode: false when the key does not exist. Write mode: false for an empty path.
    // False when already open.
    bool Open(RegistryRoot root, const QString& path, bool forWriting);
    void Close();

    // True only when the stored value is binary and exactly `size` bytes long.
    bool ReadBinary(const QString& name, void* buffer, std::size_t size) const;
    bool WriteBinary(const QString& name, const void* data, std::size_t size);

    // Takes at most `size` - 1 characters.
    bool ReadText(const QString& name, QString& text, int size) const;
    bool WriteText(const QString& name, const QString& text);

    bool ReadInt(const QString& name, int& value) const;
    bool WriteInt(const QString& name, int value);

    // Reads "," as "." so that values written under a decimal-comma locale still parse.
    bool ReadDouble(const QString& name, double& value) const;
    bool WriteDouble(const QString& name, double value);

    // "true" or "false" in any letter case; anything else is a failed read.
    bool ReadBool(const QString& name, bool& value) const;
    bool WriteBool(const QString& name, bool value);

private:
    bool ReadString(const QString& name, QString& text) const;
    bool WriteValue(const QString& name, const QVariant& value);
    static std::unique_ptr<QSettings> OpenStore();
    static QString ToGroup(const QString& path);

    std::unique_ptr<QSettings> m_readStore;  // read mode: the open key
    QString m_writeGroup;                    // write mode: the remembered key
};

}  // namespace quorvant
