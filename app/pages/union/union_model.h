#pragma once
#include "common/mvvm/base_model.h"

class UnionModel : public BaseModel {};
