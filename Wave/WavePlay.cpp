// Playing the held image.
#include "Wave.h"

// Sound output arrives with the player; until then Play has nothing to hand over to.
void TWave::Play() {}
