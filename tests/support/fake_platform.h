/*
 * Gives tests in-memory and temporary-folder versions of the platform components, with their state
 * in public fields that a test can seed before a call and inspect after it. FakePlatform creates
 * one of each and holds them by shared pointer, so a test reaches the same objects through its
 * members. The secret store, the file picker and the window's show step answer through a
 * zero-length timer, so the event loop has to run before their callbacks are seen. The remaining
 * calls take effect before they return.
 */
#pragma once
#include "platform/platform_components.h"
#include "platform/platform_registry.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <deque>
#include <memory>

namespace testing_support {

class MemoryPreferenceStore : public PreferenceStore {
public:
    // Failed opens are counted too. openResult changes only the answer: reads and writes work on
    // the maps either way.
    bool open() override { ++opens; return openResult; }
    std::optional<QString> string(const QString& key) const override {
        auto it = strings.find(key);
        // A missing key gives nullopt, which keeps it apart from a stored empty string; integer()
        // does the same for a stored 0.
        if (it == strings.end()) return std::nullopt;
        return *it;
    }
    std::optional<qint64> integer(const QString& key) const override {
        auto it = ints.find(key);
        if (it == ints.end()) return std::nullopt;
        return *it;
    }
    bool setString(const QString& key, const QString& value) override { strings[key] = value; return true; }
    bool setInteger(const QString& key, qint64 value) override { ints[key] = value; return true; }

    QHash<QString, QString> strings;
    QHash<QString, qint64> ints;
    bool openResult = true;
    int opens = 0;
};

// Answers on a later turn of the event loop, like the real keyring.
class MemorySecretStore : public SecretStore {
public:
    void write(const QString& key, const QString& value, std::function<void(bool)> done) override {
        // Stored before the callback is queued, so a read made straight after the write already
        // finds the value.
        values[key] = value;
        ++writes;
        QTimer::singleShot(0, [done] { if (done) done(true); });
    }
    void read(const QString& key, std::function<void(bool, QString)> done) override {
        // The answer is fixed when the read is asked for. Reading a missing key and then writing
        // it in the same turn still answers false with an empty string.
        const bool found = values.contains(key);
        const QString v = values.value(key);
        ++reads;
        QTimer::singleShot(0, [done, found, v] { done(found, v); });
    }
    QHash<QString, QString> values;
    int writes = 0;
    int reads = 0;
};

class TempFolders : public StandardFolders {
public:
    TempFolders() = default;
    QString applicationSupport() const override { return dir.path() + "/support"; }
    QString documents() const override { return dir.path() + "/documents"; }
    QTemporaryDir dir;
};

class FakeWindowManager : public WindowManager {
public:
    FakeWindowManager() : window_(new QMainWindow) {}
    // The QPointer is null if something else has already destroyed the window, and deleting null
    // does nothing.
    ~FakeWindowManager() override { delete window_; }
    void ensureInitialized() override { ++initializations; }
    void setFullScreen(bool on) override { fullScreenRequests.push_back(on); }
    void waitUntilReadyToShow(const WindowOptions& o, std::function<void()> ready) override {
        options = o;
        QPointer<QMainWindow> w = window_;
        QTimer::singleShot(0, [w, o, ready, this] {
            // The destructor deletes the window, so this check also keeps the queued call from
            // touching a manager that is gone.
            if (!w) return;
            // The limits go first so that the resize is already bound by them.
            w->setMinimumSize(o.minimumSize);
            w->setMaximumSize(o.maximumSize);
            w->resize(o.size);
            w->show();
            shown = true;
            if (ready) ready();
        });
    }
    QWidget* window() const override { return window_.data(); }
    // QMainWindow takes ownership of the widget. When the window is gone, root is not adopted and
    // stays with the caller.
    void setContent(QWidget* root) override { if (window_) window_->setCentralWidget(root); }

    QPointer<QMainWindow> window_;
    WindowOptions options;
    std::vector<bool> fullScreenRequests;
    int initializations = 0;
    bool shown = false;
};

class FakeFilePicker : public FilePicker {
public:
    void pickFiles(bool allowMultiple, const QString& title, PickFileType type,
                   std::function<void(QList<PickedFile>)> done) override {
        lastTitle = title;
        lastMultiple = allowMultiple;
        QList<PickedFile> answer;
        // Answers are used up in order, one for each call; with none queued the caller gets an
        // empty list.
        if (!answers.empty()) { answer = answers.front(); answers.pop_front(); }
        QTimer::singleShot(0, [this, done, answer] {
            done(answer);
            // Counted after the callback returns, so a test that waits on this number finds the
            // callback's work done.
            ++answered;
        });
    }
    std::deque<QList<PickedFile>> answers;
    int answered = 0;  // answers handed to their callers
    QString lastTitle;
    bool lastMultiple = false;
};

class FakeWifiInformation : public WifiInformation {
public:
    QString wifiIPv4() const override { return ip; }
    QString wifiName() const override { return name; }
    QString ip;
    QString name;
};

class FakeWakeLock : public WakeLock {
public:
    // Counts calls, not changes of state: enabling twice in a row adds 2.
    void enable(bool on) override { _on = on; ++changes; }
    bool enabled() const override { return _on; }
    int changes = 0;

private:
    bool _on = false;
};

// Registers in-memory components for one test and removes them afterwards.
struct FakePlatform {
    FakePlatform();
    ~FakePlatform();

    // These initializers run before the constructor's body. One of them creates a QMainWindow, so
    // a QApplication has to exist first.
    std::shared_ptr<MemoryPreferenceStore> preferences = std::make_shared<MemoryPreferenceStore>();
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    std::shared_ptr<TempFolders> folders = std::make_shared<TempFolders>();
    std::shared_ptr<FakeWindowManager> windowManager = std::make_shared<FakeWindowManager>();
    std::shared_ptr<FakeFilePicker> filePicker = std::make_shared<FakeFilePicker>();
    std::shared_ptr<FakeWifiInformation> wifi = std::make_shared<FakeWifiInformation>();
    std::shared_ptr<FakeWakeLock> wakeLock = std::make_shared<FakeWakeLock>();
};

}  // namespace testing_support
