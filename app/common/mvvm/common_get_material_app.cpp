/*
 * Fills the root window with the home page and makes that window the Navigator's host before
 * mounting the page, so a dialog opened while the page starts already has a window to cover.
 */
#include "common/mvvm/common_get_material_app.h"

#include "common/mvvm/navigator.h"
#include "common/mvvm/page_widget.h"

#include <QVBoxLayout>

CommonGetMaterialApp::CommonGetMaterialApp(PageWidget* home, QWidget* parent) : QWidget(parent), _home(home) {
    setObjectName("applicationRoot");
    setWindowTitle(QString());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(home);
    Navigator::instance().setHost(this);
    home->mount();
}

CommonGetMaterialApp::~CommonGetMaterialApp() {
    // Another root may have become host since; its registration must stay.
    if (Navigator::instance().host() == this) Navigator::instance().setHost(nullptr);
}
