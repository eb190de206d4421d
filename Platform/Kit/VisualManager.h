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

// Makes the manager the application's default and repaints every top-level window. Without
// an application object nothing happens.
void SetDefaultVisualManager(EVisualManager eManager);
// The manager set last; VS2005 until one is set.
EVisualManager GetDefaultVisualManager();

} // namespace Kit
