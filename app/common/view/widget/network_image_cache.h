#pragma once
#include <QCache>
#include <QHash>
#include <QImage>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

struct sqlite3;

// Network images kept on disk. The index (address -> file, size, times) lives in
// an SQLite database beside the files; files are named by a hash of the address,
// never by the address itself. Everything runs on the event loop.
class NetworkImageCache : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const QImage& image)>;  // a null image on failure

    static NetworkImageCache& instance();
    ~NetworkImageCache() override;

    // "" (the default): "ImageCache" under the application-support folder.
    void setFolder(const QString& folder);
    QString folder() const;
    void setMaxBytes(qint64 bytes) { _maxBytes = bytes; }
    void setMaxImageBytes(qint64 bytes) { _maxImageBytes = bytes; }
    // Entries older than this are fetched again; the old copy is used if that fails.
    void setMaxAgeSeconds(qint64 seconds) { _maxAgeSeconds = seconds; }

    // The decoded image when it is in memory already (no waiting, no spinner).
    QImage memoryImage(const QString& url) const;
    // Answers exactly once, on a later turn. Requests for the same address share one fetch.
    void load(const QString& url, Done done);

    int entryCount();
    qint64 totalBytes();
    std::optional<QString> cachedFile(const QString& url);
    void clearMemory() { _memory.clear(); }
    // Closes the index (it reopens on next use).
    void close();

private:
    NetworkImageCache();
    struct Entry {
        QString file;
        qint64 bytes = 0;
        qint64 storedAt = 0;
    };
    bool openIndex();
    std::optional<Entry> lookup(const QString& url);
    void touch(const QString& url);
    void remove(const QString& url);
    void store(const QString& url, const QByteArray& bytes);
    void evict();
    void fetch(const QString& url, QImage stale);
    void finish(const QString& url, const QImage& image);
    qint64 nextStamp();
    bool exec(const char* sql);

    QString _folder;
    QString _openFolder;
    sqlite3* _db = nullptr;
    QNetworkAccessManager* _network = nullptr;
    QHash<QString, QList<Done>> _waiting;
    QCache<QString, QImage> _memory;
    int _timeoutMs = 20000;
    qint64 _maxBytes = 200ll * 1024 * 1024;
    qint64 _maxImageBytes = 20ll * 1024 * 1024;
    qint64 _maxAgeSeconds = 30ll * 24 * 3600;
    qint64 _lastStamp = 0;
    int _fetches = 0;
};
