#include "pages/home/home_page.h"

#include "common/translation/string_extension.h"
#include "common/mvvm/navigator.h"
#include "config/global_config.h"

#include <QLabel>
#include <QVBoxLayout>

HomePage::HomePage(QWidget* parent) : CommonWidget<HomeViewModel>(parent) { setObjectName("homePage"); }

void HomePage::initState() { viewModel().initApp(Navigator::instance().host()); }

QWidget* HomePage::build() {
    auto* root = new QWidget;
    root->setStyleSheet("background:#101a1f;");
    auto* layout = new QVBoxLayout(root);
    auto* version = new QLabel("V " + GlobalConfig::appVersion);
    version->setStyleSheet("color:#f4f4ef;");
    layout->addStretch(1);
    layout->addWidget(version, 0, Qt::AlignCenter);
    layout->addStretch(1);
    return root;
}
