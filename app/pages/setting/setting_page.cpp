#include "pages/setting/setting_page.h"

#include "common/mvvm/listen_widget.h"
#include "common/translation/string_extension.h"
#include "common/view/widget/drop_down_picker.h"
#include "common/view/widget/marquee_text.h"
#include "common/view/widget/tap_area.h"
#include "config/global_config.h"
#include "utils/screen_util.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
using S = StringExtension;

QLabel* rowLabel(const QString& text) {
    auto* label = new QLabel(text);
    label->setStyleSheet(QStringLiteral("color:white;font-weight:bold;font-size:%1px;background:transparent;")
                             .arg(ScreenUtil::sp(18)));
    return label;
}

DropDownPicker::Style pickerStyle() {
    DropDownPicker::Style s;
    s.fontPx = ScreenUtil::sp(16);
    s.height = ScreenUtil::w(40);
    s.radius = ScreenUtil::w(6);
    return s;
}

QWidget* row(QWidget* label, QWidget* control) {
    auto* w = new QWidget;
    auto* layout = new QHBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(ScreenUtil::w(20));
    layout->addWidget(label, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    control->setFixedWidth(ScreenUtil::w(260));
    layout->addWidget(control, 0, Qt::AlignVCenter);
    return w;
}
}  // namespace

SettingPage::SettingPage(QWidget* parent) : CommonWidget<SettingViewModel>(parent) { setObjectName("settingPage"); }

QWidget* SettingPage::build() {
    auto vm = viewModelPtr();

    auto* body = new QWidget;
    body->setObjectName("settingBody");
    body->setAttribute(Qt::WA_StyledBackground);
    body->setStyleSheet("QWidget#settingBody{background:#303344;}");
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(ScreenUtil::w(40), ScreenUtil::w(40), ScreenUtil::w(40), ScreenUtil::w(40));
    column->setSpacing(ScreenUtil::w(30));

    auto* language = new ListenWidget(vm, SettingViewModel::selectedLanguageIndexId, [vm] {
        auto* picker = new DropDownPicker(vm->languageList.value(vm->selectedLanguageIndex.value()), vm->languageList,
                                          pickerStyle());
        picker->setObjectName("languagePicker");
        picker->setOnChosen([vm](int, const QString& name) {
            const int index = int(vm->languageList.indexOf(name));
            vm->setSelectedLanguageIndex(index, name != GlobalConfig::currentLanguage);
        });
        return picker;
    });
    column->addWidget(row(rowLabel(S::tr("languageSetting")), language));

    auto* resolution = new ListenWidget(vm, SettingViewModel::selectedResolutionIndexId, [vm] {
        auto* picker = new DropDownPicker(vm->resolutionList.value(vm->selectedResolutionIndex.value()),
                                          vm->resolutionList, pickerStyle());
        picker->setObjectName("resolutionPicker");
        picker->setOnChosen([vm](int, const QString& label) {
            vm->setSelectedResolutionIndex(int(vm->resolutionList.indexOf(label)));
        });
        return picker;
    });
    column->addWidget(row(rowLabel(S::tr("resolutionSetting")), resolution));

    auto* ffmpeg = new ListenWidget(vm, SettingViewModel::ffmpegPathId, [vm] {
        auto* box = new TapArea([vm] { vm->selectFFmpegPath(); });
        box->setObjectName("ffmpegPathBox");
        box->setBackground(S::color("40445F"));
        box->setBorder(S::color("5A5F80"), 1);
        box->setRadius(ScreenUtil::w(6));
        box->setFixedHeight(ScreenUtil::w(40));
        auto* layout = new QHBoxLayout(box);
        layout->setContentsMargins(ScreenUtil::w(12), 0, ScreenUtil::w(12), 0);
        auto* text = new MarqueeText(vm->ffmpegPath.value());
        text->setObjectName("ffmpegPathText");
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        QFont f = text->font();
        f.setPixelSize(ScreenUtil::sp(15));
        text->setFont(f);
        layout->addWidget(text);
        return box;
    });
    column->addWidget(row(rowLabel(QStringLiteral("FFmpeg") + S::tr("path")), ffmpeg));
    column->addStretch(1);

    auto* scroll = new QScrollArea;
    scroll->setObjectName("settingScroll");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet("QScrollArea{background:#303344;}");
    scroll->setWidget(body);
    return scroll;
}
