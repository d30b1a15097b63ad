#pragma once
#include "platform/platform_components.h"

// Players on libmpv's software render API: frames are drawn into a QImage that
// the video view paints, so no GPU or GL context is needed. libmpv is opened at run
// time, when the first player is wanted; without it there is no player.
class MpvMediaPlayerFactory : public MediaPlayerFactory {
public:
    // `library` is the file name dlopen looks for.
    explicit MpvMediaPlayerFactory(QString library = QStringLiteral("libmpv.so.2"));
    void ensureInitialized() override;
    bool available() override;
    std::unique_ptr<MediaPlayerBackend> create() override;
    // Why the library could not be loaded ("" when it was, or before the first try).
    QString loadError() const { return _loadError; }

private:
    QString _library;
    bool _loaded = false;
    QString _loadError;
};
