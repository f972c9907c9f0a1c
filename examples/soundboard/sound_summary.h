// What a button says about a sound: its encoding and its length.
#pragma once

#include <Wave.h>

#include <QString>

// "PCM, 0.6 s": the encoding from the image's format chunk, the length from the data
// size and the byte rate the component publishes.
QString sound_summary(const TWave& wave);
