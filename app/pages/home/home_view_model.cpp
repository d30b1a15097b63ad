#include "pages/home/home_view_model.h"

#include "config/global_config.h"

#include <QWidget>

void HomeViewModel::initApp(QWidget* rootContext) { GlobalConfig::rootContext = rootContext; }
