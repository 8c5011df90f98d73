#pragma once

#include <LinearMath/btTransform.h>

// The "u" key's help for a truck lying on its side or roof: the chassis's place back on its
// wheels where it lies.

// How far above where it lay the righted truck is put: clear of the ground with its wheels
// hanging, so it drops onto them instead of starting inside the road.
constexpr float rightingLift = 1.5f;

// The chassis lifted `lift` straight up from `lying` and turned upright (its +y up) about
// the vertical, keeping the heading its nose (+z) had. A truck standing on its nose or tail
// takes the heading its roof faced, which is where the nose pointed before it tipped over.
btTransform rightedTransform(const btTransform &lying, float lift);
