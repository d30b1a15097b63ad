#pragma once
#include "common/mvvm/base_widget.h"
#include "pages/audioSync/audio_sync_view_model.h"

#include <memory>

class HoloDevice;
class QWidget;
class VideoPlay;

// The audio sync screen of one display: the run switch, audio-sync on and off, the
// local player with its transport and play gap, and the display's play list with the
// state of each local copy.
//
// The local player belongs to the view model, which opens the current item from its
// beginning only when the display has accepted a new play command; the page shows it.
class AudioSyncPage : public CommonWidget<AudioSyncViewModel> {
public:
    explicit AudioSyncPage(std::shared_ptr<HoloDevice> device, QWidget* parent = nullptr);

    const std::shared_ptr<HoloDevice>& device() const { return _device; }
    static inline const QString videoKey = QStringLiteral("audioSyncVideo");
    static inline const QString refreshKey = QStringLiteral("audioSyncRefresh");
    // The local player's view while an item is shown; null otherwise.
    VideoPlay* video() const;
    // Gauge diameter and state-mark box, in design units.
    static constexpr double markSize = 32;

protected:
    void initState() override;
    QWidget* build() override;

private:
    QWidget* buildButtons();
    QWidget* buildPlayback();
    QWidget* buildVideoArea();
    QWidget* buildPlayGap();
    QWidget* buildListColumn();
    QWidget* buildRows();
    QWidget* buildRow(int index);
    QWidget* buildStateMark(int index);

    std::shared_ptr<HoloDevice> _device;
    int _shownRows = 0;
};
