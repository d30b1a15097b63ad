#include "common/view/widget/network_image_cache.h"

#include "config/global_config.h"

#include <sqlite3.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QNetworkReply>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>

namespace {
const char* kIndexName = "index.sqlite3";

// A prepared statement that finalises itself.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        if (db && sqlite3_prepare_v2(db, sql, -1, &_stmt, nullptr) != SQLITE_OK) _stmt = nullptr;
    }
    ~Statement() { sqlite3_finalize(_stmt); }
    bool ok() const { return _stmt != nullptr; }
    void bind(int i, const QString& v) {
        const QByteArray b = v.toUtf8();
        sqlite3_bind_text(_stmt, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    }
    void bind(int i, qint64 v) { sqlite3_bind_int64(_stmt, i, v); }
    int step() { return _stmt ? sqlite3_step(_stmt) : SQLITE_ERROR; }
    QString text(int col) const {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(_stmt, col)),
                                 sqlite3_column_bytes(_stmt, col));
    }
    qint64 integer(int col) const { return sqlite3_column_int64(_stmt, col); }

private:
    sqlite3_stmt* _stmt = nullptr;
};

QString fileNameFor(const QString& url) {
    return QString::fromLatin1(QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha256).toHex()) + ".img";
}
}  // namespace

NetworkImageCache& NetworkImageCache::instance() {
    static NetworkImageCache* cache = new NetworkImageCache;  // lives for the whole run
    return *cache;
}

NetworkImageCache::NetworkImageCache() : _network(new QNetworkAccessManager(this)) {
    _memory.setMaxCost(64 * 1024 * 1024);
}

NetworkImageCache::~NetworkImageCache() { close(); }

void NetworkImageCache::setFolder(const QString& folder) {
    _folder = folder;
    _memory.clear();
}

QString NetworkImageCache::folder() const {
    if (!_folder.isEmpty()) return _folder;
    if (GlobalConfig::appSupportPath.isEmpty()) return QString();
    return GlobalConfig::appSupportPath + GlobalConfig::pathSeparator + "ImageCache";
}

void NetworkImageCache::close() {
    if (_db) sqlite3_close(_db);
    _db = nullptr;
    _openFolder.clear();
}

bool NetworkImageCache::exec(const char* sql) {
    char* error = nullptr;
    const int rc = sqlite3_exec(_db, sql, nullptr, nullptr, &error);
    if (rc != SQLITE_OK) qWarning() << "image cache:" << (error ? error : "sqlite error");
    sqlite3_free(error);
    return rc == SQLITE_OK;
}

bool NetworkImageCache::openIndex() {
    const QString dir = folder();
    if (dir.isEmpty()) return false;
    if (_db && _openFolder == dir) return true;
    close();
    if (!QDir().mkpath(dir)) return false;
    const QString path = dir + "/" + kIndexName;
    const char* schema =
        "CREATE TABLE IF NOT EXISTS images ("
        " url TEXT PRIMARY KEY NOT NULL,"
        " file TEXT NOT NULL,"
        " bytes INTEGER NOT NULL,"
        " stored_at INTEGER NOT NULL,"
        " last_used INTEGER NOT NULL)";
    // A damaged index is thrown away with its files and started afresh.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (sqlite3_open_v2(path.toUtf8().constData(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) ==
                SQLITE_OK &&
            exec("PRAGMA journal_mode=WAL") && exec(schema)) {
            _openFolder = dir;
            Statement s(_db, "SELECT MAX(last_used) FROM images");
            if (s.step() == SQLITE_ROW) _lastStamp = qMax(_lastStamp, s.integer(0));
            return true;
        }
        if (_db) sqlite3_close(_db);
        _db = nullptr;
        qWarning() << "image cache: index unusable, starting again";
        QDir d(dir);
        for (const QString& f : d.entryList({"*.img", QString(kIndexName) + "*"}, QDir::Files)) d.remove(f);
    }
    return false;
}

qint64 NetworkImageCache::nextStamp() {
    _lastStamp = qMax(_lastStamp + 1, QDateTime::currentMSecsSinceEpoch());
    return _lastStamp;
}

std::optional<NetworkImageCache::Entry> NetworkImageCache::lookup(const QString& url) {
    if (!openIndex()) return std::nullopt;
    Statement s(_db, "SELECT file, bytes, stored_at FROM images WHERE url = ?1");
    if (!s.ok()) return std::nullopt;
    s.bind(1, url);
    if (s.step() != SQLITE_ROW) return std::nullopt;
    return Entry{s.text(0), s.integer(1), s.integer(2)};
}

void NetworkImageCache::touch(const QString& url) {
    Statement s(_db, "UPDATE images SET last_used = ?1 WHERE url = ?2");
    s.bind(1, nextStamp());
    s.bind(2, url);
    s.step();
}

