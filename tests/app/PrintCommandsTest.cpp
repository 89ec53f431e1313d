// Print, Print Preview, Print Setup and Save as PDF from the main window on the simulated device.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPrintPreviewDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>

#include "../display/print/PdfText.h"
#include "DemoDeviceFixture.h"
#include "LeqFixtureBuilder.h"
#include "RecordingSink.h"
#include "app/services/CReportPrinter.h"
#include "app/shell/CLogPage.h"
#include "app/shell/CMainFrame.h"
#include "display/graph/CLogFrame.h"
#include "leq/LogInfoRecord.h"

namespace quorvant {
namespace {

// Starts a main window on the demo device for each test and drives the print commands through its
// actions and its view. LoadLog() writes a small log file and loads it for viewing, which gives
// the commands something to print. The PDF is checked by the text extracted from it, the preview
// by finding its dialog while it is open.
constexpr std::uint32_t kCurrentVersion = 0x90182743;

class PrintCommands : public test::DemoDeviceFixture {
protected:
    void SetUp() override
    {
        frame = std::make_unique<CMainFrame>(&sink);
        const SessionDeviceLink link = Link();
        frame->Start(QString(), &link);
    }
    void TearDown() override { frame->View().Shutdown(); }

    void LoadLog(std::int32_t guideline, int records)
    {
        test::LeqFixtureBuilder builder(kCurrentVersion);
        // Writes the guideline at its byte offset within LogInfoRecord, so the loaded log carries
        // the one the test asked for.
        builder.InfoI32(offsetof(LogInfoRecord, guideline), guideline);
        for (int i = 0; i < records; ++i) {
            test::FixtureRecord record;
            // Times start at 1, not 0: 600 records run from 1 to 600.
            record.time = static_cast<std::uint32_t>(i + 1);
            builder.Add(record);
        }
        const std::string path = builder.WriteTo(
            QDir(folder.path()).filePath(QStringLiteral("night.leq")).toStdString());
        ASSERT_TRUE(frame->View().LoadLogForViewing(QString::fromStdString(path), "failed"));
    }
    bool Enabled(int command) const { return frame->Action(command)->isEnabled(); }

    QTemporaryDir folder;
    // Declared before the frame, which holds its address: members are destroyed in reverse order,
    // so the sink outlives the frame.
    test::RecordingSink sink;
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(PrintCommands, PrintingNeedsRecordsAndPageSetupIsAlwaysThere)
{
    frame->RefreshCommands();
    EXPECT_FALSE(Enabled(kCmdPrint));
    EXPECT_FALSE(Enabled(kCmdPrintPreview));
    EXPECT_FALSE(Enabled(kCmdSaveAsPdf));
    EXPECT_TRUE(Enabled(kCmdPrintSetup));
    LoadLog(kGuidelineGeneric, 30);
    frame->RefreshCommands();
    EXPECT_TRUE(Enabled(kCmdPrint));
    EXPECT_TRUE(Enabled(kCmdPrintPreview));
    EXPECT_TRUE(Enabled(kCmdSaveAsPdf));
}

TEST_F(PrintCommands, SaveAsPdfWritesTheZoomedPageOrSaysItFailed)
{
    LoadLog(kGuidelineBritish, 600);
    frame->View().Settings().SetPrintComment(QStringLiteral("Windy evening"));
    // The range lies well inside the 600 records loaded, and zooming before the export is what
    // puts "Zoom LAeq" on the page.
    ASSERT_TRUE(frame->View().LogPage().Frame()->Zoom(100.0, 200.0));
    const QString pdf = QDir(folder.path()).filePath(QStringLiteral("night.pdf"));
    ASSERT_TRUE(frame->View().SavePdfTo(pdf));
    const std::string text = test::PdfText(pdf.toStdString());
    for (const char* expected : {"SPL/Leq Log", "National Standard/Guideline:", "British",
                                 "Zoom LAeq", "Comment:", "Windy evening", "02m02s",
                                 "Seal and Coverage:", "Not sealed", "Coverage: measured"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
    // Checked before the failing export below, so the single error counted there belongs to that
    // export.
    EXPECT_TRUE(sink.errors.empty()) << sink.errors.front();

    EXPECT_FALSE(frame->View().SavePdfTo(QStringLiteral("/nonexistent-folder/x.pdf")));
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors.back(),
              "Failed to export the log!\n\nTip: Try to save on another drive.");
}

TEST_F(PrintCommands, PreviewShowsThePageInItsOwnWindow)
{
    LoadLog(kGuidelineSpInfo, 30);
    bool previewShown = false;
    // Queued before the trigger, which blocks while the preview is open; the timer then fires
    // inside the preview's own event loop. Without the reject() the test would never go on. Any
    // other modal window gives null in the cast, and the test fails.
    QTimer::singleShot(300, [&] {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        previewShown = preview != nullptr;
        if (preview != nullptr) {
            preview->reject();
        }
    });
    frame->Action(kCmdPrintPreview)->trigger();
    EXPECT_TRUE(previewShown);
}

}  // namespace
}  // namespace quorvant
