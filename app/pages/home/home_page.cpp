#include "pages/home/home_page.h"

#include "common/mvvm/listen_widget.h"
#include "common/mvvm/navigator.h"
#include "common/translation/string_extension.h"
#include "common/view/theme/theme.h"
#include "common/view/widget/expanded_tile.h"
#include "common/view/widget/icons.h"
#include "common/view/widget/image_widget.h"
#include "common/view/widget/tap_area.h"
#include "config/global_config.h"
#include "pages/audioSync/audio_sync_page.h"
#include "pages/connectDevice/connect_device_page.h"
#include "pages/home/password_dialog.h"
#include "pages/multiPlayList/multi_play_list_page.h"
#include "pages/paramsConfig/params_config_page.h"
#include "pages/playList/play_list_page.h"
#include "pages/setting/setting_page.h"
#include "pages/tool/tool_page.h"
#include "pages/union/union_page.h"
#include "platform/platform_registry.h"
#include "utils/screen_util.h"
#include "utils/toast_util.h"
#include "widget/video/video_play.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
using S = StringExtension;

// Home's own measures, in design units.
constexpr double kSplashHeight = 100;
constexpr double kPrefixWidth = 35, kPrefixHeight = 5;
constexpr double kChevron = 30;
constexpr double kMenuIcon = 24, kGear = 23;
constexpr double kIconGapBefore = 15, kIconGapAfter = 17;
constexpr double kTextEnd = 4;  // between an entry's text and the column's edge

// Whether `words`, each no wider than `width`, fill at most `lines` lines of `width`.
bool fitsIn(const QStringList& words, const QFontMetrics& fm, int width, int lines) {
    int used = 1;
    QString line;
    for (const QString& word : words) {
        const QString longer = line.isEmpty() ? word : line + ' ' + word;
        if (line.isEmpty() || fm.horizontalAdvance(longer) <= width) {
            line = longer;
        } else {
            if (++used > lines) return false;
            line = word;
        }
    }
    return true;
}

// The narrowest width that holds `text` in `lines` lines at most, broken at spaces.
int narrowestWidth(const QString& text, const QFont& font, int lines) {
    const QFontMetrics fm(font);
    const QStringList words = text.split(' ', Qt::SkipEmptyParts);
    int low = 0;
    for (const QString& word : words) low = std::max(low, fm.horizontalAdvance(word));
    int high = std::max(low, fm.horizontalAdvance(text));
    while (low < high) {
        const int mid = (low + high) / 2;
        if (fitsIn(words, fm, mid, lines)) high = mid;
        else low = mid + 1;
    }
    return high + 1;
}

// A side menu text: it breaks onto further lines where it is longer than the column,
// and asks for the width it needs in `lines` lines (the column widens to that).
QLabel* wrappedMenuText(const QString& text, const Theme::TextStyle& style, const QString& objectName, int lines = 2) {
    QLabel* label = Theme::paragraph(text, style, objectName);
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    label->setSizePolicy(policy);
    label->setMinimumWidth(narrowestWidth(text, label->font(), lines));
    return label;
}

// The function-local static is built at its first use, so a builder can be registered before a
// HomePage exists. The table is shared by all of them and has no lock: use it from the GUI thread.
QHash<int, HomePage::RightPageBuilder>& overrides() {
    static QHash<int, HomePage::RightPageBuilder> table;
    return table;
}

QWidget* logoPane() {
    Panel* pane = Theme::surface("homeLogoPane");
    if (GlobalConfig::logoImagePath.isEmpty()) return pane;
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* logo = new ImageWidget(GlobalConfig::logoImagePath, ImageWidget::infinity, ImageWidget::infinity, 0);
    logo->setObjectName("homeLogo");
    layout->addWidget(logo);
    return pane;
}

QWidget* defaultRightPage(const PageJumpType& jump) {
    switch (jump.type) {
    case RightPageType::none: return logoPane();
    case RightPageType::connectDevice: return new ConnectDevicePage;
    case RightPageType::paramsConfig: return new ParamsConfigPage(jump.device());
    case RightPageType::union_: return new UnionPage;
    case RightPageType::setting: return new SettingPage;
    case RightPageType::playList: return new PlayListPage(jump.device());
    case RightPageType::multiPlayList: return new MultiPlayListPage(jump.device(), jump.embedded());
    case RightPageType::tool: return new ToolPage;
    case RightPageType::audioSync: return new AudioSyncPage(jump.device());
    }
    return logoPane();
}
}  // namespace

HomePage::HomePage(QWidget* parent)
    : CommonWidget<HomeViewModel>(parent), _singleControl(std::make_shared<ExpandedTileController>(false)) {
    setObjectName("homePage");
}

HomePage::~HomePage() {
    // The window may be destroyed before the page; the QPointer is null then and there is nothing
    // to detach from.
    if (_watchedWindow) _watchedWindow->removeEventFilter(this);
}

VideoPlay* HomePage::splashVideo() const { return holder().find<VideoPlay>(splashVideoKey); }

