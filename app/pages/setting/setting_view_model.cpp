#include "pages/setting/setting_view_model.h"

#include "common/mvvm/global_state_manager.h"
#include "common/translation/string_extension.h"
#include "common/translation/translation_manager.h"
#include "config/global_config.h"
#include "transcode/ffmpeg_program.h"
#include "utils/pc_sp_util.h"
#include "utils/sp_util_keys.h"
#include "utils/zyr_file_util.h"

#include <QDebug>
#include <QTimer>

// The order here is the index used for the labels and the selection. Widths must stay distinct,
// since resolutionIndexOfWidth matches on width alone.
const QList<SettingViewModel::Resolution>& SettingViewModel::resolutions() {
    static const QList<Resolution> list = {
        {"800x600", 800, 600},     {"1200x1000", 1200, 1000}, {"1280x720", 1280, 720},
        {"1366x768", 1366, 768},   {"1440x900", 1440, 900},   {"1600x900", 1600, 900},
        {"1920x1080", 1920, 1080}, {"2560x1440", 2560, 1440}, {"2880x1800", 2880, 1800},
    };
    return list;
}

namespace {
QStringList resolutionLabels() {
    QStringList labels;
    for (const auto& r : SettingViewModel::resolutions()) labels << r.label;
    return labels;
}
}  // namespace

SettingViewModel::SettingViewModel() : languageList(GlobalConfig::languageNames()), resolutionList(resolutionLabels()) {
    _setFFmpegPath(FfmpegProgram::chosen());
    const QString language = PcSpUtil::getString(SpKeys::language, QStringLiteral("简体中文"));
    setSelectedLanguageIndex(qMax(0, int(languageList.indexOf(language))));
    setSelectedResolutionIndex(resolutionIndexOfWidth(PcSpUtil::getInt(SpKeys::resolutionWidth, 1200)));
}

int SettingViewModel::resolutionIndexOfWidth(int width) {
    const auto& list = resolutions();
    for (int i = 0; i < list.size(); ++i) {
        if (list[i].width == width) return i;
    }
    return 0;
}

void SettingViewModel::setSelectedResolutionIndex(int index) {
    selectedResolutionIndex = index;
    const auto& list = resolutions();
    if (index >= 0 && index < list.size()) {
        PcSpUtil::saveInt(SpKeys::resolutionWidth, list[index].width);
        PcSpUtil::saveInt(SpKeys::resolutionHeight, list[index].height);
    }
    notifyDataChanged({selectedResolutionIndexId});
}

void SettingViewModel::setSelectedLanguageIndex(int index, bool shouldUpdateTranslation) {
    if (index < 0 || index >= languageList.size()) return;  // not one of the 13
    selectedLanguageIndex = index;
    GlobalConfig::currentLanguage = languageList[index];
    PcSpUtil::saveString(SpKeys::language, GlobalConfig::currentLanguage);
    notifyDataChanged({selectedLanguageIndexId});
    if (!shouldUpdateTranslation) return;

    if (!TranslationManager::instance().loadCurrentLanguage()) {
        qWarning() << "translation table not loaded; the previous one stays";
        return;
    }
    QTimer::singleShot(0, [] { GlobalStateManager::instance().rebuild(); });
}

// Does not write to the store; selectFFmpegPath does that itself.
void SettingViewModel::_setFFmpegPath(const QString& path) {
    ffmpegPath = path;
    GlobalConfig::ffmpegPath = path;
    notifyDataChanged({ffmpegPathId});
}

void SettingViewModel::selectFFmpegPath() {
    // The callback holds the view model, so it stays alive until the dialog has answered.
    auto self = std::static_pointer_cast<SettingViewModel>(shared_from_this());
    ZyrFileUtil::pickFiles(false, StringExtension::tr("chooseFFmpegPath"), [self](const QList<FileModel>& files) {
        if (files.isEmpty()) return;  // cancelled
        self->_setFFmpegPath(files.first().path);
        PcSpUtil::saveString(SpKeys::ffmpegPath, files.first().path);
    });
}
