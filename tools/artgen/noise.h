#pragma once

// Hash noise of our own, so the pictures come out the same with every compiler and library
// (the standard library's distributions may give other numbers in another version).

#include <cmath>
#include <cstdint>

inline std::uint32_t hash32(std::uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

inline std::uint32_t hash2(int x, int y, std::uint32_t seed)
{
    return hash32(std::uint32_t(x) * 0x9e3779b1U ^ hash32(std::uint32_t(y) + seed * 0x85ebca77U));
}

// A value in [0, 1) for the lattice point (x, y).
inline double lattice(int x, int y, std::uint32_t seed) { return (hash2(x, y, seed) >> 8) * (1.0 / 16777216.0); }

// Smooth value noise in [0, 1) with features about one unit across.
inline double valueNoise(double x, double y, std::uint32_t seed)
{
    const double fx = std::floor(x), fy = std::floor(y);
    const int ix = int(fx), iy = int(fy);
    double tx = x - fx, ty = y - fy;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    const double a = lattice(ix, iy, seed), b = lattice(ix + 1, iy, seed);
    const double c = lattice(ix, iy + 1, seed), d = lattice(ix + 1, iy + 1, seed);
    return (a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty;
}

// Three octaves of value noise, in [0, 1).
inline double fractalNoise(double x, double y, std::uint32_t seed)
{
    return (4 * valueNoise(x, y, seed) + 2 * valueNoise(2 * x, 2 * y, seed + 1) + valueNoise(4 * x, 4 * y, seed + 2)) / 7.0;
}

inline double smoothStep(double edge0, double edge1, double x)
{
    double t = (x - edge0) / (edge1 - edge0);
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    return t * t * (3 - 2 * t);
}
