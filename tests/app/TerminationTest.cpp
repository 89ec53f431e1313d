// The real desktop program, ended by SIGTERM while it logs (a logout or a shutdown): it closes
// as if the window had been closed, with no question asked: the log is finished, its header
// counting every record, and the settings and the window placement are saved.
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

#include "core/FixedText.h"
#include "leq/CLeqData.h"
#include "leq/CLeqFileLoader.h"
#include "leq/LogHeader.h"
#include "settings/CSecretStore.h"
#include "settings/CSettingsStore.h"

namespace quorvant {
namespace {

using Clock = std::chrono::steady_clock;

// Whether the frame's placement is among the saved settings.
bool PlacementSaved(const QString& settingsFile)
{
    const QStringList keys = QSettings(settingsFile, QSettings::NativeFormat).allKeys();
    return std::any_of(keys.begin(), keys.end(), [](const QString& key) {
        return key.endsWith(QStringLiteral("Window Rect"));
    });
}

// The header's record count, as the file holds it.
std::uint32_t StoredRecordCount(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    LogHeader header{};
    file.read(reinterpret_cast<char*>(&header), sizeof header);
    return file ? header.recordCount : 0xffffffffu;
}

// Waits up to `ms` for the child to end; its exit status, or -1.
int WaitForExit(pid_t child, int ms)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    int status = 0;
    while (Clock::now() < deadline) {
        if (::waitpid(child, &status, WNOHANG) == child) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return -1;
}

TEST(Termination, SigtermWhileLoggingFinishesTheLogAndSavesTheSettings)
{
    QTemporaryDir logs;
    ASSERT_TRUE(logs.isValid());
    const std::string base = logs.filePath(QStringLiteral("Mätning")).toStdString();
    {
        // The user's settings from the last run: a log starts as the program starts.
        CSecretStore secrets;
        CSettingsStore store(secrets, nullptr);
        SettingsRecord& settings = store.Settings();
        settings.nameAndStartupFlags |= kFlagAutoLogStartAtStartup;
        settings.logInterval = 1.0;
        SetFixedText(settings.logBaseName, base);
        SetFixedText(settings.currentLogFile, base + ".leq");
        ASSERT_TRUE(store.SaveSettings());
    }
    const QString settingsFile =
        QSettings(QStringLiteral("Velmark"), QStringLiteral("Quorvant")).fileName();
    ASSERT_FALSE(PlacementSaved(settingsFile));

    const pid_t program = ::fork();
    if (program == 0) {
        ::execl(QUORVANT_APP_PATH, QUORVANT_APP_PATH, "--demo", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(program, 0);
    std::string log;
    const auto started = Clock::now();
    while (log.empty() && Clock::now() - started < std::chrono::seconds(20)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const QStringList found = QDir(logs.path()).entryList({QStringLiteral("*.leq")});
        if (!found.isEmpty()) {
            log = logs.filePath(found.first()).toStdString();
        }
    }
    ASSERT_FALSE(log.empty()) << "no log was started";
    std::this_thread::sleep_for(std::chrono::milliseconds(4500));
    ASSERT_EQ(StoredRecordCount(log), 0u) << "a running log has no count yet";

    const auto signalled = Clock::now();
    ::kill(program, SIGTERM);
    EXPECT_EQ(WaitForExit(program, 15000), 0);
    EXPECT_LT(Clock::now() - signalled, std::chrono::seconds(10));

    CLeqData loaded;
    bool noData = false;
    ASSERT_TRUE(CLeqFileLoader(loaded).Load(log, noData));
    EXPECT_GE(loaded.RecordCount(), 3u);
    EXPECT_EQ(StoredRecordCount(log), loaded.RecordCount());
    EXPECT_TRUE(PlacementSaved(settingsFile));
}

}  // namespace
}  // namespace quorvant
