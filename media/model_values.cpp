// The render tunings model drawing reads; start-up derives them from the
// settings and the command line.
#include "media/model_values.h"

float ModelLodScale = 1.0f;
float ModelLodBias = 0.0f;
int NoVertexArrays = 0;
int ReflectionsEnabled = 1;
