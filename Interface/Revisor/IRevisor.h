#pragma once
// The version-control component, stored under "IRevisor". No other component looks it up; it
// meets the others through the project tree's menu, the main menu and the "Output" bar.

#include "Interface/SDK/IApplication.h"

namespace QM::Revisor
{

inline constexpr const wchar_t* kRevisorComponentName = L"IRevisor";

class IRevisor : public QM::SDK::IApplicationComponent
{
};

} // namespace QM::Revisor
