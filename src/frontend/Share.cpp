/*
 * Registers ShareSimpleText by name, with a body that does nothing.
 */
#include "frontend/Share.h"

Share::Share() { exposeCall("ShareSimpleText", &Share::ShareSimpleText); }

void Share::ShareSimpleText() {}
