#pragma once
#include "mvvm/common_model.h"

// The play list screen's model: the device operations, nothing of its own.
class PlayListModel : public CommonModel {};
