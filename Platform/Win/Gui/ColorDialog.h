#pragma once
// The colour picker (the common colour dialog). It asks the dialog responder
// first (Responder.h, kind Color), then shows Qt's colour dialog.

#include "Win/Types.h"

#include <optional>

namespace Win
{

class CWnd;

// The colour chosen, starting at crInitial (0x00BBGGRR); std::nullopt when cancelled.
std::optional<COLORREF> PickColor(CWnd* pOwner, COLORREF crInitial);

} // namespace Win
