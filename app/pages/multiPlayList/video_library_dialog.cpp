/*
 * Draws one opening of the video library as a title bar, a head row and a pooled list of rows.
 * Refresh, clear, add and the delete icons call straight into the shared VideoLibrary state and
 * change no widget themselves. What comes back is an update of videoListId on the owner view
 * model, which makes the row pool read the list again through its count, key and build callbacks.
 */
#include "pages/multiPlayList/video_library_dialog.h"

#include "common/mvvm/listen_widget.h"
#include "common/mvvm/navigator.h"
#include "common/translation/string_extension.h"
#include "common/view/widget/icons.h"
#include "common/view/widget/marquee_text.h"
#include "common/view/widget/tap_area.h"
#include "pages/multiPlayList/multi_play_list_dialogs.h"
#include "pages/multiPlayList/multi_play_list_view_model.h"
#include "pages/multiPlayList/multi_play_list_widgets.h"
#include "pages/multiPlayList/video_library.h"
#include "utils/dialog_util.h"
#include "utils/screen_util.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QLabel>
#include <QVBoxLayout>

namespace {
using S = StringExtension;
namespace W = MultiPlayListWidgets;

// The head row and buildRow both take these widths, so a heading and its cells move together. They
// use 480 of the 650 design units of the box; the operate column has no constant and passes 0 in
// both places.
constexpr int kNameColumn = 350;
constexpr int kSizeColumn = 130;
}  // namespace

namespace MultiPlayListDialogs {
// showCustomDialog takes the height before the owner and the width after it, so 500 goes first and
// 650 last.
void showLibrary(const std::shared_ptr<VideoLibrary>& library) {
    const QSize size = VideoLibraryDialog::designSize();
    DialogUtil::showCustomDialog(new VideoLibraryDialog(library), size.height(), library->owner(), size.width());
}
}  // namespace MultiPlayListDialogs

VideoLibraryDialog::VideoLibraryDialog(std::shared_ptr<VideoLibrary> library, QWidget* parent)
    : QWidget(parent), _library(std::move(library)) {
    setObjectName("videoLibraryDialog");
    QVBoxLayout* column = W::dialogColumn(this);

    // The callbacks below hold their own reference to the state, so it lives at least as long as
    // they do. Only "back" and the row builder capture the dialog, because they need the widget
    // itself.
    auto state = _library;
    column->addWidget(W::titleBar(
        {W::headerButton("libraryBack", S::tr("back"), true, [this] { Navigator::instance().closeDialog(this); }),
         W::headerButton("libraryRefresh", S::tr("refresh"), true, [state] { state->refreshVideoList(); })},
        W::title("libraryTitle", S::tr("videoList")),
        {W::headerButton("libraryClear", S::tr("clearVideos"), true, [state] { state->clearAllVideoList(); }),
         W::headerButton("libraryAdd", S::tr("addVideo"), true, [state] { state->addFiles(); })},
        ScreenUtil::w(designSize().width() - 2 * W::dialogMargin)));
    column->addWidget(W::columnHeads("libraryHeads", {{"fileName", "headFileName", kNameColumn, Qt::AlignLeft | Qt::AlignVCenter},
                                                      {"size", "headSize", kSizeColumn},
                                                      {"operate", "headOperate", 0}}));
    // Only the rows in view are made; a new list remakes the rows whose video changed.
    RowPool* rows = Theme::rowList({.count = [state] { return int(state->videoList.value().size()); },
                                    .build = [this](int row) { return buildRow(row); },
                                    .key = [state](int row) { return W::videoKey(state->videoList.value().at(row)); }},
                                   "libraryRowsScroll");
    // The pool's callbacks read videoList at the moment they are called, so refresh() needs no
    // list passed to it.
    ListenWidget::follow(rows, _library->ownerPtr(), {VideoLibrary::videoListId}, [rows] { rows->refresh(); });
    column->addWidget(rows, 1);
}

QWidget* VideoLibraryDialog::buildRow(int row) {
    auto library = _library;
    // The row must be below the current list size, which the pool's count callback reports from
    // the same list.
    const PlayListItem item = library->videoList.value().at(row);
    QWidget* line = W::tableRow(QStringLiteral("libraryRow_%1").arg(row), row);
    // The cast is unchecked: it relies on W::tableRow giving the line a horizontal layout.
    auto* layout = static_cast<QHBoxLayout*>(line->layout());

    QWidget* first =
        W::numbered(row, W::cellText(QStringLiteral("libraryName_%1").arg(row), item.fileName), true);
    layout->addWidget(W::cell(first, kNameColumn, Qt::AlignVCenter));

    layout->addWidget(W::cell(Theme::label(item.size, Theme::Text::cell, QStringLiteral("librarySize_%1").arg(row)),
                              kSizeColumn));
    // The icon passes the row number, not the item, so the state looks the video up when the icon
    // is tapped.
    layout->addWidget(W::cell(W::deleteIcon(QStringLiteral("libraryDelete_%1").arg(row),
                                            [library, row] { library->deleteDeviceVideo(row); }),
                              0));
    return line;
}
