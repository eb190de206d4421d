#pragma once
// The debugger engine's section in PHP's configuration, as the installation writes it: the IDE,
// its administrator's program and the test programs (which keep it out of their private copy of
// the machine's configuration) read it from here.

namespace QM::Stepper
{

inline constexpr const char* kSectionHeader = "[QMStepper]";
inline constexpr const wchar_t* kSectionFileName = L"99-qmstepper.ini";

} // namespace QM::Stepper
