#include "Dataset.h"
// Filled in with the catalogue layer.
