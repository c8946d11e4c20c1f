#include "npc/CivilionAI.h"

// Every operation is the shared brain's (AICore.cpp), switched by kind where the civilian differs.
CivilionAI::CivilionAI() : AICore(Kind::Civilian) {}
