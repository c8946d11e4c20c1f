/*
 * Hands the given link unchanged to the application to open.
 */
#include "frontend/PromotionScript.h"

#include "platform/core/Engine.h"

void PromotionScript::openURL(std::string_view str) { engine().app().openLink(str); }
