#pragma once
#include "common/mvvm/base_model.h"

class HomeModel : public BaseModel {};
