#pragma once
#include "widget/video/video_player.h"

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

// The local player of a screen, held by its view model so that it outlives every
// redraw of the page: the page only shows player() in a video view. Each accepted
// play opens the file from its beginning in a new player (the previous one is
// released), the end of the current file is reported through onEnded, and release()
// stops it when there is nothing to show.
class LocalPlayer {
public:
    LocalPlayer() = default;
    ~LocalPlayer();
    LocalPlayer(const LocalPlayer&) = delete;
    LocalPlayer& operator=(const LocalPlayer&) = delete;

    // Null while nothing is open (or no media player is available).
    std::shared_ptr<VideoPlayer> player() const { return _player; }
    QString source() const { return _player ? _player->source() : QString(); }

    // Opens `path` from its beginning in a new player, playing or paused, at full volume.
    void restart(const QString& path, bool playing = true);
    void play();
    void pause();
    // Stops the player and lets it go.
    void release();
    // Called when the current player's file has played to its end, on the next turn
    // of the event loop (so it may restart or release the player at once).
    void setOnEnded(std::function<void()> onEnded) { _onEnded = std::move(onEnded); }

private:
    std::shared_ptr<VideoPlayer> _player;
    QMetaObject::Connection _ended;
    std::function<void()> _onEnded;
    QObject _context;  // drops a pending end report when the holder goes
};
