/*
 * Writes and reads secrets as asynchronous QtKeychain jobs, one job per call, filed under the
 * service name given at construction. Each method sets up its job, connects the result handler and
 * then starts it. The handlers capture the callback but not the store, so a job may outlive the
 * store.
 */
#include "keychain_secret_store.h"

#include "common/utils/secret_text.h"

#include <qt6keychain/keychain.h>

#include <QDebug>

KeychainSecretStore::KeychainSecretStore(QString service) : _service(std::move(service)) {}

void KeychainSecretStore::write(const QString& key, const QString& value, std::function<void(bool)> done) {
    auto* job = new QKeychain::WritePasswordJob(_service);
    // The job deletes itself after finishing, so nothing may keep a pointer to it.
    job->setAutoDelete(true);
    // Without a secret service the write fails instead of storing plain text.
    job->setInsecureFallback(false);
    job->setKey(key);
    job->setTextData(value);
    QObject::connect(job, &QKeychain::Job::finished, [done](QKeychain::Job* j) {
        if (j->error() != QKeychain::NoError) qWarning() << "secret store: write failed:" << j->errorString();
        if (done) done(j->error() == QKeychain::NoError);
    });
    job->start();
}

void KeychainSecretStore::read(const QString& key, std::function<void(bool, QString)> done) {
    auto* job = new QKeychain::ReadPasswordJob(_service);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    QObject::connect(job, &QKeychain::Job::finished, [done](QKeychain::Job* j) {
        auto* r = static_cast<QKeychain::ReadPasswordJob*>(j);
        if (r->error() == QKeychain::NoError) {
            // Held in a named variable so that it can be wiped after the callback returns.
            QString text = r->textData();
            done(true, text);
            // Overwritten unless the caller kept it.
            wipeSecret(text);
            return;
        }
        // A missing entry is an ordinary answer and is not logged, yet the caller gets the same
        // false as for a failure.
        if (r->error() != QKeychain::EntryNotFound) qWarning() << "secret store: read failed:" << r->errorString();
        done(false, QString());
    });
    job->start();
}