// A second builder for the same type replaces the first. Nothing is redrawn here: the pane uses
// the new builder when it is next rebuilt.
void HomePage::setRightPageBuilder(RightPageType type, RightPageBuilder builder) {
    overrides().insert(int(type), std::move(builder));
}

void HomePage::resetRightPageBuilders() { overrides().clear(); }

QWidget* HomePage::buildRightPage(const PageJumpType& jump) {
    auto it = overrides().constFind(int(jump.type));
    // The table may hold an empty std::function, and calling one throws, so such a type falls back
    // to its built-in page.
    if (it != overrides().constEnd() && *it) return (*it)(jump);
    return defaultRightPage(jump);
}

void HomePage::initState() {
    viewModel().initApp(Navigator::instance().host());
    _passwordPrompt = PasswordPrompts::install(PasswordDialog::prompt(viewModelPtr()));
    _userMessages = UserMessages::install(&ToastUtil::show);
}

void HomePage::didChangeDependencies(QWidget*) {
    viewModel().initEasyLoading();
    HomeViewModel::applyScreenScaling();
    // The window's metrics: follow its width from now on.
    WindowManager* windows = Platform::get<WindowManager>();
    QWidget* window = windows ? windows->window() : nullptr;
    // This can run more than once. The same window keeps its filter; a different one takes over,
    // and the old one is released first so that its resizes no longer change the scale.
    if (window && window != _watchedWindow) {
        if (_watchedWindow) _watchedWindow->removeEventFilter(this);
        _watchedWindow = window;
        window->installEventFilter(this);
    }
}

bool HomePage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _watchedWindow && event->type() == QEvent::Resize) {
        // The scale is renewed first: initEasyLoading turns design units into pixels at once and
        // would otherwise store sizes for the old width.
        HomeViewModel::applyScreenScaling();
        viewModel().initEasyLoading();
    }
    return CommonWidget<HomeViewModel>::eventFilter(watched, event);
}

QWidget* HomePage::build() {
    auto vm = viewModelPtr();
    auto* root = new QWidget;
    root->setObjectName("homeRoot");
    auto* row = new QHBoxLayout(root);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    QWidget* left = buildLeftColumn();
    // Ignored leaves the preferred width out of the layout, so the stretch factors 1 and 3 share
    // the space. With 800 pixels left beside the divider, the menu gets 200 and the right pane
    // 600, however long their texts are, unless a minimum width demands more.
    left->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(left, 1);

    QWidget* divider = Theme::rule(Theme::Color::divider, Qt::Vertical);
    divider->setObjectName("homeDivider");
    row->addWidget(divider);

    // A fresh listener at every build of Home, and a fresh page at every redraw.
    auto* pane = new ListenWidget(vm, HomeViewModel::pageJumpTypeId,
                                  [vm] { return buildRightPage(vm->pageJumpType.value()); });
    pane->setObjectName("homeRightPane");
    pane->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(pane, 3);
    return root;
}

QWidget* HomePage::buildLeftColumn() {
    auto vm = viewModelPtr();
    Panel* column = Theme::surface("homeLeftColumn");
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // One player for the whole run: a redraw (a language change) keeps it playing.
    auto* splash = holder().take<VideoPlay>(splashVideoKey, [] {
        VideoPlay::Options o;
        o.videoPath = GlobalConfig::splashVideoPath;
        o.autoPlay = true;
        o.fit = VideoFit::fill;
        o.showControls = false;
        o.onCreated = [](std::shared_ptr<VideoPlayer> player) {
            player->setPlaylistMode(PlaylistMode::single);
            player->setVolume(0);
        };
        auto* video = new VideoPlay(o);
        video->setObjectName("splashVideo");
        return video;
    });
    splash->setFixedHeight(ScreenUtil::w(kSplashHeight));
    layout->addWidget(splash);

    auto* menu = new ListenWidget(vm, HomeViewModel::pageJumpTypeId, [this] { return buildMenu(); });
    menu->setObjectName("homeMenu");
    QScrollArea* menuArea = Theme::scrollArea(menu, Qt::Vertical, "homeMenuScroll");
    layout->addWidget(menuArea, 1);
    // A quarter of the window, or wider where the language's longest menu text needs it.
    column->setMinimumWidth(menu->minimumSizeHint().width());

    layout->addWidget(Theme::label("V " + GlobalConfig::appVersion, Theme::Text::version, "homeVersion"), 0,
                      Qt::AlignHCenter);
    layout->addSpacing(ScreenUtil::w(5));
    layout->addWidget(Theme::label(GlobalConfig::poweredByText, Theme::Text::poweredBy, "homePoweredBy"), 0,
                      Qt::AlignHCenter);
    layout->addSpacing(ScreenUtil::w(10));
    return column;
}

