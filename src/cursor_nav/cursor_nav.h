#pragma once
// Caret navigation shared by both editors: boundaries, motions, caret state.

#include "cursor_nav/boundaries.h"
#include "cursor_nav/caret_state.h"
#include "cursor_nav/motions.h"