void NetworkImageCache::remove(const QString& url) {
    if (!openIndex()) return;
    if (auto e = lookup(url)) QFile::remove(_openFolder + "/" + e->file);
    Statement s(_db, "DELETE FROM images WHERE url = ?1");
    s.bind(1, url);
    s.step();
}

void NetworkImageCache::store(const QString& url, const QByteArray& bytes) {
    if (!openIndex()) return;
    const QString name = fileNameFor(url);
    QSaveFile f(_openFolder + "/" + name);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        qWarning() << "image cache: cannot write" << name;
        return;
    }
    const qint64 now = nextStamp();
    Statement s(_db,
                "INSERT INTO images (url, file, bytes, stored_at, last_used) VALUES (?1, ?2, ?3, ?4, ?5)"
                " ON CONFLICT(url) DO UPDATE SET file = ?2, bytes = ?3, stored_at = ?4, last_used = ?5");
    s.bind(1, url);
    s.bind(2, name);
    s.bind(3, qint64(bytes.size()));
    s.bind(4, QDateTime::currentSecsSinceEpoch());
    s.bind(5, now);
    if (s.step() != SQLITE_DONE) qWarning() << "image cache: cannot index" << name;
    evict();
}

void NetworkImageCache::evict() {
    while (totalBytes() > _maxBytes) {
        QString oldest;
        {
            Statement s(_db, "SELECT url FROM images ORDER BY last_used ASC LIMIT 1");
            if (s.step() != SQLITE_ROW) return;
            oldest = s.text(0);
        }
        _memory.remove(oldest);
        remove(oldest);
    }
}

int NetworkImageCache::entryCount() {
    if (!openIndex()) return 0;
    Statement s(_db, "SELECT COUNT(*) FROM images");
    return s.step() == SQLITE_ROW ? int(s.integer(0)) : 0;
}

qint64 NetworkImageCache::totalBytes() {
    if (!openIndex()) return 0;
    Statement s(_db, "SELECT COALESCE(SUM(bytes), 0) FROM images");
    return s.step() == SQLITE_ROW ? s.integer(0) : 0;
}

std::optional<QString> NetworkImageCache::cachedFile(const QString& url) {
    const auto e = lookup(url);
    if (!e) return std::nullopt;
    return _openFolder + "/" + e->file;
}

QImage NetworkImageCache::memoryImage(const QString& url) const {
    if (const QImage* image = _memory.object(url)) return *image;
    return QImage();
}

void NetworkImageCache::load(const QString& url, Done done) {
    if (!done) return;
    if (const QImage* image = _memory.object(url)) {
        const QImage copy = *image;
        QTimer::singleShot(0, this, [done, copy] { done(copy); });
        return;
    }
    auto waiting = _waiting.find(url);
    if (waiting != _waiting.end()) {
        waiting->append(std::move(done));
        return;
    }
    _waiting.insert(url, {std::move(done)});

    QImage stale;
    if (const auto entry = lookup(url)) {
        QFile f(_openFolder + "/" + entry->file);
        QImage image;
        if (f.open(QIODevice::ReadOnly)) image = QImage::fromData(f.readAll());
        if (image.isNull()) {
            remove(url);  // the file is gone or damaged: fetch it again
        } else {
            touch(url);
            const bool fresh = QDateTime::currentSecsSinceEpoch() - entry->storedAt <= _maxAgeSeconds;
            if (fresh) {
                QTimer::singleShot(0, this, [this, url, image] { finish(url, image); });
                return;
            }
            stale = image;
        }
    }
    fetch(url, stale);
}

void NetworkImageCache::fetch(const QString& url, QImage stale) {
    const QUrl address(url);
    if (!address.isValid() || (address.scheme() != "http" && address.scheme() != "https")) {
        QTimer::singleShot(0, this, [this, url, stale] { finish(url, stale); });
        return;
    }
    ++_fetches;
    QNetworkRequest request(address);
    request.setTransferTimeout(_timeoutMs);
    QNetworkReply* reply = _network->get(request);
    const qint64 limit = _maxImageBytes;
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, limit](qint64 received, qint64 total) {
        if (received > limit || total > limit) reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, url, stale] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        QImage image;
        if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300) {
            const QByteArray bytes = reply->readAll();
            if (bytes.size() <= _maxImageBytes) image = QImage::fromData(bytes);
            if (!image.isNull()) store(url, bytes);
        }
        finish(url, image.isNull() ? stale : image);
    });
}

void NetworkImageCache::finish(const QString& url, const QImage& image) {
    if (!image.isNull()) _memory.insert(url, new QImage(image), int(qMin<qint64>(image.sizeInBytes(), INT_MAX)));
    const QList<Done> callbacks = _waiting.take(url);
    for (const Done& d : callbacks) d(image);
}
