#pragma once
// The host's own toolbar resources, drawn by the program itself: toolbar 128, the main
// toolbar's one About button (images 16 x 15 on the mask colour RGB(192, 192, 192)).

#include "Win/Types.h"

// The class library's About command.
constexpr Win::UINT kAboutCommand = 0xE140;

// Registers the resources with the kit once; later calls do nothing.
void RegisterHostToolbarResources();
