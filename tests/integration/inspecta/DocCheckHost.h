#pragma once
// For the document checks' tests: the drivers the program made for the documents it opened, their
// countdown brought to its end through the main frame's timer controller itself (as the window's
// timer ends it, without the wait), the check's end awaited, and its findings as short texts.

#include "tests/integration/inspecta/InspectaHost.h"

#include "Common/TimerController.h"
#include "Inspecta/Components/CADocManager.h"
#include "Inspecta/Components/CADocParser.h"
#include "Interface/Editor/IController.h"
#include "Interface/Editor/IDocBuffer.h"

#include "Interface/SyntaxParser/ISynxDocument.h"

#include <QElapsedTimer>

#include <boost/signals2/connection.hpp>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace InspectaTest
{

using QM::Inspecta::CCADocManager;
using QM::Inspecta::CCADocParser;

inline CCADocManager& Checks()
{
    return Component()->DocManager();
}

inline QM::Base::CTimerController& Timers()
{
    return *dynamic_cast<QM::Base::CTimerController*>(Host().Get().GetMainFrame()->GetTimerController());
}

inline QM::Editor::IDocBuffer& Buffer(QM::SDK::IDocument* pDoc)
{
    return *dynamic_cast<QM::SDK::IStandartDocument*>(pDoc)->GetController()->GetDocBuffer();
}

// Whether the driver's countdown runs.
inline bool CountsDown(CCADocParser& driver)
{
    return Timers().GetTimerId(&driver) != 0;
}

// The countdown's end, as the window's timer brings it.
inline void Expire(CCADocParser& driver)
{
    const Win::UINT_PTR nId = Timers().GetTimerId(&driver);
    ASSERT_NE(nId, 0u) << "the driver's countdown does not run";
    EXPECT_TRUE(Timers().OnTimer(nId));
}

// Until the driver has handed back the end of a check after nBefore checks.
inline bool AwaitCheck(CCADocParser& driver, int nBefore, int nMs = 60000)
{
    return PumpUntil([&] { return driver.GetCheckCount() > nBefore; }, nMs);
}

// "code line:column-line:column" for each finding, in the order they were added.
inline VS Texts(const std::vector<SCAError>& aErrors)
{
    VS a;
    for (const SCAError& e : aErrors)
        a.push_back(std::to_wstring(e.nCode) + L" " + std::to_wstring(e.nStartLine) + L":" +
                    std::to_wstring(e.nStartColumn) + L"-" + std::to_wstring(e.nEndLine) + L":" +
                    std::to_wstring(e.nEndColumn));
    return a;
}

inline VS FindingsOf(const std::wstring& sPath)
{
    std::vector<SCAError> a;
    Manager().GetFileErrors(sPath, a);
    return Texts(a);
}

// Inserts the text at (column, line) as an edit of the document.
inline void InsertAt(QM::SDK::IDocument* pDoc, int nLine, int nColumn, const std::wstring& sText)
{
    QM::Editor::IDocBuffer& buffer = Buffer(pDoc);
    QM::Editor::CTextIterator at = buffer.Begin();
    at.SetPos(nColumn, nLine);
    buffer.InsertText(at, sText);
}

// Deletes nCount characters from (column, line) as an edit of the document.
inline void DeleteAt(QM::SDK::IDocument* pDoc, int nLine, int nColumn, int nCount)
{
    QM::Editor::IDocBuffer& buffer = Buffer(pDoc);
    QM::Editor::CTextIterator from = buffer.Begin();
    from.SetPos(nColumn, nLine);
    QM::Editor::CTextIterator to = buffer.Begin();
    to.SetPos(nColumn + nCount, nLine);
    buffer.DeleteText(from, to);
}

// A page of about nLines lines of markup the checks know, and one unknown element on its first
// line: its check takes a while.
inline std::string LargePage(int nLines)
{
    std::string s = "<dvi>a</dvi>\n<div class=\"page\">\n";
    for (int i = 0; i < nLines; ++i)
        s += "  <p id=\"p" + std::to_string(i) + "\"><a href=\"#x\">item</a> <span>text</span></p>\n";
    return s + "</div>\n";
}

// Holds the driver's checks at the end of their parse, before the checkers read the trees, until
// Release or until the check is asked to stop: a check the test acts during (an edit, a close,
// the program's end) runs as long as the test needs, however fast the machine parses.
class CCheckHold
{
public:
    // bStopEndsIt false: only Release ends the hold, as a check that does not look at its stop.
    explicit CCheckHold(CCADocParser& driver, bool bStopEndsIt = true) : m_pState(std::make_shared<SState>())
    {
        QM::SyntaxParser::ISynxDocument* pPrivate = driver.GetPrivateDocument();
        EXPECT_NE(pPrivate, nullptr) << "the driver has no document to hold";
        if (!pPrivate)
            return;
        // The state, not this object, goes with the slot: a check may still leave it after the
        // hold has gone.
        m_parsed = pPrivate->sigParsed.connect(
            [pState = m_pState, pDriver = &driver, bStopEndsIt](QM::SyntaxParser::ISynxDocument*)
            {
                std::unique_lock lock(pState->mutex);
                ++pState->nHeld;
                // The program's end sets the stop without a word to this wait: it looks now and then.
                while (!pState->bReleased && !(bStopEndsIt && pDriver->IsStopAsked()))
                    pState->cond.wait_for(lock, std::chrono::milliseconds(2));
                --pState->nHeld;
            },
            boost::signals2::at_front);
    }
    ~CCheckHold()
    {
        Release();
        m_parsed.disconnect();
    }
    CCheckHold(const CCheckHold&) = delete;
    CCheckHold& operator=(const CCheckHold&) = delete;

    // Whether a check waits here now.
    bool IsHolding() const
    {
        std::lock_guard lock(m_pState->mutex);
        return m_pState->nHeld > 0;
    }
    void Release()
    {
        std::lock_guard lock(m_pState->mutex);
        m_pState->bReleased = true;
        m_pState->cond.notify_all();
    }

private:
    struct SState
    {
        std::mutex mutex;
        std::condition_variable cond;
        bool bReleased = false;
        int nHeld = 0;
    };
    std::shared_ptr<SState> m_pState;
    boost::signals2::scoped_connection m_parsed;
};

class DocCheckHost : public InspectaHost
{
protected:
    // The file opened as a user opens it, and its driver.
    std::shared_ptr<CCADocParser> OpenChecked(const std::wstring& sName, const std::string& bytes,
                                              QM::SDK::IDocument** ppDoc = nullptr)
    {
        QM::SDK::IDocument* pDoc = Open(sName, bytes);
        if (ppDoc)
            *ppDoc = pDoc;
        m_aOpened.push_back(pDoc);
        // A document has the code model read its tables, at the frame's next idle pass (idle
        // work runs in a loop that waits for events, as the program's own does): the checks look
        // names up in them.
        QElapsedTimer clock;
        clock.start();
        while (!Checks().GetCheckNames()->bComplete && clock.elapsed() < 20000)
            Win::CApp::PumpMessages(20);
        EXPECT_TRUE(Checks().GetCheckNames()->bComplete) << "the code model's HTML and CSS tables were not read";
        std::shared_ptr<CCADocParser> pDriver = pDoc ? Checks().FindDriver(pDoc) : nullptr;
        if (pDriver && pDriver->CanCheck() && !CountsDown(*pDriver))
        {
            // The opening outlasted the countdown (a slow build, a busy machine): the window's
            // timer began the first check already. The test's own checks follow its end, with
            // the countdown begun again as the opening began it.
            EXPECT_TRUE(PumpUntil([&] { return !pDriver->IsBusy(); }, 60000));
            Pump(20);
            Timers().AddTimer(pDriver.get());
        }
        return pDriver;
    }
    // One check of the document's text now, awaited; the file's findings after it.
    VS CheckNow(CCADocParser& driver, const std::wstring& sPath)
    {
        const int nBefore = driver.GetCheckCount();
        if (!CountsDown(driver) && !driver.IsBusy() && nBefore > 0)
            return FindingsOf(sPath); // the countdown ran out while the test waited: checked already
        if (CountsDown(driver))
            Expire(driver);
        // Else its check runs now (a slow build let the countdown run out by itself).
        EXPECT_TRUE(AwaitCheck(driver, nBefore));
        return FindingsOf(sPath);
    }
    std::wstring PathOf(const std::wstring& sName) const { return m_folder.W() + L"/" + sName; }
    // The edited documents are saved, so that closing them asks nothing.
    void TearDown() override
    {
        for (QM::SDK::IDocument* pDoc : m_aOpened)
            if (QM::Base::IsAlive(pDoc) && pDoc->IsModified())
                pDoc->Save();
        InspectaHost::TearDown();
    }

    std::vector<QM::SDK::IDocument*> m_aOpened;
};

} // namespace InspectaTest
