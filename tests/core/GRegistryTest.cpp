/*
 * Tests GRegistry, which keeps keys and typed values in Qt's settings file. The tests look at it
 * from both sides: what GRegistry writes is read back through it or through plain QSettings, and
 * raw values or whole file contents are planted to see how reading copes with them. A key is open
 * either for reading or for writing, so values are written with one object and read with the
 * fixture's reader. The last tests cover SetAsideDamagedStore, which moves a file that does not
 * parse out of the way.
 */
#include "core/qt/GRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <gtest/gtest.h>

#include <array>
#include <cmath>

using quorvant::GRegistry;
using quorvant::RegistryRoot;

namespace {

// Format, scope and both names decide which file is used. They must match what GRegistry uses, or
// the tests would plant and inspect values in a file it never opens.
QSettings ProductSettings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Velmark"),
                     QStringLiteral("Quorvant"));
}

// Stores raw text values the way a hand-edited or older settings file would hold them.
void StoreRaw(const QString& key, const QVariant& value)
{
    QSettings settings = ProductSettings();
    settings.setValue(key, value);
    // Puts the value into the file now, so that a GRegistry opened next finds it.
    settings.sync();
}

class GRegistryTest : public testing::Test {
protected:
    void SetUp() override
    {
        QSettings settings = ProductSettings();
        // All tests share one settings file, so keys left by an earlier test would make "absent
        // key" checks fail.
        settings.clear();
        settings.sync();
    }

    bool OpenForReading(const QString& path = QStringLiteral("Test"))
    {
        // Open refuses an object that is already open, so it is closed first; this lets a loop
        // call the function once per round.
        reader.Close();
        return reader.Open(RegistryRoot::CurrentUser, path, false);
    }

    GRegistry reader;
};

}  // namespace

TEST_F(GRegistryTest, OpenFollowsTheRulesOfEachMode)
{
    GRegistry registry;
    EXPECT_FALSE(registry.Open(RegistryRoot::CurrentUser, QStringLiteral("Test"), false))
        << "absent key";
    EXPECT_FALSE(registry.Open(RegistryRoot::CurrentUser, QString(), true)) << "empty path";
    // Write mode accepts the key that read mode has just refused as absent.
    ASSERT_TRUE(registry.Open(RegistryRoot::CurrentUser, QStringLiteral("Test"), true));
    EXPECT_FALSE(registry.Open(RegistryRoot::CurrentUser, QStringLiteral("Test"), true))
        << "already open";
    EXPECT_TRUE(registry.WriteInt(QStringLiteral("Count"), 3));
    int value = 0;
    EXPECT_FALSE(registry.ReadInt(QStringLiteral("Count"), value)) << "write mode cannot read";
    registry.Close();
    EXPECT_FALSE(registry.WriteInt(QStringLiteral("Count"), 4)) << "closed";

    ASSERT_TRUE(OpenForReading());
    EXPECT_FALSE(reader.WriteInt(QStringLiteral("Count"), 5)) << "read mode cannot write";
    EXPECT_TRUE(reader.ReadInt(QStringLiteral("Count"), value));
    EXPECT_EQ(value, 3);
}

TEST_F(GRegistryTest, NestedKeysAreGroupsOfTheProductSettings)
{
    GRegistry writer;
    // The backslash separates nested keys and becomes a group separator in the settings: key
    // "Settings\Main" with value "Name" is found as "Settings/Main/Name".
    ASSERT_TRUE(writer.Open(RegistryRoot::CurrentUser, QStringLiteral("Settings\\Main"), true));
    ASSERT_TRUE(writer.WriteText(QStringLiteral("Name"), QStringLiteral("value")));
    EXPECT_EQ(ProductSettings().value(QStringLiteral("Settings/Main/Name")).toString(),
              QStringLiteral("value"));
    EXPECT_TRUE(OpenForReading(QStringLiteral("Settings"))) << "a key with only a sub-key exists";
}

