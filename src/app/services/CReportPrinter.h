#pragma once

#include <QPrinter>
#include <QString>

#include <memory>

class QWidget;

namespace quorvant {

class CLogFrame;
class IAppMessageSink;

// Print, Print Preview, Print Setup and Save as PDF of the log page: the printed page of the
// shown log (live or loaded, zoomed or not) on the printer, in the preview window or in a PDF
// file. The printer and its page set-up are kept for the session; the PDF takes the same paper
// size and orientation.
class CReportPrinter {
public:
    CReportPrinter(QWidget& parent, IAppMessageSink& messages);
    ~CReportPrinter();
    CReportPrinter(const CReportPrinter&) = delete;
    CReportPrinter& operator=(const CReportPrinter&) = delete;

    void Print(CLogFrame& frame, const QString& comment);
    void Preview(CLogFrame& frame, const QString& comment);
    void PageSetup();
    // Asks for the file name, proposing the log's name with ".pdf", then writes the page.
    void SaveAsPdf(CLogFrame& frame, const QString& comment, const QString& logPath);
    // Writes the page to `path`; tells the user and returns false when it cannot.
    bool WritePdf(CLogFrame& frame, const QString& comment, const QString& path);

    QPrinter& Printer() { return *m_printer; }

private:
    QWidget& m_parent;
    IAppMessageSink& m_messages;
    std::unique_ptr<QPrinter> m_printer;
};

}  // namespace quorvant
