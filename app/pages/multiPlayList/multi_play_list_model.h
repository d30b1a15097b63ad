#pragma once
#include "mvvm/common_model.h"

// The named play lists screen's model: the device operations, nothing of its own.
class MultiPlayListModel : public CommonModel {};
