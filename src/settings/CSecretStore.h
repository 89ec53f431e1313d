#pragma once

#include <QString>

namespace QKeychain {
class Job;
}

namespace quorvant {

// The user's passwords in the platform's per-user secret store (the desktop keyring over the
// Secret Service, the Credential Manager on Windows), never in the settings file.
//
// The keyring answers asynchronously; each call here waits for its answer in a local event loop
// (tens of milliseconds), so timers of the calling thread may run meanwhile. Needs a
// QCoreApplication.
class CSecretStore {
public:
    explicit CSecretStore(QString service = QStringLiteral("Quorvant"));

    bool Write(const QString& name, const QString& secret);
    // False when there is no such entry or the keyring did not answer.
    bool Read(const QString& name, QString& secret);
    // True also when there was nothing to remove.
    bool Remove(const QString& name);
    // Writes `secret`, or removes the entry when it is empty.
    bool Keep(const QString& name, const QString& secret);

    // False after a call that failed because no keyring could be reached (as opposed to an
    // entry that does not exist).
    bool KeyringAnswered() const { return m_keyringAnswered; }

private:
    static constexpr int kAbandoned = -1;

    // Runs a job to its end and returns its error code, or kAbandoned when the keyring did not
    // answer in time; the job then deletes itself later.
    static int Run(QKeychain::Job* job);
    // Deletes a job that was not abandoned; passes the error on.
    static int Finish(QKeychain::Job* job, int error);

    QString m_service;
    bool m_keyringAnswered = true;
};

}  // namespace quorvant
