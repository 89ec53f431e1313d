// Where Help goes, and the informational options that need no display.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/shell/AppHelp.h"
#include "core/ProgramVersion.h"

namespace quorvant {
namespace {

// Checks where Help leads and what the command line answers as text. Touch lays down empty guide
// files in a temporary tree, so that HelpLocation can find them by their position relative to the
// program's folder. Answer captures in memory what AnswerInformationalOption prints and passes on
// whether the option was dealt with.
void Touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

TEST(HelpLocation, SetAddressWinsOverTheGuideInstalledOrBuiltBesideTheProgram)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString installedBin = root.filePath(QStringLiteral("usr/bin"));
    const QString buildBin = root.filePath(QStringLiteral("build/src/app"));
    QDir().mkpath(installedBin);
    QDir().mkpath(buildBin);
    EXPECT_TRUE(HelpLocation(QString(), installedBin).isEmpty())
        << "nothing installed, nothing set";

    const QString installed =
        root.filePath(QStringLiteral("usr/share/doc/quorvant/user-guide.html"));
    const QString built = root.filePath(QStringLiteral("build/docs/user-guide.html"));
    Touch(installed);
    Touch(built);
    // The expected URL uses the canonical path, which Qt leaves empty for a missing file, so both
    // guides must exist by now.
    EXPECT_EQ(HelpLocation(QString(), installedBin),
              QUrl::fromLocalFile(QFileInfo(installed).canonicalFilePath()));
    EXPECT_EQ(HelpLocation(QString(), buildBin),
              QUrl::fromLocalFile(QFileInfo(built).canonicalFilePath()));
    // Blanks around a set address are dropped, and the address wins although the installed guide
    // exists.
    EXPECT_EQ(HelpLocation(QStringLiteral(" https://help.example.org/q "), installedBin),
              QUrl(QStringLiteral("https://help.example.org/q")));
}

// Puts the program name in front as argv[0]. The stream must be closed before the text is copied,
// because buffer and size are final only then, and the buffer has to be released with free.
std::string Answer(std::vector<const char*> arguments, bool& answered)
{
    arguments.insert(arguments.begin(), "quorvant");
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    answered = AnswerInformationalOption(static_cast<int>(arguments.size()),
                                         const_cast<char**>(arguments.data()), out);
    std::fclose(out);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

TEST(InformationalOptions, VersionAndHelpAreAnsweredOthersAreLeftToTheProgram)
{
    bool answered = false;
    const std::string version = Answer({"--version"}, answered);
    EXPECT_TRUE(answered);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(version.rfind(std::string("quorvant (Quorvant) ") + ProgramVersion() + "\n", 0), 0u);
    EXPECT_NE(version.find("Net-SNMP "), std::string::npos);

    const std::string help = Answer({"concert.leq", "-h"}, answered);
    EXPECT_TRUE(answered);
    EXPECT_EQ(help.rfind("Usage: quorvant ", 0), 0u);
    EXPECT_NE(help.find("--demo"), std::string::npos);

    // The flag is still true from the help call, so finding it false afterwards shows that this
    // call cleared it.
    EXPECT_TRUE(Answer({"--demo", "concert.leq"}, answered).empty());
    EXPECT_FALSE(answered);
}

}  // namespace
}  // namespace quorvant
