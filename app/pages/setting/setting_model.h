/*
 * An empty model that adds nothing of its own to CommonModel.
 */
#pragma once
#include "mvvm/common_model.h"

class SettingModel : public CommonModel {};
