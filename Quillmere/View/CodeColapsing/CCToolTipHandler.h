#pragma once
// The tool tip over a collapsed block's placeholder: the block's hidden text, its first ten
// lines and its last when it is longer, as HTML.

#include "Interface/SDK/IToolTipManager.h"

#include <memory>
#include <string>

namespace QM::SDK
{
class IApplication;
class ICodeColapsingManager;
} // namespace QM::SDK

class CCCToolTipHandler : public QM::SDK::IToolTipHandelr
{
public:
    CCCToolTipHandler(QM::SDK::ICodeColapsingManager* pManager, QM::SDK::IApplication* pApp);
    ~CCCToolTipHandler() override;

    void Release() override {}
    bool CheckPosition(int x, int y) override;
    bool CheckCaret() override { return false; }
    std::wstring GetText() override { return m_sText; }
    QM::Editor::CTextIterator GetTextPosition() override;
    Win::POINT GetScreenPoint() override { return m_ptScreen; }
    int GetPriority() override { return 10; }

    // The tip of a block's text: at most its first ten lines and its last, escaped for HTML.
    static std::wstring MakeText(const std::wstring& sBlockText);

    int m_nValid = 10;

private:
    QM::SDK::ICodeColapsingManager* m_pManager;
    QM::SDK::IApplication* m_pApp;
    std::unique_ptr<QM::Editor::CTextIterator> m_pPos;
    std::wstring m_sText;
    Win::POINT m_ptScreen{0, 0};
};
