#pragma once
// Plays the user on an HTML wizard the program shows: scripts run in the web layer's agent over
// the page's frames (f(name) is the document of the frame of that name), clicks and typing with
// its key-up played as a user's own (no program script waits on them), and waits for the pages
// the moves lead to.

#include "Quillmere/Components/HtmlWizard/HtmlWizard.h"

#include "Lib/testing/PumpUntil.h"
#include "Win/CodePage.h"
#include "Win/Gui/Responder.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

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

// A player that also answers the program's dialogs: the wizard a plug-in runs, played when it
// shows, and the message boxes the play raises, answered in turn.
class CWizardSession : public CWizardPlayer
{
public:
    // Queues the play for the next wizard (its answer ends the dialog); aAnswers answer the
    // message boxes it raises.
    void OnWizard(std::function<int(CHtmlWizard&)> fnPlay, const std::vector<int>& aAnswers = {})
    {
        m_responder.PushHandler(
            [this, fnPlay](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
            {
                auto* pShown = dynamic_cast<CHtmlWizard*>(request.pDialog);
                if (!pShown)
                {
                    ADD_FAILURE() << "not the wizard: " << Win::ToUtf8(request.sCaption + L" " + request.sText);
                    return Win::SDialogAnswer{Win::IDCANCEL, {}};
                }
                pWizard = pShown;
                EXPECT_TRUE(WaitShown(1)) << "the wizard's first page did not show";
                const int nResult = fnPlay(*pWizard);
                pWizard = nullptr;
                return Win::SDialogAnswer{nResult, {}};
            });
        for (const int nAnswer : aAnswers)
            m_responder.Push(nAnswer);
    }
    // A click on a footer button, waited for until the program handled it: the wizard ended, a
    // page shown or a message box raised.
    void Press(const std::wstring& sButton)
    {
        const std::size_t nRequests = m_responder.GetRequests().size();
        const int nShown = pWizard->GetPagesShown();
        Click(L"footerframe", sButton);
        EXPECT_TRUE(QM::Testing::PumpUntil(
            [&]
            {
                return pWizard->IsEnded() || pWizard->GetPagesShown() > nShown ||
                       m_responder.GetRequests().size() > nRequests;
            },
            30000))
            << "the program did not handle " << Win::ToUtf8(sButton);
    }
    void Next(int nTimes = 1)
    {
        for (int i = 0; i < nTimes; ++i)
            EXPECT_TRUE(Then([&] { Click(L"footerframe", L"ButtonNext"); })) << "Next " << i;
    }
    void Prev(int nTimes = 1)
    {
        for (int i = 0; i < nTimes; ++i)
            EXPECT_TRUE(Then([&] { Click(L"footerframe", L"ButtonPrev"); })) << "Prev " << i;
    }
    std::wstring Header() { return Script(L"return f('headframe').body.textContent;"); }
    // The value of the body's first input of that name.
    std::wstring Value(const std::wstring& sName)
    {
        return Script(L"var e = f('bodyframe').getElementsByName('" + sName + L"')[0]; return e ? e.value : '<none>';");
    }
    // A click on the position's input of the radio group (or a checkbox, position 0).
    void ClickInput(const std::wstring& sName, int nPosition = 0)
    {
        Act(L"f('bodyframe').getElementsByName('" + sName + L"')[" + std::to_wstring(nPosition) + L"].click();");
    }
    // The text of the last dialog or message box the program raised.
    std::wstring LastMessage() const
    {
        const auto& aRequests = m_responder.GetRequests();
        return aRequests.empty() ? std::wstring() : aRequests.back().sText;
    }

    Win::CScriptedResponder m_responder;
};

} // namespace WizardTest
