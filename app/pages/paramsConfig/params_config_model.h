#pragma once
#include "common/mvvm/base_model.h"

class ParamsConfigModel : public BaseModel {};