QWidget* HomePage::buildMenu() {
    auto vm = viewModelPtr();
    const RightPageType current = vm->pageJumpType.value().type;

    Panel* menu = Theme::surface("homeMenuBody");
    auto* column = new QVBoxLayout(menu);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The group of one display's pages.
    auto* header = new QWidget;
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(0);
    auto* prefix = new ImageWidget("assets/images/ic_device_prefix.png", ScreenUtil::w(kPrefixWidth),
                                   ScreenUtil::w(kPrefixHeight));
    prefix->setAttribute(Qt::WA_TransparentForMouseEvents);
    headerRow->addWidget(prefix, 0, Qt::AlignVCenter);
    headerRow->addSpacing(ScreenUtil::w(10));
    // The group's title shares its row with the prefix and the chevron: it takes a third
    // line before it widens the column (and narrows the pane beside it).
    headerRow->addWidget(wrappedMenuText(S::tr("singleControl"), Theme::Text::menu, "menuText_singleControl", 3), 1,
                         Qt::AlignVCenter);

    auto* groupBody = new QWidget;
    auto* groupColumn = new QVBoxLayout(groupBody);
    groupColumn->setContentsMargins(0, 0, 0, 0);
    groupColumn->setSpacing(0);
    struct Item {
        const char* key;
        RightPageType type;
        std::function<void()> action;
    };
    const Item items[] = {
        {"connectDevice", RightPageType::connectDevice,
         [vm] { vm->setPageJumpType(PageJumpType(RightPageType::connectDevice)); }},
        {"playList", RightPageType::playList, [vm] { vm->gotoPlayListPage(); }},
        {"paramsConfig", RightPageType::paramsConfig, [vm] { vm->gotoParamsConfigPage(); }},
        {"audioSync", RightPageType::audioSync, [vm] { vm->gotoAudioSyncPage(); }},
    };
    for (const Item& item : items) {
        TapArea* e = Theme::menuEntry(QStringLiteral("menu_") + item.key, current == item.type, item.action);
        auto* l = new QHBoxLayout(e);
        l->setContentsMargins(0, ScreenUtil::w(5), 0, ScreenUtil::w(5));
        QLabel* label = Theme::label(S::tr(item.key), Theme::Text::menuItem, QStringLiteral("menuText_") + item.key);
        label->setAlignment(Qt::AlignCenter);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);  // a long text never widens the menu
        l->addWidget(label);
        groupColumn->addWidget(e);
    }

    ExpandedTile::Options group;
    group.title = header;
    group.trailing = Icons::chevronRight(ScreenUtil::w(kChevron), Theme::Color::text);
    group.trailingRotation = 90;
    group.content = groupBody;
    group.contentGap = 0;
    group.enabled = true;
    group.theme.headerColor = Theme::Color::surface;
    group.theme.headerPadding = QMargins(0, ScreenUtil::w(10), 0, ScreenUtil::w(10));
    group.theme.titlePadding = QMargins(ScreenUtil::w(12), 0, ScreenUtil::w(12), 0);
    group.theme.trailingPadding = QMargins(ScreenUtil::w(4), 0, ScreenUtil::w(4), 0);
    group.theme.contentBackgroundColor = Theme::Color::surface;
    group.controller = _singleControl;  // the page's: the group keeps its state across redraws
    auto* tile = new ExpandedTile(group);
    tile->setObjectName("menu_singleControl");
    column->addWidget(tile);
    column->addWidget(Theme::rule());

    struct Entry {
        const char* key;
        RightPageType type;
        QString image;  // "" : the gear
    };
    const Entry entries[] = {
        {"tool", RightPageType::tool, "assets/images/ic_tool.png"},
        {"unionScreen", RightPageType::union_, "assets/images/ic_union.png"},
        {"setting", RightPageType::setting, QString()},
    };
    for (const Entry& item : entries) {
        const RightPageType type = item.type;
        TapArea* e = Theme::menuEntry(QStringLiteral("menu_") + item.key, current == type,
                                      [vm, type] { vm->setPageJumpType(PageJumpType(type)); });
        auto* l = new QHBoxLayout(e);
        l->setContentsMargins(ScreenUtil::w(kIconGapBefore), ScreenUtil::w(12), ScreenUtil::w(kTextEnd), ScreenUtil::w(12));
        l->setSpacing(0);
        if (item.image.isEmpty()) {
            auto* gear = new QLabel;
            gear->setAttribute(Qt::WA_TransparentForMouseEvents);
            gear->setPixmap(Icons::gear(ScreenUtil::w(kGear), Theme::Color::text));
            gear->setFixedSize(ScreenUtil::w(kMenuIcon), ScreenUtil::w(kMenuIcon));
            gear->setAlignment(Qt::AlignCenter);
            l->addWidget(gear, 0, Qt::AlignVCenter);
        } else {
            auto* icon = new ImageWidget(item.image, ScreenUtil::w(kMenuIcon), ScreenUtil::w(kMenuIcon));
            icon->setObjectName(QStringLiteral("menuIcon_") + item.key);
            icon->setAttribute(Qt::WA_TransparentForMouseEvents);
            l->addWidget(icon, 0, Qt::AlignVCenter);
        }
        l->addSpacing(ScreenUtil::w(kIconGapAfter));
        const QString textName = QStringLiteral("menuText_") + item.key;
        l->addWidget(wrappedMenuText(S::tr(item.key), Theme::Text::menu, textName), 1, Qt::AlignVCenter);
        column->addWidget(e);
        column->addWidget(Theme::rule());
    }
    column->addStretch(1);
    return menu;
}
