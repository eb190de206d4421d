#pragma once
// The pixel sizes of characters in a view's editor font: declared beside the view cells that
// call it (Lib/viewcells/CharSizeInfo.h), named here with the editor's other interfaces.

#include "Lib/viewcells/CharSizeInfo.h"
