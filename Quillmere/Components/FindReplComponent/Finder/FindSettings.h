#pragma once
// The preference "Find text at cursor" and the runtime variables through which find and
// replace tells the edit views what to mark ("Find:Flags", "Find:MarkerText").

#include "Interface/Base/IBase.h"

namespace QM::SDK
{
class IApplication;
class IPreferenceVariable;
} // namespace QM::SDK

namespace QM::Find
{

class CFindSettings : public QM::Base::IBase
{
public:
    CFindSettings() = default;
    // Owned by the finder, never released through the interface.
    void Release() override {}

    // Puts the preference on "IDE/General" and starts "Find:Flags" at 0.
    void Init(QM::SDK::IApplication* pApplication);
    // The preference's current value.
    bool IsFindTextAtCursor() const;

    QM::SDK::IPreferenceVariable* GetFlagsVariable() const { return m_pFlags; }
    QM::SDK::IPreferenceVariable* GetMarkerTextVariable() const { return m_pMarkerText; }

private:
    QM::SDK::IApplication* m_pApplication = nullptr;
    int m_nReserved = 0;
    QM::SDK::IPreferenceVariable* m_pTextAtCursor = nullptr;
    QM::SDK::IPreferenceVariable* m_pFlags = nullptr;
    QM::SDK::IPreferenceVariable* m_pMarkerText = nullptr;
};

} // namespace QM::Find
