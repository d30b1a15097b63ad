#pragma once
#include "common/mvvm/base_view_model.h"
#include "common/mvvm/rx.h"
#include "pages/setting/setting_model.h"

#include <QList>
#include <QStringList>

// Interface language, window size for the next start, and the ffmpeg path.
class SettingViewModel : public CommonViewModel<SettingModel> {
public:
    static inline const QString selectedLanguageIndexId = QStringLiteral("SelectedLanguageIndex");
    static inline const QString selectedResolutionIndexId = QStringLiteral("SelectedResolutionIndex");
    static inline const QString ffmpegPathId = QStringLiteral("FFmpegPath");

    struct Resolution {
        QString label;
        int width;
        int height;
    };
    static const QList<Resolution>& resolutions();

    const QStringList languageList;
    const QStringList resolutionList;
    Rx<int> selectedLanguageIndex = IntExtension::listen(0);
    Rx<int> selectedResolutionIndex = IntExtension::listen(0);
    Rx<QString> ffmpegPath = RxT::listen(QString());

    // Shows the stored settings and stores them again.
    SettingViewModel();

    // Stores the preset's width and height for the next start (an index outside the
    // presets stores nothing); the window keeps its size.
    void setSelectedResolutionIndex(int index);
    // Stores the language; with shouldUpdateTranslation the table is loaded again
    // for it and every live page is redrawn on the next turn.
    void setSelectedLanguageIndex(int index, bool shouldUpdateTranslation = false);
    void _setFFmpegPath(const QString& path);
    // The file dialog; a picked file becomes the ffmpeg path (stored), a cancel changes nothing.
    void selectFFmpegPath();

    // The preset whose width equals `width`, else 0.
    static int resolutionIndexOfWidth(int width);
};
