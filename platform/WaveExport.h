// WAVE_EXPORT marks what the libraries export: they are built with hidden visibility,
// so everything else stays inside them and cannot collide with another library's names.
#pragma once

#define WAVE_EXPORT __attribute__((visibility("default")))
