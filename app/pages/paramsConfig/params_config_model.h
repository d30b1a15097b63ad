#pragma once
#include "mvvm/common_model.h"

// Every device operation of the parameter screen is one of CommonModel's.
class ParamsConfigModel : public CommonModel {};
