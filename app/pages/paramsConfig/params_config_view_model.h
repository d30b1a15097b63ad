#pragma once
#include "common/mvvm/base_view_model.h"
#include "pages/paramsConfig/params_config_model.h"

class ParamsConfigViewModel : public CommonViewModel<ParamsConfigModel> {};
