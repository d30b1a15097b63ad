/*
 * Builds the named play lists screen on a fake display, and gives tests ways to read its rows,
 * press controls in dialogs and count the requests the display received. The constructor fills the
 * display's state, open() shows the page and waits for its first reads, and the helpers then work
 * by object name on what is on screen. Finished uploads are written back into the same state, so a
 * later read by the page returns them. Tests that put up another page skip open() and use the
 * helpers that go through s alone.
 */
#pragma once
// The named play lists screen on a fake display over loopback sockets, with the
// display's upload link; uploads land in the fake's state as a display keeps them.

#include "../playList/play_list_support.h"

#include "common/view/widget/marquee_text.h"
#include "pages/multiPlayList/multi_play_list_page.h"
#include "pages/multiPlayList/play_list_editor.h"
#include "pages/multiPlayList/play_list_editor_dialog.h"
#include "pages/multiPlayList/video_library.h"
#include "pages/multiPlayList/video_library_dialog.h"
#include "pages/multiPlayList/video_selection.h"
#include "pages/multiPlayList/video_selection_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

namespace multilist_test {

using namespace playlist_test;
using namespace testing_support;

// Every key the screen and its dialogs show.
inline QStringList multiListKeys() {
    // Tests compare labels and toasts with these key names, not with translated text. The play
    // list screen's keys come along because "back" can lead to that screen.
    QStringList keys = playlist_test::screenKeys();
    keys << "multiList" << "name" << "videoList" << "apply" << "back" << "deletePlayList" << "deleteFileTip1"
         << "playListDeleting" << "deleteFailed" << "addPlayList" << "playListName" << "plzInputPlayListName"
         << "playListNameNotEmpty" << "playListNameIllegal" << "clearVideosSure" << "clearVideosSure1" << "addVideo"
         << "selectAll" << "videoListDataAqFailed" << "deleteVideoSuccess" << "deleteVideoFail" << "deletingVideo";
    return keys;
}

inline const QByteArray crlf("\r\n");

class MultiScreen {
public:
    explicit MultiScreen(const QString& name = QStringLiteral("Orvanta_KE51_0001"),
                         QList<fake::NamedPlayList> lists = {{"List A", {"a.mp4,12M,1"}}, {"List B", {}}},
                         int usingIndex = 0, QStringList library = {"a.mp4;12M", "b.mp4;3M"})
        : s(name, {}, [&](fake::FakeDisplayState& st) {
              // The lambda holds the constructor's parameters by reference, so it has to run
              // before the constructor returns.
              st.namedPlayLists = lists;
              st.usingPlayList = usingIndex;
              st.library = library;
          }) {
        // What the display does with an upload: a play-list file becomes (or
        // replaces) a named list, a converted video joins the library.
        QObject::connect(&s.upload, &FakeUploadServer::uploadEnded, &s.upload, [this](int index) {
            const ReceivedUpload& up = s.upload.uploads().at(index);
            // A transfer that broke off leaves the state as it was, so it does not show up as a
            // list or a video.
            if (!up.complete()) return;
            fake::FakeDisplayState& st = s.display->state();
            if (up.name.endsWith(".mp4")) {
                st.library.append(up.name + ";1M");
                return;
            }
            QStringList lines = QString::fromUtf8(up.data).split(QRegularExpression("\r?\n"));
            // The last line end leaves an empty string behind: "a.mp4,12M,1,\r\n" splits into the
            // line and "", and the "" is dropped. An empty file splits into one "" and so becomes
            // a list without lines.
            if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
            for (fake::NamedPlayList& list : st.namedPlayLists) {
                // The name is compared as uploaded, so "Demo.txt" does not replace a list called
                // "Demo". A replaced list keeps its place, and the index in use still points at
                // the same list.
                if (list.name == up.name) {
                    list.lines = lines;
                    return;
                }
            }
            st.namedPlayLists.append({up.name, lines});
        });
    }
    // Dialogs hang on the one Navigator instance and could outlive the screen under them, so they
    // are closed before the members go.
    ~MultiScreen() { Navigator::instance().back(true, true); }

    // Shows the page and waits for the names and the index in use.
    void open(bool embedded = false) {
        page = new MultiPlayListPage(s.device, embedded);
        s.root = new CommonGetMaterialApp(page);
        s.root->resize(1200, 1000);
        s.root->show();
        vm = page->viewModelPtr();
        // With no lists rows() equals 0 before anything was read, so the wait also asks for an
        // index read, which follows the names.
        const int expected = int(s.display->state().namedPlayLists.size());
        EXPECT_TRUE(waitUntil([&] { return indexReads() >= 1 && !s.busy() && rows() == expected; }, 10000))
            << "the first read did not finish";
        EXPECT_TRUE(s.settle());
        turn();
    }

