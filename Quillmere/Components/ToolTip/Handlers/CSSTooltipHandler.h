#pragma once
// Over a class name in markup: the CSS rules that define the class, from the style sheets
// of the document that are open in the editor.

#include "Interface/Base/IBase.h"
#include "Interface/SDK/IToolTipManager.h"

#include <string>

namespace QM::SDK
{
class IApplication;

class CCSSTTHandler : public IToolTipHandelr, public QM::Base::IBase
{
public:
    // Registers itself with the manager, which owns it from then on.
    CCSSTTHandler(IToolTipManager* pManager, IApplication* pApp);

    void Release() override { delete this; }
    bool CheckPosition(int x, int y) override;
    bool CheckCaret() override { return false; }
    std::wstring GetText() override { return m_sText; }
    QM::Editor::CTextIterator GetTextPosition() override;
    Win::POINT GetScreenPoint() override { return Win::POINT{0, 0}; }
    int GetPriority() override { return 50; }

    // The class word of the last check.
    const std::wstring& GetClassWord() const { return m_sWord; }
    // Rule texts cut to their first ten lines and the last, as tip markup; every piece of
    // the text is escaped.
    static std::wstring MakeText(const std::wstring& sPlain);

private:
    IToolTipManager* m_pManager;
    IApplication* m_pApp;
    std::wstring m_sWord;
    std::wstring m_sPath;
    std::wstring m_sText;
};

} // namespace QM::SDK