TEST_F(GRegistryTest, EveryKindOfValueRoundTrips)
{
    std::array<unsigned char, 256> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Runs from 255 down to 0, so every byte value occurs once, NUL included.
        bytes[i] = static_cast<unsigned char>(255 - i);
    }
    GRegistry writer;
    ASSERT_TRUE(writer.Open(RegistryRoot::CurrentUser, QStringLiteral("Test"), true));
    ASSERT_TRUE(writer.WriteBinary(QStringLiteral("Record"), bytes.data(), bytes.size()));
    // Comma, equals sign and semicolon have a meaning of their own in a settings file, and the
    // last letter is not ASCII; all must come back unchanged.
    ASSERT_TRUE(writer.WriteText(QStringLiteral("Text"), QStringLiteral("a, b = c; \u00e5")));
    ASSERT_TRUE(writer.WriteInt(QStringLiteral("Int"), -42));
    // The doubles are compared exactly below, so they must be stored with enough digits: six would
    // turn this one into 1.73457e+09.
    ASSERT_TRUE(writer.WriteDouble(QStringLiteral("Double"), 1734567890.125));
    ASSERT_TRUE(writer.WriteDouble(QStringLiteral("Small"), 0.0501234567));
    ASSERT_TRUE(writer.WriteBool(QStringLiteral("Bool"), true));

    ASSERT_TRUE(OpenForReading());
    std::array<unsigned char, 256> readBytes{};
    EXPECT_TRUE(reader.ReadBinary(QStringLiteral("Record"), readBytes.data(), readBytes.size()));
    EXPECT_EQ(readBytes, bytes);
    QString text;
    EXPECT_TRUE(reader.ReadText(QStringLiteral("Text"), text, 100));
    EXPECT_EQ(text, QStringLiteral("a, b = c; \u00e5"));
    int integer = 0;
    EXPECT_TRUE(reader.ReadInt(QStringLiteral("Int"), integer));
    EXPECT_EQ(integer, -42);
    double real = 0;
    EXPECT_TRUE(reader.ReadDouble(QStringLiteral("Double"), real));
    EXPECT_EQ(real, 1734567890.125);
    EXPECT_TRUE(reader.ReadDouble(QStringLiteral("Small"), real));
    EXPECT_EQ(real, 0.0501234567);
    bool flag = false;
    EXPECT_TRUE(reader.ReadBool(QStringLiteral("Bool"), flag));
    EXPECT_TRUE(flag);
    // A flag is stored as a word, not as 1, which ReadBool would not accept.
    EXPECT_EQ(ProductSettings().value(QStringLiteral("Test/Bool")).toString(),
              QStringLiteral("true"));
}

TEST_F(GRegistryTest, BinaryValuesAreReadOnlyAtTheirExactSize)
{
    const char five[5] = {1, 2, 3, 4, 5};
    StoreRaw(QStringLiteral("Test/Five"), QByteArray(five, 5));
    StoreRaw(QStringLiteral("Test/Text"), QStringLiteral("12345"));
    ASSERT_TRUE(OpenForReading());
    // The 9s are markers: any byte written by a failed read would show.
    char buffer[6] = {9, 9, 9, 9, 9, 9};
    // Both a buffer that is too small and one that is too large are refused; nothing is cut or
    // filled up.
    EXPECT_FALSE(reader.ReadBinary(QStringLiteral("Five"), buffer, 4));
    EXPECT_FALSE(reader.ReadBinary(QStringLiteral("Five"), buffer, 6));
    // Five characters would fit the size, so it is the type of the stored value that makes this
    // fail.
    EXPECT_FALSE(reader.ReadBinary(QStringLiteral("Text"), buffer, 5)) << "not a binary value";
    EXPECT_FALSE(reader.ReadBinary(QStringLiteral("Missing"), buffer, 5));
    EXPECT_EQ(buffer[0], 9) << "a failed read leaves the buffer alone";
    EXPECT_TRUE(reader.ReadBinary(QStringLiteral("Five"), buffer, 5));
    EXPECT_EQ(buffer[4], 5);
    int number = 0;
    EXPECT_FALSE(reader.ReadInt(QStringLiteral("Five"), number)) << "binary is no text";
}

