#pragma once
// Home in a window of the test's size, for the every-language text checks of the
// screens shown in its right pane.
#include "common/mvvm/common_get_material_app.h"
#include "common/mvvm/navigator.h"
#include "common/mvvm/view_model_registry.h"
#include "config/global_config.h"
#include "pages/home/home_page.h"
#include "pages/home/home_view_model.h"
#include "pages/ui/text_fit_run.h"
#include "support/event_loop.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <memory>

namespace testing_support {

class HomeTextFitTest : public ::testing::TestWithParam<QSize> {
protected:
    void SetUp() override {
        ASSERT_TRUE(run.hasTable());
        GlobalConfig::netDeviceList.clear();
        GlobalConfig::splashVideoPath.clear();  // no player: the video areas stay black
    }
    void TearDown() override {
        Navigator::instance().back(true, true);
        delete root.data();
        turn();
    }

    // A new Home with its texts in `language`.
    void startHome(const QString& language) {
        run.useLanguage(language);
        home = new HomePage;
        root = new CommonGetMaterialApp(home);
        root->resize(GetParam());
        root->show();
        vm = findViewModel<HomeViewModel>();
        turn();
    }

    // Records what does not fit in the window now, in `view`.
    void check(const QString& view) {
        turn();
        run.check(root, Navigator::instance().topDialog(), view);
    }

    TextFitRun run{GetParam()};
    QPointer<CommonGetMaterialApp> root;
    HomePage* home = nullptr;
    std::shared_ptr<HomeViewModel> vm;
};

}  // namespace testing_support
