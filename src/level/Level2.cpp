#include "level/Level2.h"
