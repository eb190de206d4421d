#pragma once
// Over a character reference in markup ("&copy;", "&#169;"): the reference as it is named.

#include "Interface/Base/IBase.h"
#include "Interface/SDK/IToolTipManager.h"

#include <string>

namespace QM::SDK
{
class IApplication;
}

class CSpecSymbolTTHandler : public QM::SDK::IToolTipHandelr, public QM::Base::IBase
{
public:
    // Registers itself with the manager, which owns it from then on.
    CSpecSymbolTTHandler(QM::SDK::IToolTipManager* pManager, QM::SDK::IApplication* pApp);

    void Release() override { delete this; }
    bool CheckPosition(int x, int y) override;
    bool CheckCaret() override { return false; }
    std::wstring GetText() override;
    QM::Editor::CTextIterator GetTextPosition() override;
    Win::POINT GetScreenPoint() override { return Win::POINT{0, 0}; }
    int GetPriority() override { return 0; }

    // The entity text ("&" name ";") as tip markup that shows it as written.
    static std::wstring TextOf(const std::wstring& sEntity);

private:
    QM::SDK::IApplication* m_pApp;
    std::wstring m_sEntity;
};
