#pragma once
#include "common/mvvm/base_view_model.h"
#include "pages/home/home_model.h"

class HomeViewModel : public CommonViewModel<HomeModel> {
public:
    void initApp(QWidget* rootContext);
};
