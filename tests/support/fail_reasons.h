#pragma once
#include "model/fail_reason.h"

#include <ostream>

// Test failures show a reason by its name.
inline void PrintTo(FailReason reason, std::ostream* os) { *os << toString(reason).toStdString(); }