TEST_F(GRegistryTest, TextNumbersAndFlagsParseStrictly)
{
    // Each stored text goes through all three readers. "1,5" and "1.5" both give the double 1.5,
    // yet ReadInt refuses them instead of cutting them to 1. "12abc" is not read as 12, flags are
    // the words true and false in any case, and "1" is a number but no flag.
    const struct {
        const char* stored;
        bool intOk;
        int intValue;
        bool doubleOk;
        double doubleValue;
        bool boolOk;
        bool boolValue;
    } cases[] = {
        {"42", true, 42, true, 42.0, false, false},  {"-7", true, -7, true, -7.0, false, false},
        {"1,5", false, 0, true, 1.5, false, false},  {"1.5", false, 0, true, 1.5, false, false},
        {"12abc", false, 0, false, 0, false, false}, {"", false, 0, false, 0, false, false},
        {"TRUE", false, 0, false, 0, true, true},    {"False", false, 0, false, 0, true, false},
        {"1", true, 1, true, 1.0, false, false},     {"yes", false, 0, false, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        StoreRaw(QStringLiteral("Test/Value"), QString::fromUtf8(c.stored));
        ASSERT_TRUE(OpenForReading());
        // The start values cannot be mistaken for a result: a refused number must leave -999 in
        // place, and the flag starts as the opposite of the expected value, so an accepted one
        // must really be written.
        int integer = -999;
        double real = -999;
        bool flag = !c.boolValue;
        EXPECT_EQ(reader.ReadInt(QStringLiteral("Value"), integer), c.intOk);
        EXPECT_EQ(reader.ReadDouble(QStringLiteral("Value"), real), c.doubleOk);
        EXPECT_EQ(reader.ReadBool(QStringLiteral("Value"), flag), c.boolOk);
        EXPECT_EQ(integer, c.intOk ? c.intValue : -999);
        EXPECT_EQ(real, c.doubleOk ? c.doubleValue : -999);
        if (c.boolOk) {
            EXPECT_EQ(flag, c.boolValue);
        }
    }
}

TEST_F(GRegistryTest, AHandEditedCommaInAnUnquotedValueStillReads)
{
    const QString file = ProductSettings().fileName();
    // QFile does not create directories, and after a fresh start the settings directory may not
    // exist yet.
    ASSERT_TRUE(QFileInfo(file).dir().mkpath(QStringLiteral(".")));
    QFile ini(file);
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // QSettings splits an unquoted value at its commas and returns a list, here "1" and "5". The
    // readers have to join the parts again to get "1,5" and "a,b".
    ini.write("[Test]\nLevel=1,5\nNote=a,b\n");
    ini.close();
    ASSERT_TRUE(OpenForReading());
    double level = 0;
    EXPECT_TRUE(reader.ReadDouble(QStringLiteral("Level"), level));
    EXPECT_EQ(level, 1.5);
    QString note;
    EXPECT_TRUE(reader.ReadText(QStringLiteral("Note"), note, 10));
    EXPECT_EQ(note, QStringLiteral("a,b"));
}

TEST_F(GRegistryTest, ReadTextTakesAtMostOneLessThanTheBufferSize)
{
    StoreRaw(QStringLiteral("Test/Comment"), QStringLiteral("abcdef"));
    ASSERT_TRUE(OpenForReading());
    QString text;
    // The size counts a terminator as in a C buffer: 4 leaves room for "abc". With size 0 there is
    // no room even for that, so the read fails.
    EXPECT_TRUE(reader.ReadText(QStringLiteral("Comment"), text, 4));
    EXPECT_EQ(text, QStringLiteral("abc"));
    EXPECT_FALSE(reader.ReadText(QStringLiteral("Comment"), text, 0));
}

// A settings file that does not parse (bytes of another kind of file, a NUL-filled tail after a
// crash) is set aside once with a message; the program reads defaults and writes a clean file.
TEST_F(GRegistryTest, ADamagedSettingsFileIsSetAsideAndNotWrittenBack)
{
    const QString file = ProductSettings().fileName();
    ASSERT_TRUE(QFileInfo(file).dir().mkpath(QStringLiteral(".")));
    // Both samples contain a well-formed group, so a lenient parser could still pick up Fahrenheit
    // or Garbage as a setting.
    const QList<QByteArray> damaged = {
        QByteArray("[Settings]\nFahrenheit=true\n") + QByteArray(64, '\0'),
        QByteArray("\x89PNG\r\n\x1a\n[Junk]\nGarbage=1\n\xff\xfe", 26),
    };
    for (const QByteArray& bytes : damaged) {
        QFile::remove(file);
        // The copy set aside in the previous round has to go too, so that the one checked below
        // comes from this round.
        QFile::remove(file + QStringLiteral(".damaged"));
        QFile ini(file);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(bytes);
        ini.close();

        const std::string message = GRegistry::SetAsideDamagedStore();
        EXPECT_NE(message.find("is damaged"), std::string::npos) << message;
        EXPECT_NE(message.find((file + QStringLiteral(".damaged")).toStdString()),
                  std::string::npos)
            << message;
        QFile aside(file + QStringLiteral(".damaged"));
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_EQ(aside.readAll(), bytes) << "the damaged file is kept as it was";
        // The first call has moved the file away, so the second finds nothing to report and
        // returns an empty message.
        EXPECT_EQ(GRegistry::SetAsideDamagedStore(), "") << "said once";

        // The first sample did hold a readable "Settings" group; nothing of it may be taken over.
        EXPECT_FALSE(OpenForReading(QStringLiteral("Settings"))) << "defaults, not garbage";
        GRegistry writer;
        ASSERT_TRUE(writer.Open(RegistryRoot::CurrentUser, QStringLiteral("Test"), true));
        ASSERT_TRUE(writer.WriteInt(QStringLiteral("Count"), 3));
        QFile written(file);
        // The writer is still open here, so WriteInt must already have put the value into the
        // file.
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        const QByteArray text = written.readAll();
        EXPECT_TRUE(text.contains("Count=3")) << text.toStdString();
        // The new file must hold only what was written after the damage, with no group merged in
        // from the old contents.
        EXPECT_FALSE(text.contains("Junk") || text.contains("Settings")) << text.toStdString();
    }
}

TEST_F(GRegistryTest, ASoundOrMissingSettingsFileIsLeftAsItIs)
{
    const QString file = ProductSettings().fileName();
    QFile::remove(file);
    EXPECT_EQ(GRegistry::SetAsideDamagedStore(), "");
    // What the program itself writes: numbers as text, records as binary values, texts in any
    // script, with commas and line breaks.
    StoreRaw(QStringLiteral("Test/Level"), QStringLiteral("1.5"));
    // The record has NUL and high bytes, as the damaged samples do. Stored through QSettings they
    // are escaped in the file, so they must not be taken for damage.
    QByteArray record;
    for (int byte = 0; byte < 256; ++byte) {
        record.append(static_cast<char>(byte));
    }
    StoreRaw(QStringLiteral("Settings/Settings"), record);
    StoreRaw(QStringLiteral("Settings/Place"),
             QStringLiteral("G\u00f6teborg, Stra\u00dfe \u65e5\u672c\r\nHall \"A\""));
    EXPECT_EQ(GRegistry::SetAsideDamagedStore(), "");
    ASSERT_TRUE(OpenForReading());
    double level = 0;
    EXPECT_TRUE(reader.ReadDouble(QStringLiteral("Level"), level));
    // No copy may be made either; an empty message alone would not show that.
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".damaged")));
}
