/*
 * Turns stored alarm settings into editable fields and back again. The constructor fills the
 * fields, `Settings` and `Secret` read them afresh on each call, and `accept` lets the dialog
 * close with OK only when `Problem` finds nothing to object to. Nothing is saved here: the caller
 * reads the results after the dialog is accepted. An absent profile is an empty string in the
 * settings but the word `kNone` on screen, and the two are converted in `AddProfileList` and
 * `ChoiceOf`.
 */
#include "app/dialogs/CAlarmSettingsDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "alerts/WebhookPost.h"
#include "limits/ProfileLocator.h"

namespace quorvant {

namespace {

constexpr int kMinimumWidth = 520;
// In minutes, so 1440: a reminder can be at most one day apart.
constexpr int kLongestReminderMinutes = 24 * 60;

// Reads the edit text and not the selected index, so a typed file path counts as well as a listed
// name.
QString ChoiceOf(const QComboBox* list)
{
    const QString text = list->currentText().trimmed();
    return text == CAlarmSettingsDlg::kNone ? QString() : text;
}

}  // namespace

CAlarmSettingsDlg::CAlarmSettingsDlg(const AlarmSettings& settings, const QString& secret,
                                     const QStringList& profiles, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Limits & Alarms"));
    setMinimumWidth(kMinimumWidth);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    m_liveProfile = AddProfileList(grid, 0, QStringLiteral("Profile for the live log:"), profiles,
                                   settings.liveProfile);
    m_viewedProfile = AddProfileList(grid, 1, QStringLiteral("Profile for opened logs:"), profiles,
                                     settings.viewedProfile);
    grid->addWidget(new QLabel(QStringLiteral("Reminder while an alarm is open:"), this), 2, 0);
    m_reminder = new QSpinBox(this);
    // The range must be set before the value, because a spin box starts with a maximum of 99 and
    // would cut a stored 120 down to that. A stored 2000 becomes 1440.
    m_reminder->setRange(0, kLongestReminderMinutes);
    m_reminder->setSuffix(QStringLiteral(" min"));
    // Shown in place of the number at the minimum, so a reminder of 0 reads as "none".
    m_reminder->setSpecialValueText(QStringLiteral("none"));
    m_reminder->setValue(settings.reminderMinutes);
    grid->addWidget(m_reminder, 2, 1);

    auto* webhook = new QGroupBox(QStringLiteral("Webhook (alarms posted as signed JSON)"), this);
    auto* hookGrid = new QGridLayout(webhook);
    hookGrid->addWidget(new QLabel(QStringLiteral("Address:"), webhook), 0, 0);
    m_webhook = new QLineEdit(settings.webhookUrl, webhook);
    m_webhook->setPlaceholderText(QStringLiteral("none (https://...)"));
    hookGrid->addWidget(m_webhook, 0, 1);
    hookGrid->addWidget(new QLabel(QStringLiteral("Secret:"), webhook), 1, 0);
    m_secret = new QLineEdit(secret, webhook);
    m_secret->setEchoMode(QLineEdit::Password);
    m_secret->setToolTip(QStringLiteral(
        "Signs every alert (HMAC-SHA256); at least 16 characters. Kept in the keyring."));
    hookGrid->addWidget(m_secret, 1, 1);
    hookGrid->addWidget(new QLabel(QStringLiteral("CA file:"), webhook), 2, 0);
    auto* caLine = new QHBoxLayout;
    m_caFile = new QLineEdit(settings.webhookCaFile, webhook);
    m_caFile->setPlaceholderText(QStringLiteral("none (the system's certificates)"));
    auto* browse = new QPushButton(QStringLiteral("Browse..."), webhook);
    caLine->addWidget(m_caFile, 1);
    caLine->addWidget(browse);
    hookGrid->addLayout(caLine, 2, 1);
    layout->addWidget(webhook);
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString path =
            QFileDialog::getOpenFileName(this, QStringLiteral("CA file"), m_caFile->text(),
                                         QStringLiteral("PEM files (*.pem *.crt);;All (*)"));
        // A cancelled file dialog returns an empty path, and the earlier entry is then kept.
        if (!path.isEmpty()) {
            m_caFile->setText(path);
        }
    });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CAlarmSettingsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QComboBox* CAlarmSettingsDlg::AddProfileList(QGridLayout* grid, int row, const QString& label,
                                             const QStringList& profiles, const QString& chosen)
{
    grid->addWidget(new QLabel(label, this), row, 0);
    auto* list = new QComboBox(this);
    // A profile of one's own may also be given by its file.
    list->setEditable(true);
    // Without this, pressing Enter in the field would add the typed text to the list as a new
    // item.
    list->setInsertPolicy(QComboBox::NoInsert);
    list->addItem(kNone);
    list->addItems(profiles);
    // The edit text is set directly because the stored choice may be a file path, or a profile
    // that is no longer among the listed ones, and selecting by item would not find it.
    list->setEditText(chosen.isEmpty() ? kNone : chosen);
    list->setToolTip(QStringLiteral("A profile by its name, or the path of a profile file"));
    grid->addWidget(list, row, 1);
    return list;
}

AlarmSettings CAlarmSettingsDlg::Settings() const
{
    AlarmSettings settings;
    settings.liveProfile = ChoiceOf(m_liveProfile);
    settings.viewedProfile = ChoiceOf(m_viewedProfile);
    settings.reminderMinutes = m_reminder->value();
    settings.webhookUrl = m_webhook->text().trimmed();
    settings.webhookCaFile = m_caFile->text().trimmed();
    return settings;
}

// Returned exactly as typed. The address and the CA file are trimmed, but a space at either end of
// the secret is part of it.
QString CAlarmSettingsDlg::Secret() const
{
    return m_secret->text();
}

// Returns the first objection as text for the user, or an empty string when the entries can be
// used. Profiles are checked before the webhook, so with faults in both only the profile is
// reported.
QString CAlarmSettingsDlg::Problem() const
{
    const AlarmSettings settings = Settings();
    for (const QString& choice : {settings.liveProfile, settings.viewedProfile}) {
        LimitProfile profile;
        std::string error;
        // The profile is looked up only to see whether that succeeds; the result is dropped. An
        // empty choice means no profile and is passed over.
        if (!choice.isEmpty() && !FindProfile(choice.toStdString(), profile, error)) {
            return QStringLiteral("The profile \"%1\" cannot be used:\n%2")
                .arg(choice, QString::fromStdString(error));
        }
    }
    // An empty address means no webhook, so the secret is not checked either.
    if (settings.webhookUrl.isEmpty()) {
        return {};
    }
    if (!IsWebhookAddress(settings.webhookUrl.toStdString())) {
        return QStringLiteral("The webhook address must begin with http:// or https://.");
    }
    if (Secret().toUtf8().size() < static_cast<qsizetype>(kShortestWebhookSecret)) {
        return QStringLiteral(
                   "Every alert is signed: the webhook needs a secret of at least %1 "
                   "characters.")
            .arg(kShortestWebhookSecret);
    }
    return {};
}

void CAlarmSettingsDlg::accept()
{
    const QString problem = Problem();
    if (!problem.isEmpty()) {
        QMessageBox::warning(this, windowTitle(), problem);
        // Returning without the base call keeps the dialog open with everything the user has
        // typed.
        return;
    }
    QDialog::accept();
}

}  // namespace quorvant
