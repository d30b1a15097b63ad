#pragma once
#include "common/mvvm/base_model.h"

class SettingModel : public BaseModel {};
