/*
 * Presents the evidence about a log as lines of selectable text: the station key, the seal
 * verdict, the coverage and its gaps. ShowLog compares the path and a stamp of the files with
 * those of the last call, and only on a difference runs Verify and Measure. ShowRecording and
 * ShowNothing replace the log's lines and forget the path, so the next log opened is checked in
 * full. The station line is set separately and survives these changes.
 */
#include "app/shell/CLogEvidenceBox.h"

#include <QLabel>
#include <QVBoxLayout>

#include <sys/stat.h>

#include "leq/CLeqData.h"
#include "leq/CoverageText.h"
#include "leq/LogCoverage.h"
#include "seal/SealVerifier.h"

namespace quorvant {

namespace {

// More gaps than this are counted, not listed: the page stays readable, the report lists all.
constexpr std::size_t kListedGaps = 12;

QLabel* MakeLine()
{
    auto* label = new QLabel;
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);  // a fingerprint is copied
    label->setWordWrap(true);
    return label;
}

// Size and change time: a file that differs in neither is not read again.
std::string StampOf(const std::string& path)
{
    struct stat status {};
    // A missing file gets a stamp too, so a seal that appears or vanishes beside its log counts as
    // a change.
    if (::stat(path.c_str(), &status) != 0) {
        return "-";
    }
    return std::to_string(status.st_size) + "@" + std::to_string(status.st_mtim.tv_sec) + "." +
           std::to_string(status.st_mtim.tv_nsec);
}

QString Text(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

}  // namespace

CLogEvidenceBox::CLogEvidenceBox(QWidget* parent)
    : QGroupBox(QStringLiteral("Seal and Coverage"), parent),
      m_station(MakeLine()),
      m_seal(MakeLine()),
      m_coverage(MakeLine()),
      m_gaps(MakeLine())
{
    auto* layout = new QVBoxLayout(this);
    for (QLabel* line : {m_station, m_seal, m_coverage, m_gaps}) {
        layout->addWidget(line);
    }
    ShowNothing();
}

void CLogEvidenceBox::ShowStationKey(const QString& line)
{
    m_station->setText(line);
}

void CLogEvidenceBox::ShowLog(const std::string& path, const CLeqData& log)
{
    // The seal lies beside the log under the same name plus ".seal"; a change in either file calls
    // for a new check.
    const std::string stamp = StampOf(path) + "|" + StampOf(path + ".seal");
    if (path == m_shownPath && stamp == m_shownStamp) {
        return;
    }
    // Stored before the check, so a seal that could not be checked is not tried again until the
    // path or a file changes.
    m_shownPath = path;
    m_shownStamp = stamp;
    Verify(path);
    Measure(log);
}

void CLogEvidenceBox::Verify(const std::string& path)
{
    seal::SealCheck check;
    std::string error;
    // False means that no verdict was reached, and the error says why; a verdict of any kind is
    // worded by VerdictLine below.
    if (!seal::VerifySeal(path, std::nullopt, check, error)) {
        m_seal->setText(QStringLiteral("Seal: not checked (%1)").arg(Text(error)));
        return;
    }
    QString text = Text(seal::VerdictLine(check));
    for (const seal::CorrectionBody& change : check.corrections) {
        text += QStringLiteral("\n") + Text(seal::CorrectionNote(change));
    }
    m_seal->setText(text);
}

void CLogEvidenceBox::Measure(const CLeqData& log)
{
    const LogCoverage coverage = CoverageOf(log);
    m_coverage->setText(Text(CoverageLine(coverage)));
    m_coverage->setVisible(true);
    QStringList gaps;
    // With 15 gaps, 12 are listed and "and 3 more gaps" follows; with exactly 12 there is no
    // closing line.
    for (std::size_t i = 0; i < coverage.gaps.size() && i < kListedGaps; ++i) {
        gaps << Text(CoverageGapLine(log, coverage.gaps[i]));
    }
    if (coverage.gaps.size() > kListedGaps) {
        gaps << QStringLiteral("and %1 more gaps").arg(coverage.gaps.size() - kListedGaps);
    }
    m_gaps->setText(gaps.join(QLatin1Char('\n')));
    m_gaps->setVisible(!gaps.isEmpty());
}

void CLogEvidenceBox::ShowRecording(bool sealing)
{
    // The file grows while it is recorded. Without this, opening the same path later could match
    // the remembered one and leave the recording text standing.
    m_shownPath.clear();
    m_seal->setText(sealing ? QStringLiteral("Seal: being sealed while recording")
                            : QStringLiteral("Seal: this log is not sealed"));
    m_coverage->setText(QString());
    m_coverage->setVisible(false);
    m_gaps->clear();
    m_gaps->setVisible(false);
}

void CLogEvidenceBox::ShowNothing()
{
    m_shownPath.clear();
    m_seal->setText(QStringLiteral("Seal: no log shown"));
    m_coverage->setText(QString());
    m_coverage->setVisible(false);
    m_gaps->clear();
    m_gaps->setVisible(false);
}

QString CLogEvidenceBox::StationText() const
{
    return m_station->text();
}

QString CLogEvidenceBox::SealText() const
{
    return m_seal->text();
}

QString CLogEvidenceBox::CoverageText() const
{
    return m_coverage->text();
}

QString CLogEvidenceBox::GapsText() const
{
    return m_gaps->text();
}

}  // namespace quorvant
