#pragma once

// Shared by every fuzz target: the entry point libFuzzer calls, and a check that stops the run
// with a message when a rule the target checks is broken (the fuzzer keeps the input).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

#define FUZZ_CHECK(condition, what)                                                                     \
    do {                                                                                                \
        if (!(condition)) {                                                                             \
            std::fprintf(stderr, "%s:%d: broken rule: %s (%s)\n", __FILE__, __LINE__, what, #condition); \
            std::abort();                                                                               \
        }                                                                                               \
    } while (false)
