#pragma once

#include <QString>

#include <optional>

#include "seal/SealKey.h"

namespace quorvant {

class CSecretStore;

// The desktop's signing key for the seals of its logs, kept in the keyring beside the mail
// password and made there on first use. Read once per run: the keyring answers in a local event
// loop, which must not run while a log is being recorded.
class CStationSealKey {
public:
    explicit CStationSealKey(CSecretStore& secrets) : m_secrets(secrets) {}

    // The key, made and stored when the keyring holds none; nothing when no keyring answered
    // or the stored entry is not a key (`Problem()` says which).
    const std::optional<seal::SealKeyPair>& Key();
    // "Station key: 1a2b:…" for the About box and the Log Information page.
    QString FingerprintLine();
    const QString& Problem() const { return m_problem; }

private:
    CSecretStore& m_secrets;
    bool m_asked = false;
    std::optional<seal::SealKeyPair> m_key;
    QString m_problem;
};

}  // namespace quorvant
