#pragma once
// The kit's visual managers: the application-wide look of frames, bars, menus and tabs. On
// this kit every look is the toolkit's Fusion style with a palette of its own, so switching
// looks never changes metrics, only colours.

namespace Kit
{

enum class EVisualManager
{
    Windows2000, // the base manager with its Windows 2000 look on
    Office2003,
    OfficeXP,
    WindowsXP,
    VS2005,
};

// Makes the kit's style the application's style (once; later calls find it in place): Fusion,
// whose pictures for the title buttons of docked windows are made once for the whole run. Every
// dock widget asks for them each time its buttons are updated (as it is made, and again when it
// is given its own caption strip, which hides them), and Fusion draws them anew on every call.
// A frame calls it before it makes its first widget, so that no widget has to be restyled.
// Without an application object nothing happens.
void UseKitStyle();

// The widget property that makes a toolbar compact in the kit's style (CToolBar::SetCompact).
inline constexpr const char* kCompactBarProperty = "qmCompactBar";

// Makes the manager the application's default and repaints every top-level window. Without
// an application object nothing happens.
void SetDefaultVisualManager(EVisualManager eManager);
// The manager set last; VS2005 until one is set.
EVisualManager GetDefaultVisualManager();

} // namespace Kit
