#pragma once
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <type_traits>
#include <typeindex>

// Keeps the children of a page that hold state of their own (a video player, an
// expanded tile, a dial's animation, a scroll position) across rebuilds of that
// page. A build asks for its child by key instead of making it:
//
//     auto* video = holder().take<VideoPlay>("splash", [&] { return new VideoPlay(options); });
//     layout->addWidget(video);
//
// The first take makes the child; every later take hands back the same object, so a
// rebuild redraws around it and never restarts it. Non-widget state works the same
// way through state<T>() (a controller, an animation, a remembered offset).
//
// Every page has one (PageWidget::holder()); other owners (a dialog with its own
// rebuilds) may keep one of their own. Rules:
// - take() only in a build, and place what it returns: it takes the child out of
//   the content it was in, so that old content can go without it.
// - When a page or a listener replaces its content, held children inside the old
//   content are moved aside first (rescueFrom), so a build that does not show a
//   child this time keeps it for a later one. A parked child is hidden, not paused:
//   a build that leaves a player out pauses it itself if it must fall silent.
// - When the holder goes (with its page), every child it holds is deleted and every
//   state dropped; release() does the same for one key earlier.
// - A held child that someone else deleted is made anew by the next take.
class KeyedHolder {
public:
    KeyedHolder();
    ~KeyedHolder();
    KeyedHolder(const KeyedHolder&) = delete;
    KeyedHolder& operator=(const KeyedHolder&) = delete;

    // The child held under `key`, taken out of its current parent; made by `make`
    // when nothing of type W is held there (a child of another type is deleted).
    template <class W>
    W* take(const QString& key, const std::function<W*()>& make) {
        static_assert(std::is_base_of_v<QWidget, W>, "take() holds widgets; use state() for other values");
        if (auto* held = dynamic_cast<W*>(find(key))) {
            park(held);
            return held;
        }
        release(key);
        W* made = make ? make() : nullptr;
        if (made) keep(key, made);
        return made;
    }

    // The value held under `key`, made by `make` the first time (a value of another
    // type held there is replaced).
    template <class T>
    std::shared_ptr<T> state(const QString& key, const std::function<std::shared_ptr<T>()>& make) {
        auto it = _states.find(key);
        if (it != _states.end() && it->second.type == typeid(T) && it->second.value)
            return std::static_pointer_cast<T>(it->second.value);
        std::shared_ptr<T> made = make ? make() : std::make_shared<T>();
        _states.insert_or_assign(key, State{std::static_pointer_cast<void>(made), typeid(T)});
        return made;
    }

    // The held child, without moving it; null when none is alive.
    QWidget* find(const QString& key) const;
    template <class W>
    W* find(const QString& key) const {
        return dynamic_cast<W*>(find(key));
    }
    bool holds(const QString& key) const;
    // Deletes the child and drops the state held under `key`.
    void release(const QString& key);
    void clear();

    // Moves every held child found inside `content` (of any live holder) aside,
    // before `content` is deleted.
    static void rescueFrom(QWidget* content);

private:
    struct State {
        std::shared_ptr<void> value;
        std::type_index type;
    };
    void keep(const QString& key, QWidget* child);
    void park(QWidget* child);
    void rescueOwn(QWidget* content);

    std::unique_ptr<QWidget> _parking;  // hidden, made on first use; owns children between builds
    std::map<QString, QPointer<QWidget>> _widgets;
    std::map<QString, State> _states;
};
