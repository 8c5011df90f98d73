#ifndef PRNG_H
#define PRNG_H

#include <cstdint>

// A small xorshift generator with a fixed seed, so that every run of the generator makes
// the same noise and the same engine irregularities, and the MP3 files come out byte for
// byte the same.
class Prng
{
public:
    explicit Prng(std::uint32_t seed) : state(seed ? seed : 0x9e3779b9u) {}

    std::uint32_t next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }

    // Uniform in [-1, 1).
    float bipolar() { return float(next() >> 8) * (2.0f / 16777216.0f) - 1.0f; }

private:
    std::uint32_t state;
};

#endif
