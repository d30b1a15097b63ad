#pragma once
// Interfaces of the components the host program provides. The library reaches the
// platform only through these; the host registers real ones, tests register fakes.

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;
    virtual bool open() = 0;
    virtual std::optional<QString> string(const QString& key) const = 0;
    virtual std::optional<qint64> integer(const QString& key) const = 0;
    virtual bool setString(const QString& key, const QString& value) = 0;
    virtual bool setInteger(const QString& key, qint64 value) = 0;
};

// Asynchronous, like the system keyring it fronts: every call answers once, later.
class SecretStore {
public:
    virtual ~SecretStore() = default;
    virtual void write(const QString& key, const QString& value, std::function<void(bool ok)> done) = 0;
    // Answers found=false (and "") when nothing is stored under the key.
    virtual void read(const QString& key, std::function<void(bool found, QString value)> done) = 0;
};

class StandardFolders {
public:
    virtual ~StandardFolders() = default;
    virtual QString applicationSupport() const = 0;
    virtual QString documents() const = 0;
};

struct WindowOptions {
    QSize size;
    QSize minimumSize;
    QSize maximumSize;
    bool center = true;
    bool fullScreen = false;
    bool transparentBackground = true;
    bool skipTaskbar = false;
    bool titleBarHidden = true;
    QString title;
};

class WindowManager {
public:
    virtual ~WindowManager() = default;
    virtual void ensureInitialized() = 0;
    virtual void setFullScreen(bool on) = 0;
    // Applies the options, then shows and focuses the window; `ready` runs after that.
    virtual void waitUntilReadyToShow(const WindowOptions& options, std::function<void()> ready) = 0;
    virtual QWidget* window() const = 0;
    // Installs the application root as the window's content.
    virtual void setContent(QWidget* root) = 0;
};

struct PickedFile {
    QString name;
    QString path;
    qint64 size = 0;
};

enum class PickFileType { any, video };

class FilePicker {
public:
    virtual ~FilePicker() = default;
    // Answers an empty list when the user cancels.
    virtual void pickFiles(bool allowMultiple, const QString& title, PickFileType type,
                           std::function<void(QList<PickedFile>)> done) = 0;
};

class WifiInformation {
public:
    virtual ~WifiInformation() = default;
    // "" when the computer has no Wi-Fi address or name.
    virtual QString wifiIPv4() const = 0;
    virtual QString wifiName() const = 0;
};

// Raw serial port access (libserialport behind it on the host).
class SerialPortDriver {
public:
    virtual ~SerialPortDriver() = default;
    virtual QStringList listPorts() = 0;
    virtual bool open(const QString& name) = 0;
    virtual bool isOpen() const = 0;
    // Non-blocking write; answers the bytes taken or -1.
    virtual int write(const QByteArray& bytes) = 0;
    // Writes, waiting at most timeoutMs for room; answers the bytes taken or -1.
    virtual int blockingWrite(const QByteArray& bytes, int timeoutMs) = 0;
    virtual void close() = 0;
    virtual QString lastError() const = 0;
};

class SerialPortFactory {
public:
    virtual ~SerialPortFactory() = default;
    virtual std::unique_ptr<SerialPortDriver> create() = 0;
};

// One media player instance drawing into frames the video view paints.
class MediaPlayerBackend {
public:
    virtual ~MediaPlayerBackend() = default;
    virtual bool valid() const = 0;
    virtual void load(const QString& source) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual void seek(double seconds) = 0;
    virtual void setLooping(bool loop) = 0;
    virtual void setMuted(bool muted) = 0;
    virtual void setVolume(double percent) = 0;
    virtual bool isPlaying() const = 0;
    // True once the current file has played to its end (never while it loops).
    virtual bool completed() const { return false; }
    virtual double position() const = 0;
    virtual double duration() const = 0;
    virtual QImage currentFrame() const = 0;
    // Called on the event loop when a new frame is ready or the state changed.
    virtual void setFrameCallback(std::function<void()> onFrame) = 0;
    virtual void setStateCallback(std::function<void()> onState) = 0;
    // Called on the event loop when the source cannot be opened or playing it fails.
    virtual void setErrorCallback(std::function<void(const QString& reason)> onError) = 0;
    // The largest frame wanted; frames keep the video's aspect ratio within it.
    virtual void setRenderSize(const QSize& size) = 0;
};

class MediaPlayerFactory {
public:
    virtual ~MediaPlayerFactory() = default;
    virtual void ensureInitialized() = 0;
    // False when the media library cannot be loaded (the first call loads it); then
    // create() answers null and video views show a message in place of the picture.
    virtual bool available() { return true; }
    virtual std::unique_ptr<MediaPlayerBackend> create() = 0;
};

class WakeLock {
public:
    virtual ~WakeLock() = default;
    virtual void enable(bool on) = 0;
    virtual bool enabled() const = 0;
};

class ScreenInformation {
public:
    virtual ~ScreenInformation() = default;
    virtual QSize primaryScreenSize() const = 0;
};

class ScreenBrightness {
public:
    virtual ~ScreenBrightness() = default;
    virtual double brightness() const = 0;
    virtual void setBrightness(double value) = 0;
};

// Asks for the location permission that reading the Wi-Fi name needs (macOS);
// elsewhere there is nothing to ask.
class LocationPermission {
public:
    enum class Status { notDetermined, restricted, denied, authorizedAlways, authorizedWhenInUse };
    virtual ~LocationPermission() = default;
    virtual bool servicesEnabled() const = 0;
    virtual Status status() const = 0;
    virtual void requestAlways() = 0;
    virtual void requestWhenInUse() = 0;
};

// Components the host registers but the library never calls.
class MultiWindow { public: virtual ~MultiWindow() = default; };
class DeviceLocale { public: virtual ~DeviceLocale() = default; virtual QString locale() const = 0; };
class PackageInformation { public: virtual ~PackageInformation() = default; virtual QString version() const = 0; };