    int rows() const { return count("multiRow_%1"); }
    int count(const char* pattern) const {
        // Stops at the first missing number: with rows 0 to 2 and list 1 in use, "multiApply_%1"
        // counts 1, not 2, since row 1 has no such control.
        int n = 0;
        while (s.find(QString::fromLatin1(pattern).arg(n))) ++n;
        return n;
    }
    QStringList texts(const char* pattern) const {
        QStringList out;
        for (int i = 0; s.find(QString::fromLatin1(pattern).arg(i)); ++i) {
            QWidget* w = s.find(QString::fromLatin1(pattern).arg(i));
            if (auto* m = qobject_cast<MarqueeText*>(w)) out.append(m->text());
            else if (auto* l = qobject_cast<QLabel*>(w)) out.append(l->text());
        }
        return out;
    }
    QList<int> rowsInUse() const {
        QList<int> out;
        for (int i = 0; i < rows(); ++i) {
            if (s.find(QStringLiteral("multiRow_%1").arg(i))->property("inUse").toBool()) out.append(i);
        }
        return out;
    }
    bool shown(const QString& name) const { return s.find(name) != nullptr; }

    int nameReads() const { return reads(0x0200); }
    int indexReads() const { return int(s.display->framesWithCode(0x0C).size()); }
    int libraryReads() const { return reads(0x0300); }
    // Names, library and the lines of one list share code 0x0B and differ in data: 0x0200, 0x0300,
    // and 0x0101 for the list at index 1.
    int reads(quint16 data) const {
        int n = 0;
        for (const auto& f : s.display->framesWithCode(0x0B)) n += f.data == data ? 1 : 0;
        return n;
    }
    // The last frame with `code` and `data`, or null.
    const fake::ReceivedFrame* lastFrame(quint8 code, std::optional<quint16> data = std::nullopt) const {
        const auto& frames = s.display->frames();
        for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
            // The pointer leads into the display's own frame list, so use it before more frames
            // can arrive.
            if (it->code == code && (!data || it->data == *data)) return &*it;
        }
        return nullptr;
    }

    // The open dialog of type T (the topmost one holding it), or null.
    template <class T>
    T* dialog() const {
        // Dialogs lower down are not searched: with the selection open over the editor, asking for
        // the editor gives null.
        QWidget* top = Navigator::instance().topDialog();
        if (!top) return nullptr;
        if (auto* d = dynamic_cast<T*>(top)) return d;
        for (QWidget* w : top->findChildren<QWidget*>()) {
            if (auto* d = dynamic_cast<T*>(w)) return d;
        }
        return nullptr;
    }
    // Taps a control of the topmost dialog.
    void tapInDialog(const QString& name) {
        QWidget* top = Navigator::instance().topDialog();
        ASSERT_NE(top, nullptr) << "no dialog for " << name.toStdString();
        TapArea* area = nullptr;
        for (TapArea* a : top->findChildren<TapArea*>(name)) {
            if (a->isVisibleTo(top)) area = a;
        }
        ASSERT_NE(area, nullptr) << name.toStdString();
        area->tap();
        turn();
    }
    // Clicks a tick box of the topmost dialog.
    void tickInDialog(const QString& name) {
        QWidget* top = Navigator::instance().topDialog();
        ASSERT_NE(top, nullptr) << "no dialog for " << name.toStdString();
        auto* box = top->findChild<QCheckBox*>(name);
        ASSERT_NE(box, nullptr) << name.toStdString();
        box->click();
        turn();
    }
    QStringList dialogTexts(const char* pattern) const {
        QStringList out;
        QWidget* top = Navigator::instance().topDialog();
        if (!top) return out;
        for (int i = 0;; ++i) {
            auto* m = top->findChild<MarqueeText*>(QString::fromLatin1(pattern).arg(i));
            if (!m) return out;
            out.append(m->text());
        }
    }
    QString dialogLabel(const QString& name) const {
        QWidget* top = Navigator::instance().topDialog();
        if (!top) return QString();
        if (auto* m = top->findChild<MarqueeText*>(name)) return m->text();
        auto* l = top->findChild<QLabel*>(name);
        return l ? l->text() : QString();
    }
    // Waits until nothing is pending and the busy overlay is gone.
    bool idle(int ms = 10000) {
        return waitUntil([&] { return !s.busy() && !BusyOverlay::isShowing(); }, ms) && s.settle();
    }

    // Destroyed last, being declared first, so vm drops its reference while the display and device
    // still exist.
    Screen s;
    MultiPlayListPage* page = nullptr;
    std::shared_ptr<MultiPlayListViewModel> vm;
};

}  // namespace multilist_test
