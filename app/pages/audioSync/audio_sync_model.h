#pragma once
#include "mvvm/common_model.h"

// The audio sync screen's model: the device operations, nothing of its own.
class AudioSyncModel : public CommonModel {};
