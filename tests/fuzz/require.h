#pragma once

#include <cstdlib>

// What must hold of any input: a failure is a crash the fuzzer keeps.
inline void require(bool condition)
{
    if (!condition)
        std::abort();
}
