/*
 * Puts a log frame on paper, in a preview or in a PDF, using one QPrinter for all of them. What
 * the user picks in Page Setup or the print dialog stays in that printer and so carries over to
 * later calls. Print and Preview paint through PaintPrintedPage; SaveAsPdf asks for a path and
 * leaves the writing to WritePdf, which can also be called without any dialog.
 */
#include "app/services/CReportPrinter.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>

#include "app/shell/IAppMessageSink.h"
#include "display/print/PrintedPage.h"

namespace quorvant {

namespace {

const char* const kPrintFailed = "Failed to print the log!";
const char* const kPdfFailed = "Failed to export the log!\n\nTip: Try to save on another drive.";

}  // namespace

CReportPrinter::CReportPrinter(QWidget& parent, IAppMessageSink& messages)
    : m_parent(parent), m_messages(messages), m_printer(std::make_unique<QPrinter>())
{
    // The page draws its own margins from the sheet's edges, as the printed report lays them out.
    m_printer->setFullPage(true);
    // Also the name a print to file proposes, so no folder separator.
    m_printer->setDocName(QStringLiteral("Quorvant Log"));
}

CReportPrinter::~CReportPrinter() = default;

void CReportPrinter::Print(CLogFrame& frame, const QString& comment)
{
    QPrintDialog dialog(m_printer.get(), &m_parent);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    // A cancelled dialog is no failure, so it ends without a message.
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    if (!PaintPrintedPage(*m_printer, frame, comment)) {
        m_messages.ShowError(kPrintFailed);
    }
}

void CReportPrinter::Preview(CLogFrame& frame, const QString& comment)
{
    QPrintPreviewDialog dialog(m_printer.get(), &m_parent);
    dialog.setWindowTitle(QStringLiteral("Print Preview"));
    // Paints anew each time the preview asks, for instance after a change of orientation. The
    // references stay valid because exec() below returns before Preview does.
    QObject::connect(
        &dialog, &QPrintPreviewDialog::paintRequested, &dialog,
        [&frame, &comment](QPrinter* printer) { PaintPrintedPage(*printer, frame, comment); });
    // Nine tenths of the window: 1000 x 800 gives 900 x 720.
    dialog.resize(m_parent.window()->size() * 9 / 10);
    dialog.exec();
}

void CReportPrinter::PageSetup()
{
    QPageSetupDialog dialog(m_printer.get(), &m_parent);
    dialog.exec();
}

void CReportPrinter::SaveAsPdf(CLogFrame& frame, const QString& comment, const QString& logPath)
{
    QString proposed = logPath;
    if (!proposed.isEmpty()) {
        const QFileInfo log(logPath);
        // Only the last suffix is replaced, in the log's own folder: "site.day1.log" proposes
        // "site.day1.pdf". An empty log path skips this and proposes no name.
        proposed = log.dir().filePath(log.completeBaseName() + QStringLiteral(".pdf"));
    }
    const QString path = QFileDialog::getSaveFileName(&m_parent, QStringLiteral("Save as PDF"),
                                                      proposed, QStringLiteral("PDF (*.pdf)"));
    // The path is empty when the user cancels.
    if (!path.isEmpty()) {
        WritePdf(frame, comment, path);
    }
}

bool CReportPrinter::WritePdf(CLogFrame& frame, const QString& comment, const QString& path)
{
    // Takes only the page layout from the printer, so the PDF follows Page Setup.
    if (WritePdfReport(path, m_printer->pageLayout(), frame, comment)) {
        return true;
    }
    m_messages.ShowError(kPdfFailed);
    return false;
}

}  // namespace quorvant
