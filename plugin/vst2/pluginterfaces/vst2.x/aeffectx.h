/*
    Extended VST2 interface types. All of them are declared together with the basic
    ones in aeffect.h; see there for how they are built on Debian's fst headers.
*/

#pragma once

#include "aeffect.h"
