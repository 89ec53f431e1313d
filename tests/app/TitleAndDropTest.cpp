// Window titles and what dropping files on the main view does.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/shell/TitleText.h"

namespace quorvant {
namespace {

// The second argument decides whether there is a bracket at all. With both texts set they are
// joined by a comma; with the second empty the third is dropped too, so "10234" alone still gives
// "Hall - Quorvant".
TEST(Titles, FormsByTheDeviceTextsThatAreSet)
{
    const QString name = QStringLiteral("Hall");
    EXPECT_EQ(FrameTitle(name, QStringLiteral("Kestrel 1"), QStringLiteral("10234")),
              QStringLiteral("Hall - Quorvant [Kestrel 1, 10234]"));
    EXPECT_EQ(FrameTitle(name, QStringLiteral("Kestrel 1"), QString()),
              QStringLiteral("Hall - Quorvant [Kestrel 1]"));
    EXPECT_EQ(FrameTitle(name, QString(), QStringLiteral("10234")),
              QStringLiteral("Hall - Quorvant"));
}

// The fallback text is used only when neither the path nor the current log gives a name. Only the
// last extension is cut, so "Run.v2.leq" gives "Run.v2", and a path with backslashes is split as
// well as one with slashes.
TEST(Titles, NameComesFromThePathTheCurrentLogOrStays)
{
    EXPECT_EQ(TitleName(QStringLiteral("/logs/Run 1.leq"), QString(), QStringLiteral("Untitled")),
              QStringLiteral("Run 1"));
    EXPECT_EQ(TitleName(QStringLiteral("C:\\logs\\Run.v2.leq"), QString(), QString()),
              QStringLiteral("Run.v2"));
    EXPECT_EQ(TitleName(QString(), QStringLiteral("/logs/current.leq"), QStringLiteral("x")),
              QStringLiteral("current"));
    EXPECT_EQ(TitleName(QString(), QString(), QStringLiteral("Untitled")),
              QStringLiteral("Untitled"));
}

class DropRules : public testing::Test {
protected:
    // Creates an empty file and returns its full path; the local QFile closes it on return. The
    // check is an EXPECT because an ASSERT cannot stand in a function that returns a value.
    QString Touch(const QString& name)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    }
    QTemporaryDir folder;
};

TEST_F(DropRules, LeqLoadsOggFindsItsSiblingOthersAreRefused)
{
    const QString leq = Touch(QStringLiteral("rec.leq"));
    const QString ogg = Touch(QStringLiteral("rec.OGG"));
    const QString lone = Touch(QStringLiteral("alone.ogg"));
    const QString text = Touch(QStringLiteral("notes.txt"));

    DropDecision decision = DecideDrop({Touch(QStringLiteral("Other.LEQ")), text}, false);
    EXPECT_EQ(decision.kind, DropDecision::Load);
    EXPECT_TRUE(decision.path.endsWith(QStringLiteral("Other.LEQ")));  // only the first file

    decision = DecideDrop({ogg}, false);
    EXPECT_EQ(decision.kind, DropDecision::Load);
    EXPECT_EQ(decision.path, leq);

    decision = DecideDrop({lone}, false);  // no sibling: nothing happens, nothing is said
    EXPECT_EQ(decision.kind, DropDecision::Nothing);
    EXPECT_TRUE(decision.message.isEmpty());

    // The second path is not created on disk: a refusal goes by the name alone.
    for (const QString& other : {text, folder.filePath(QStringLiteral("noextension"))}) {
        decision = DecideDrop({other}, false);
        EXPECT_EQ(decision.kind, DropDecision::Refuse);
        EXPECT_EQ(decision.message, QStringLiteral("No target found!"));
    }
}

// A file that would load otherwise is refused once the second argument is true, with a message of
// its own.
TEST_F(DropRules, NothingOpensWhileLogging)
{
    const DropDecision decision = DecideDrop({Touch(QStringLiteral("rec.leq"))}, true);
    EXPECT_EQ(decision.kind, DropDecision::Refuse);
    EXPECT_EQ(decision.message,
              QStringLiteral("It is not possible to open logfiles while logging!"));
}

}  // namespace
}  // namespace quorvant
