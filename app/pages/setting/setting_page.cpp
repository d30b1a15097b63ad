#include "pages/setting/setting_page.h"

#include "common/mvvm/listen_widget.h"
#include "common/translation/string_extension.h"
#include "common/view/theme/theme.h"
#include "config/global_config.h"
#include "utils/screen_util.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
using S = StringExtension;

// A settings row: the label on the left, the control at the right end.
QWidget* row(const QString& label, const QString& labelName, QWidget* control) {
    auto* w = new QWidget;
    auto* layout = new QHBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(ScreenUtil::w(Theme::Size::gap));
    QLabel* text = Theme::sectionLabel(label, labelName);
    // A long text never pushes the control out: it breaks onto a second line.
    text->setWordWrap(true);
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    text->setSizePolicy(policy);
    layout->addWidget(text, 1, Qt::AlignVCenter);
    control->setFixedWidth(ScreenUtil::w(Theme::Size::controlWidth));
    layout->addWidget(control, 0, Qt::AlignVCenter);
    return w;
}
}  // namespace

SettingPage::SettingPage(QWidget* parent) : CommonWidget<SettingViewModel>(parent) { setObjectName("settingPage"); }

QWidget* SettingPage::build() {
    // The builders and tap handlers copy this pointer because they can run after build() has
    // returned.
    auto vm = viewModelPtr();

    auto* body = new QWidget;
    body->setObjectName("settingBody");
    auto* column = new QVBoxLayout(body);
    const int margin = ScreenUtil::w(40);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(ScreenUtil::w(Theme::Size::pageMargin));

    auto* language = new ListenWidget(vm, SettingViewModel::selectedLanguageIndexId, [vm] {
        // value() gives an empty text when the stored index lies outside the list, where at()
        // would fail.
        auto* picker = new DropDownPicker(vm->languageList.value(vm->selectedLanguageIndex.value()), vm->languageList,
                                          Theme::pickerStyle());
        picker->setObjectName("languagePicker");
        picker->setOnChosen([vm](int, const QString& name) {
            // The index is looked up from the chosen name, so names must be unique: indexOf
            // returns the first match, and -1 when there is none.
            const int index = int(vm->languageList.indexOf(name));
            // The second argument is false when the chosen language is already the current one.
            vm->setSelectedLanguageIndex(index, name != GlobalConfig::currentLanguage);
        });
        return picker;
    });
    column->addWidget(row(S::tr("languageSetting"), "languageSettingLabel", language));

    auto* resolution = new ListenWidget(vm, SettingViewModel::selectedResolutionIndexId, [vm] {
        auto* picker = new DropDownPicker(vm->resolutionList.value(vm->selectedResolutionIndex.value()),
                                          vm->resolutionList, Theme::pickerStyle());
        picker->setObjectName("resolutionPicker");
        picker->setOnChosen([vm](int, const QString& label) {
            // Found by label as above, so two equal labels would both select the first.
            vm->setSelectedResolutionIndex(int(vm->resolutionList.indexOf(label)));
        });
        return picker;
    });
    column->addWidget(row(S::tr("resolutionSetting"), "resolutionSettingLabel", resolution));

    auto* ffmpeg = new ListenWidget(vm, SettingViewModel::ffmpegPathId, [vm] {
        TapArea* box = Theme::framedBox("ffmpegPathBox", [vm] { vm->selectFFmpegPath(); });
        auto* layout = new QHBoxLayout(box);
        layout->setContentsMargins(ScreenUtil::w(12), 0, ScreenUtil::w(12), 0);
        layout->addWidget(Theme::marquee(vm->ffmpegPath.value(), Theme::Text::body, "ffmpegPathText"));
        return box;
    });
    column->addWidget(row(QStringLiteral("FFmpeg") + S::tr("path"), "ffmpegPathLabel", ffmpeg));
    // Keeps the rows at the top when the page is taller than they are.
    column->addStretch(1);

    Panel* page = Theme::surface("settingSurface");
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Theme::scrollArea(body, Qt::Vertical, "settingScroll"));
    return page;
}
