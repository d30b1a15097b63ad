/*
 * Hosts a tool page in a visible widget and drives it with mouse clicks and menu actions. The
 * navigator receives the host before the page is built and mounted. Lookups go to the top dialog
 * while one is open and to the host otherwise, so the same click call serves both. Actions run the
 * event loop before they return, so a test can check their effects at once. Failed assertions
 * leave only the helper, so a caller that must stop needs ASSERT_NO_FATAL_FAILURE around the call.
 */
#pragma once
// The tool page in a window of its own, and clicks on its dialog as a user makes them.
#include "common/mvvm/navigator.h"
#include "common/view/widget/drop_down_picker.h"
#include "common/view/widget/tap_area.h"
#include "config/global_config.h"
#include "pages/tool/port_control_view_model.h"
#include "pages/tool/serial_port_text.h"
#include "pages/tool/tool_page.h"
#include "support/event_loop.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

namespace tool_test {

struct ToolWindow {
    ToolWindow() {
        host = new QWidget;
        host->resize(1200, 1000);
        Navigator::instance().setHost(host);
        GlobalConfig::rootContext = host;
        page = new ToolPage(host);
        page->resize(host->size());
        host->show();
        page->mount();
        testing_support::turn();
    }
    ~ToolWindow() {
        while (Navigator::instance().dialogCount() > 0) Navigator::instance().back();
        // Lets closed dialogs finish their pending events while the host still exists.
        testing_support::turn();
        delete host;
        testing_support::turn();
    }
    // The destructor deletes host, so a copy would delete it a second time.
    ToolWindow(const ToolWindow&) = delete;
    ToolWindow& operator=(const ToolWindow&) = delete;

    QWidget* dialog() const { return Navigator::instance().topDialog(); }
    template <class W>
    W* find(const QString& name) const {
        QWidget* root = dialog() ? dialog() : host;
        // Several widgets may share a name, and the first one not hidden within root wins. Page
        // widgets cannot be found while a dialog is open.
        for (W* w : root->findChildren<W*>(name))
            if (w->isVisibleTo(root)) return w;
        return nullptr;
    }
    void click(const QString& name) {
        TapArea* button = find<TapArea>(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        testing_support::turn();
    }
    // Chooses the entry `text` of a drop-down, as a click in its menu does.
    void choose(const QString& pickerName, const QString& text) {
        auto* picker = find<DropDownPicker>(pickerName);
        ASSERT_NE(picker, nullptr) << pickerName.toStdString();
        const int index = int(picker->items().indexOf(text));
        ASSERT_GE(index, 0) << text.toStdString();
        // Relies on the menu holding its actions in the order of items. Triggering the action
        // avoids opening the popup.
        picker->menu()->actions()[index]->trigger();
        testing_support::turn();
    }
    // Opens the dialog through the page's button.
    void openDialog() {
        // Searches the host directly, since find would look inside a dialog that is already open.
        TapArea* button = host->findChild<TapArea*>("portControlButton");
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        testing_support::turn();
        ASSERT_NE(dialog(), nullptr);
    }

    QWidget* host = nullptr;
    ToolPage* page = nullptr;
};

// Writes a list of the given names, each in the video folder.
inline void writeVideoList(const QStringList& names, const QStringList& sizes = {}) {
    // Only the list is written, so the named videos need not exist. A name without a matching size
    // gets "1.00 M": two names with one size leave the second at that default.
    QList<PlayListItem> rows;
    for (int i = 0; i < names.size(); ++i) {
        rows.append({names[i], i < sizes.size() ? sizes[i] : QStringLiteral("1.00 M"), QString(), QString(),
                     GlobalConfig::serialPortVideoPath + "/" + names[i]});
    }
    QDir().mkpath(GlobalConfig::serialPortVideoPath);
    QFile f(GlobalConfig::serialPortTextPath);
    // Truncating replaces an earlier list completely, so no old rows remain behind a shorter one.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(SerialPortText::encode(rows).toUtf8());
}

}  // namespace tool_test
