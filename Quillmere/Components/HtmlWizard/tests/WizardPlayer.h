#pragma once
// Plays the user on an HTML wizard the program shows: scripts run in the web layer's agent over
// the page's frames (f(name) is the document of the frame of that name), clicks and typing with
// its key-up played as a user's own (no program script waits on them), and waits for the pages
// the moves lead to.

#include "Quillmere/Components/HtmlWizard/HtmlWizard.h"

#include "Lib/testing/PumpUntil.h"
#include "Win/CodePage.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace WizardTest
{

// A JavaScript string literal of the text.
inline std::wstring JsString(const std::wstring& s)
{
    std::wstring sOut = L"'";
    for (const wchar_t c : s)
    {
        if (c == L'\\' || c == L'\'')
            sOut += L'\\';
        if (c == L'\n')
            sOut += L"\\n";
        else if (c == L'\r')
            sOut += L"\\r";
        else if (c == L'<')
            sOut += L"\\x3C"; // never "</script>" in the agent's text
        else
            sOut += c;
    }
    return sOut + L"'";
}

class CWizardPlayer
{
public:
    // The wizard played, while it is up.
    CHtmlWizard* pWizard = nullptr;

    bool WaitShown(int nPages)
    {
        return QM::Testing::PumpUntil([&] { return pWizard->GetPagesShown() >= nPages; }, 30000);
    }
    // Plays a move and waits until the page it leads to shows.
    bool Then(const std::function<void()>& fnMove)
    {
        const int nShown = pWizard->GetPagesShown();
        fnMove();
        return WaitShown(nShown + 1);
    }
    // Runs a script with f(name) in the agent's world and answers its value as text.
    std::wstring Script(const std::wstring& sScript)
    {
        bool bDone = false;
        std::wstring sResult;
        pWizard->GetView()->RunAgentScript(Wrapped(sScript),
                                           [&](const std::wstring& s)
                                           {
                                               sResult = s;
                                               bDone = true;
                                           });
        EXPECT_TRUE(QM::Testing::PumpUntil([&] { return bDone; }, 20000))
            << "the page's answer to " << Win::ToUtf8(sScript);
        return sResult;
    }
    // Plays the user's act in the page without waiting for the script's value; the program's
    // handling follows.
    void Act(const std::wstring& sScript)
    {
        pWizard->GetView()->RunAgentScript(Wrapped(sScript));
        QM::Testing::Pump(100);
    }
    void Click(const std::wstring& sFrame, const std::wstring& sId)
    {
        Act(L"f('" + sFrame + L"').getElementById('" + sId + L"').click();");
    }
    // Types into a body element: a new value and its key-up.
    void Type(const std::wstring& sId, const std::wstring& sText)
    {
        Act(L"var e = f('bodyframe').getElementById('" + sId + L"'); e.value = " + JsString(sText) +
            L"; e.dispatchEvent(new KeyboardEvent('keyup', {bubbles: true}));");
    }
    std::wstring Body(const std::wstring& sExpression) { return Script(L"return String(" + sExpression + L");"); }

private:
    static std::wstring Wrapped(const std::wstring& sScript)
    {
        return L"(function () { function f(n) { return document.getElementsByName(n)[0].contentDocument; }\n" +
               sScript + L"\n})()";
    }
};

} // namespace WizardTest
