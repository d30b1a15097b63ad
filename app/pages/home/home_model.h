#pragma once
#include "mvvm/common_model.h"

// Home's model: the device operations, nothing of its own.
class HomeModel : public CommonModel {};
