#pragma once
#include "mvvm/common_model.h"

// The tool page's model: it reaches no display over the network.
class ToolModel : public CommonModel {};
