#include "pages/union/union_page.h"

#include "common/mvvm/listen_widget.h"
#include "common/translation/string_extension.h"
#include "common/view/theme/theme.h"
#include "common/view/widget/icons.h"
#include "common/view/widget/tap_area.h"
#include "config/global_config.h"
#include "pages/paramsConfig/params_config_page.h"
#include "pages/playList/play_list_page.h"
#include "pages/union/union_list_view.h"
#include "pages/union/union_main_view.h"
#include "pages/union/union_menu_layer.h"
#include "utils/screen_util.h"
#include "widget/video/video_play.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

UnionPage::UnionPage(QWidget* parent) : CommonWidget<UnionViewModel>(parent) { setObjectName("unionPage"); }

QWidget* UnionPage::build() {
    auto vm = viewModelPtr();
    // The layer is made once however often build() runs; the QPointer turns null if Qt deletes the
    // layer, and the next build() then makes a new one.
    if (!_menus) _menus = new UnionMenuLayer(vm, this);
    return new ListenWidget(vm, UnionViewModel::unionPageTypeId, [this, vm] {
        // Whatever the page shows next, no menu stays open over it.
        vm->clearAllEntries();
        return buildView(vm->unionPageType.value());
    });
}

QWidget* UnionPage::buildView(UnionPageType type) {
    // A view that is left takes its player or page with it.
    if (type != UnionPageType::guide) holder().release(guideVideoKey);
    if (type != UnionPageType::paramsConfig && type != UnionPageType::playList) holder().release(cellPageKey);
    auto vm = viewModelPtr();
    // The embedded pages of one display lead back to the main view.
    auto backToMain = [vm] { vm->setUnionPageType(UnionPageType::main); };
    switch (type) {
    case UnionPageType::add: return _buildUnionAddWidget();
    case UnionPageType::main: return _buildUnionMainWidget();
    case UnionPageType::paramsConfig:
        return holder().take<ParamsConfigPage>(cellPageKey, [vm, backToMain] {
            return new ParamsConfigPage(vm->cellDevice, backToMain);
        });
    case UnionPageType::playList:
        return holder().take<PlayListPage>(cellPageKey,
                                           [vm, backToMain] { return new PlayListPage(vm->cellDevice, backToMain); });
    case UnionPageType::guide: return _buildGuideWidget();
    }
    return _buildUnionAddWidget();
}

QWidget* UnionPage::_buildUnionAddWidget() { return UnionListView::build(viewModelPtr()); }

QWidget* UnionPage::_buildUnionMainWidget() { return UnionMainView::build(viewModelPtr()); }

QWidget* UnionPage::_buildGuideWidget() {
    auto vm = viewModelPtr();
    Panel* view = Theme::surface("unionGuideView");
    auto* column = new QVBoxLayout(view);
    const int margin = ScreenUtil::w(10);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(ScreenUtil::w(6));
    auto* top = new QHBoxLayout;
    top->addWidget(Theme::iconButton("backArrow", "back", Icons::arrowBack(ScreenUtil::w(28), Theme::Color::text),
                                     [vm] { vm->setUnionPageType(UnionPageType::main); }, 40));
    top->addStretch(1);
    column->addLayout(top);
    VideoPlay* video = holder().take<VideoPlay>(guideVideoKey, [] {
        VideoPlay::Options options;
        options.videoUrl = GlobalConfig::unionGuideVideoUrl;
        options.fit = VideoFit::contain;
        options.showControls = true;
        options.onCreated = [](const std::shared_ptr<VideoPlayer>& player) {
            player->setPlaylistMode(PlaylistMode::single);  // the tutorial plays again and again
            player->setVolume(100);
        };
        return new VideoPlay(options);
    });
    // Said in the view instead of a black picture when the tutorial cannot be loaded;
    // set at every build, so a language change shows it in the new language.
    video->setFailureText(StringExtension::tr("guideVideoLoadFailed"));
    column->addWidget(video, 1);
    return view;
}
