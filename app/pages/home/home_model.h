#pragma once
#include "common/mvvm/base_model.h"

// Home's model: the device operations, nothing of its own.
class HomeModel : public BaseModel {};
