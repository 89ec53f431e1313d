/*
 * Turns asynchronous keyring jobs into blocking calls. Each operation creates a job, lets Run wait
 * for it in a local event loop, and passes it to Finish, which deletes it unless Run gave up
 * waiting. After that the job pointer must not be used. The error code also sets the flag that
 * tells a missing entry from a keyring that failed.
 */
#include "settings/CSecretStore.h"

#include <qt6keychain/keychain.h>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace quorvant {

namespace {
// A keyring that shows an unlock prompt nobody answers must not hang the program.
constexpr int kAnswerTimeoutMs = 10000;
}  // namespace

CSecretStore::CSecretStore(QString service) : m_service(std::move(service)) {}

int CSecretStore::Run(QKeychain::Job* job)
{
    if (QCoreApplication::instance() == nullptr) {
        return QKeychain::OtherError;
    }
    // Never fall back to a plain-text copy of the secret beside the settings.
    job->setInsecureFallback(false);
    // The job has to outlive its finished signal, since its error and text are read afterwards.
    job->setAutoDelete(false);
    bool finished = false;
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(kAnswerTimeoutMs, &loop, &QEventLoop::quit);
    job->start();
    // A job may finish inside start(); quitting a loop that is not yet running has no effect, so
    // exec() would then wait for the timeout.
    if (!finished) {
        loop.exec();
    }
    // The handler refers to locals of this call, so it is disconnected before they go away.
    if (!finished) {
        // Still waiting for the keyring: the job deletes itself whenever it ends.
        QObject::disconnect(job, nullptr, &loop, nullptr);
        job->setAutoDelete(true);
        return kAbandoned;
    }
    return job->error();
}

int CSecretStore::Finish(QKeychain::Job* job, int error)
{
    if (error != kAbandoned) {
        delete job;
    }
    return error;
}

bool CSecretStore::Write(const QString& name, const QString& secret)
{
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(name);
    job->setTextData(secret);
    const int error = Finish(job, Run(job));
    m_keyringAnswered = error == QKeychain::NoError;
    return error == QKeychain::NoError;
}

bool CSecretStore::Read(const QString& name, QString& secret)
{
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(name);
    const int error = Run(job);
    if (error == QKeychain::NoError) {
        // Copied before Finish deletes the job; on failure the caller's string stays unchanged.
        secret = job->textData();
    }
    Finish(job, error);
    m_keyringAnswered = error == QKeychain::NoError || error == QKeychain::EntryNotFound;
    return error == QKeychain::NoError;
}

bool CSecretStore::Remove(const QString& name)
{
    auto* job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(name);
    const int error = Finish(job, Run(job));
    // A missing entry is still an answer, and it leaves the state the caller wanted.
    m_keyringAnswered = error == QKeychain::NoError || error == QKeychain::EntryNotFound;
    return m_keyringAnswered;
}

bool CSecretStore::Keep(const QString& name, const QString& secret)
{
    return secret.isEmpty() ? Remove(name) : Write(name, secret);
}

}  // namespace quorvant
