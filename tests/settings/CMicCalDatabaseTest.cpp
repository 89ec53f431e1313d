#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

#include "settings/CMicCalDatabase.h"

namespace quorvant {
namespace {

class MicCalDatabaseTest : public ::testing::Test {
protected:
    QString Path() const { return QDir(folder.path()).filePath(QStringLiteral("Microphones.db")); }
    CMicCalDatabase Open()
    {
        return CMicCalDatabase(Path(),
                               [this](const std::string& text) { reports.push_back(text); });
    }
    QByteArray FileBytes(const QString& path) const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void WriteFile(const QByteArray& bytes) const
    {
        QFile file(Path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A valid database of two microphones, as bytes.
    QByteArray TwoMicrophones()
    {
        CMicCalDatabase database = Open();
        database.Store("Norvex m4189 sM2504117", 0.912, 1, "Mar 12 2025", 1741780000);
        database.Store("C:\\mics\\Spare.mic", 1.05, 2, "", 1741790000);
        EXPECT_TRUE(database.Save());
        return FileBytes(Path());
    }

    QTemporaryDir folder;
    std::vector<std::string> reports;
};

TEST_F(MicCalDatabaseTest, StoredRecordsKeepTheirLayoutAndComeBack)
{
    const QByteArray bytes = TwoMicrophones();
    ASSERT_EQ(bytes.size(), 8 + 2 * 532);
    std::uint32_t magic = 0, count = 0;
    std::memcpy(&magic, bytes.constData(), 4);
    std::memcpy(&count, bytes.constData() + 4, 4);
    EXPECT_EQ(magic, 0x1257ca01u);
    EXPECT_EQ(count, 2u);
    const char* first = bytes.constData() + 8;
    EXPECT_STREQ(first, "Norvex m4189 sM2504117");
    double factor = 0.0;
    std::memcpy(&factor, first + 256, 8);
    EXPECT_DOUBLE_EQ(factor, 0.912);
    EXPECT_EQ(static_cast<unsigned char>(first[264]), 1);
    EXPECT_STREQ(first + 276, "Mar 12 2025");
    EXPECT_STREQ(bytes.constData() + 8 + 532, "Spare");  // folder and extension dropped

    CMicCalDatabase again = Open();
    const auto found = again.Lookup("NORVEX M4189 SM2504117");
    ASSERT_TRUE(found.has_value());
    EXPECT_DOUBLE_EQ(found->factor, 0.912);
    EXPECT_EQ(found->micClass, 1u);
    EXPECT_EQ(found->changedAt, 1741780000u);
    EXPECT_EQ(found->verificationDate, "Mar 12 2025");
    EXPECT_TRUE(again.Lookup("/other/spare.db").has_value());
    EXPECT_FALSE(again.Lookup("Norvex m4189 s0").has_value());
    EXPECT_TRUE(reports.empty());
}

TEST_F(MicCalDatabaseTest, StoringAgainReplacesTheRecord)
{
    TwoMicrophones();
    CMicCalDatabase database = Open();
    ASSERT_TRUE(database.Store("norvex m4189 sm2504117", 0.95, 0x10002, "today", 1741800000));
    EXPECT_FALSE(database.Store("", 1.0, 0, "", 0));
    ASSERT_EQ(database.Records().size(), 2u);
    EXPECT_DOUBLE_EQ(database.Lookup("Norvex m4189 sM2504117")->factor, 0.95);
    EXPECT_EQ(database.Lookup("Norvex m4189 sM2504117")->micClass, 2u);  // low 16 bits
    EXPECT_EQ(database.Lookup("Norvex m4189 sM2504117")->changedAt, 1741800000u);
}

TEST_F(MicCalDatabaseTest, MissingFileIsAnEmptyDatabase)
{
    CMicCalDatabase database = Open();
    EXPECT_TRUE(database.Records().empty());
    EXPECT_TRUE(reports.empty());
    ASSERT_TRUE(database.Save());
    EXPECT_EQ(FileBytes(Path()).size(), 8);
}

TEST_F(MicCalDatabaseTest, DamagedOrForeignFilesAreReportedOnceAndSetAside)
{
    struct Case {
        const char* what;
        int keep;             // bytes of the valid two-record file kept, or -1: a foreign file
        std::size_t records;  // loaded from it
        const char* reportSays;
    };
    const Case cases[] = {
        {"cut in the second record", 8 + 532 + 100, 1, "is damaged"},
        {"cut in the header", 6, 0, "is not a microphone database"},
        {"foreign", -1, 0, "is not a microphone database"},
    };
    const QByteArray valid = TwoMicrophones();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reports.clear();
        QFile::remove(Path());
        for (const QString& old : QDir(folder.path()).entryList({QStringLiteral("*.damaged*")})) {
            QFile::remove(QDir(folder.path()).filePath(old));
        }
        const QByteArray original =
            c.keep < 0 ? QByteArray("PK\x03\x04 a zip file, not ours", 28) : valid.left(c.keep);
        WriteFile(original);
        CMicCalDatabase database = Open();
        EXPECT_EQ(database.Records().size(), c.records);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_NE(reports[0].find(c.reportSays), std::string::npos) << reports[0];
        // The old file is kept as it was under a new name; the next save starts a clean file.
        EXPECT_FALSE(QFile::exists(Path()));
        EXPECT_EQ(FileBytes(database.SetAsidePath()), original);
        ASSERT_TRUE(database.Save());
        EXPECT_EQ(FileBytes(Path()).size(), static_cast<int>(8 + 532 * c.records));
        EXPECT_EQ(reports.size(), 1u);
        EXPECT_EQ(Open().Records().size(), c.records);
        EXPECT_EQ(reports.size(), 1u);  // the new file is sound
    }
}

TEST_F(MicCalDatabaseTest, UnwritableFolderIsReportedAndNothingIsLost)
{
    TwoMicrophones();
    const QString blocked = QDir(folder.path()).filePath(QStringLiteral("blocked"));
    QFile(blocked).open(QIODevice::WriteOnly);  // a file where the folder should be
    CMicCalDatabase database(blocked + QStringLiteral("/Microphones.db"),
                             [this](const std::string& text) { reports.push_back(text); });
    database.Store("Norvex m1 s1", 1.0, 0, "", 1);
    EXPECT_FALSE(database.Save());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("could not be written"), std::string::npos);
    EXPECT_EQ(Open().Records().size(), 2u);
}

}  // namespace
}  // namespace quorvant
