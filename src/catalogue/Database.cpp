#include "Database.h"
// Filled in with the catalogue layer.
