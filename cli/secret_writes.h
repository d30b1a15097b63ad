#pragma once
#include "platform/platform_components.h"

#include <functional>
#include <memory>
#include <vector>

// The secret store with its writes counted, so that the program ends only after the
// keyring has taken what the library gave it (a password it accepted, or erased).
class SecretWrites : public SecretStore {
public:
    explicit SecretWrites(std::shared_ptr<SecretStore> store) : _store(std::move(store)) {}

    void write(const QString& key, const QString& value, std::function<void(bool ok)> done) override;
    void read(const QString& key, std::function<void(bool found, QString value)> done) override {
        _store->read(key, std::move(done));
    }

    // Calls `then` once no write is in flight: at once, or when the last one ends.
    void whenIdle(std::function<void()> then);

private:
    std::shared_ptr<SecretStore> _store;
    int _inFlight = 0;
    std::vector<std::function<void()>> _waiting;
};
