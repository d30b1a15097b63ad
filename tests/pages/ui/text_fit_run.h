#pragma once
// One pass of a screen through every language of the translation table at one
// window size: switches the texts, records what does not fit, tells each fault once.
#include "common/translation/translation_manager.h"
#include "config/global_config.h"
#include "pages/ui/text_fit.h"
#include "support/shipped_table.h"
#include "utils/screen_util.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QSize>
#include <QStringList>
#include <string>

namespace testing_support {

class TextFitRun {
public:
    explicit TextFitRun(QSize window) : _window(window) {}
    ~TextFitRun() {
        ScreenUtil::setWindowWidth(1200);
        TranslationManager::instance().clear();
    }
    TextFitRun(const TextFitRun&) = delete;
    TextFitRun& operator=(const TextFitRun&) = delete;

    bool hasTable() const { return !shippedTableText().isEmpty(); }
    QSize window() const { return _window; }

    // Texts in `language` from now on, laid out for the window's width.
    void useLanguage(const QString& language) {
        GlobalConfig::currentLanguage = language;
        loadShippedTable(language);
        ScreenUtil::setWindowWidth(_window.width());
        _language = language;
    }

    // Records what is wrong below `top` now, in `view`. Where a dialog or menu is open
    // (`layer`), only its texts count for overlaps: the rest lies under it by design.
    void check(QWidget* top, QWidget* layer, const QString& view) {
        QList<TextProblem> found = textProblems(top);
        found += overlappingTexts(top, layer);
        for (const TextProblem& p : found) {
            const QString fault = QStringLiteral("%1 %2x%3: %4 \"%5\": %6")
                                      .arg(_language)
                                      .arg(_window.width())
                                      .arg(_window.height())
                                      .arg(p.where.section('/', -2), p.text, p.what);
            if (_told.contains(fault)) continue;  // seen in an earlier view of this language
            _told.insert(fault);
            _problems << fault + " (" + view + ")";
        }
    }

    // Empty when every text fitted.
    std::string report() const {
        if (_problems.isEmpty()) return {};
        return QStringLiteral("%1 texts do not fit or cannot be drawn:\n%2")
            .arg(_problems.size())
            .arg(_problems.join('\n'))
            .toStdString();
    }

private:
    QSize _window;
    QString _language;
    QStringList _problems;
    QSet<QString> _told;
};

// The smallest and the default window.
inline auto textFitWindowSizes() { return ::testing::Values(QSize(800, 600), QSize(1200, 1000)); }
inline std::string windowSizeName(const ::testing::TestParamInfo<QSize>& info) {
    return QStringLiteral("%1x%2").arg(info.param.width()).arg(info.param.height()).toStdString();
}

}  // namespace testing_support
