// The window's MQTT publishing when its replay state has nowhere to go: the user is told, the
// status bar says why nothing is published, and the window goes on measuring.
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include "DemoDeviceFixture.h"
#include "RecordingSink.h"
#include "app/services/CMqttService.h"
#include "monitor/CMonitorEngine.h"
#include "settings/MqttSettings.h"

namespace quorvant {
namespace {

class MqttService : public test::DemoDeviceFixture {};

TEST_F(MqttService, AStateFolderThatCannotBeMadeIsToldAndNothingIsPublished)
{
    test::RecordingSink sink;
    auto frame = OpenDemoWindow(sink);
    // A file where the user's data folder should be: not even root can make a folder there.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString aside = data + QStringLiteral(".aside");
    const bool existed = QDir(data).exists();
    ASSERT_TRUE(!existed || QDir().rename(data, aside));
    QDir().mkpath(QFileInfo(data).absolutePath());
    {
        QFile blocker(data);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }

    MqttSettings settings;
    settings.enabled = true;
    settings.host = QStringLiteral("127.0.0.1");
    settings.station = QStringLiteral("ステージ");
    CMqttService& mqtt = frame->View().Mqtt();
    mqtt.Apply(settings, QString());

    QFile::remove(data);
    ASSERT_TRUE(!existed || QDir().rename(aside, data));
    EXPECT_FALSE(mqtt.Publishing());
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_NE(sink.errors[0].find("could not be made"), std::string::npos) << sink.errors[0];
    EXPECT_TRUE(mqtt.StatusText().startsWith(QStringLiteral("MQTT: not publishing: ")))
        << mqtt.StatusText().toStdString();
    const std::uint64_t readings = frame->View().Engine()->ReadingsProcessed();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return frame->View().Engine()->ReadingsProcessed() > readings; }, 5000));

    // Turned off, the line goes.
    settings.enabled = false;
    mqtt.Apply(settings, QString());
    EXPECT_TRUE(mqtt.StatusText().isEmpty());
    frame->View().Shutdown();
    SaveMqttSettings({});
}

}  // namespace
}  // namespace quorvant
