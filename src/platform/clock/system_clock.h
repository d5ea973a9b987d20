#pragma once

#include "core/util/clock.h"

// The real wall clock.
class SystemClock : public Clock {
public:
    int64_t Now() const override;
};
