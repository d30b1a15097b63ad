#pragma once
#include "platform/platform_components.h"

// Players on libmpv's software render API: frames are drawn into a QImage that
// the video view paints, so no GPU or GL context is needed.
class MpvMediaPlayerFactory : public MediaPlayerFactory {
public:
    void ensureInitialized() override;
    std::unique_ptr<MediaPlayerBackend> create() override;
};
