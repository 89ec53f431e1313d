/*
 * Fetches the seal key pair from the secret store on the first request, or makes and stores one,
 * and answers later requests from memory. A failure leaves the key empty and puts the reason in
 * m_problem, which the fingerprint line quotes.
 */
#include "app/services/CStationSealKey.h"

#include "settings/CSecretStore.h"

namespace quorvant {

namespace {

const QString kSealKeyName = QStringLiteral("LogSealKey");

}  // namespace

const std::optional<seal::SealKeyPair>& CStationSealKey::Key()
{
    if (m_asked) {
        return m_key;
    }
    // Set before the keyring is asked, so a failed attempt is not repeated in this run.
    m_asked = true;
    seal::SealKeyPair key;
    QString stored;
    if (m_secrets.Read(kSealKeyName, stored)) {
        if (seal::SealKeyFromText(stored.toStdString(), key)) {
            m_key = key;
        } else {
            // Never replaced: logs sealed with the old key would no longer match the station.
            m_problem = QStringLiteral("the keyring's log seal key is damaged");
        }
        return m_key;
    }
    // A failed read alone does not tell an absent entry from a silent keyring; only an absent
    // entry may lead to a new key.
    if (!m_secrets.KeyringAnswered()) {
        m_problem = QStringLiteral("no keyring answered");
        return m_key;
    }
    if (!seal::MakeSealKey(key) ||
        !m_secrets.Write(kSealKeyName, QString::fromStdString(seal::SecretKeyText(key)))) {
        m_problem = QStringLiteral("the keyring did not take a new log seal key");
        return m_key;
    }
    m_key = key;
    return m_key;
}

QString CStationSealKey::FingerprintLine()
{
    if (!Key()) {
        return QStringLiteral("Station key: none (%1), logs are not sealed").arg(m_problem);
    }
    return QStringLiteral("Station key: %1")
        .arg(QString::fromStdString(seal::KeyFingerprint(m_key->publicKey)));
}

}  // namespace quorvant
