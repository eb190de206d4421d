#pragma once
// Helpers of the parser tests: the toy language bound to a parser, a consumer
// that logs the calls it gets, and a text whose edits are also told to a parser.

#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/SynxBase/Reader.h"
#include "Lib/SynxBase/tests/ToySystem.h"
#include "Lib/testing/StructuresKeeperStub.h"
#include "Synx/Parser/ParserBase.h"
#include "Synx/Parser/ParserImpl.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace QM::SyntaxParser::Testing
{

class CToyParser : public CParserImpl
{
public:
    explicit CToyParser(bool bBackground, CCacher::FPost fnPost = {})
        : CParserImpl(bBackground, std::move(fnPost))
    {
        SetStatesSystem(m_pToy = new CToySystem(GetRegionMaker()));
    }
    CToySystem* m_pToy;
};

// Logs "begin", "end", "done" and counts regions; thread-safe, so the worker may call it.
class CLogConsumer : public CRecordingConsumer
{
public:
    explicit CLogConsumer(bool bAccept = true, std::wstring sName = L"c") : m_bAccept(bAccept), m_sName(sName)
    {
    }

    bool OnParseBegin(const SChangedRange& range, std::shared_ptr<IReader> pReader) override
    {
        if (m_fnOnBegin)
            m_fnOnBegin();
        std::lock_guard lock(m_mutex);
        m_aLog.push_back(L"begin");
        m_nLastMode = range.m_nMode;
        m_aBegunWith.push_back(range);
        m_pReader = std::move(pReader);
        m_aSeen.clear();
        return m_bAccept;
    }
    void OnParseEnd() override
    {
        Log(L"end");
        if (m_fnOnEnd)
            m_fnOnEnd();
    }
    void OnParseDone() override { Log(L"done"); }
    // Asked before a background pass is made for an edit; by default it may take any.
    bool MayAccept(const SChangedRange& range) override
    {
        ++m_nAsked;
        return !m_fnMayAccept || m_fnMayAccept(range);
    }
    bool OnRegion(const SStateRegion& region) override
    {
        std::lock_guard lock(m_mutex);
        CRecordingConsumer::OnRegion(region);
        return m_bStopAtRegion;
    }
    std::wstring GetHandlerName() override { return m_sName; }
    QM::Base::CTextPoint GetNeededStart() override { return m_ptNeeded; }

    void Log(const wchar_t* s)
    {
        std::lock_guard lock(m_mutex);
        m_aLog.push_back(s);
    }
    std::vector<std::wstring> TakeLog()
    {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_aLog, {});
    }
    std::vector<SSeen> Seen()
    {
        std::lock_guard lock(m_mutex);
        return m_aSeen;
    }

    bool m_bAccept;
    bool m_bStopAtRegion = false;
    std::wstring m_sName;
    int m_nLastMode = -1;
    // The change each pass began with, in order.
    std::vector<SChangedRange> m_aBegunWith;
    QM::Base::CTextPoint m_ptNeeded{-1, -1};
    std::shared_ptr<IReader> m_pReader;
    std::function<void()> m_fnOnBegin;
    std::function<void()> m_fnOnEnd;
    std::function<bool(const SChangedRange&)> m_fnMayAccept;
    // How often MayAccept was asked (on the thread that lexes).
    int m_nAsked = 0;

private:
    std::mutex m_mutex;
    std::vector<std::wstring> m_aLog;
};

// A parser document with a keeper that records the text changes it is told.
class CTestDocument : public ISynxDocument, public QM::Testing::CStructuresKeeperStub
{
public:
    ISynxStructuresKeeper* GetStructuresKeeper() override { return this; }
    void OnTextChanged(const SChangedRange& range) override { m_aChanges.push_back(range); }

    std::vector<SChangedRange> m_aChanges;
};

// Stands for the user-interface thread's queue of posted calls.
class CPostedCalls
{
public:
    CCacher::FPost Poster()
    {
        return [this](std::function<void()> fn)
        {
            std::lock_guard lock(m_mutex);
            m_aCalls.push_back(std::move(fn));
            ++m_nPosted;
        };
    }
    // Runs what is queued; the number run.
    int Pump()
    {
        int n = 0;
        for (;;)
        {
            std::function<void()> fn;
            {
                std::lock_guard lock(m_mutex);
                if (m_aCalls.empty())
                    return n;
                fn = std::move(m_aCalls.front());
                m_aCalls.pop_front();
            }
            fn();
            ++n;
        }
    }
    // Runs only the first call waiting, not those it or a worker posts meanwhile.
    bool PumpOne()
    {
        std::function<void()> fn;
        {
            std::lock_guard lock(m_mutex);
            if (m_aCalls.empty())
                return false;
            fn = std::move(m_aCalls.front());
            m_aCalls.pop_front();
        }
        fn();
        return true;
    }
    int Posted() const { return m_nPosted.load(); }

private:
    std::mutex m_mutex;
    std::deque<std::function<void()>> m_aCalls;
    std::atomic<int> m_nPosted{0};
};

// The offset in the text of a (column, line) point, at most the text's length.
inline std::size_t OffsetOf(const std::wstring& sText, const QM::Base::CTextPoint& pt)
{
    std::size_t n = 0;
    for (int y = 0; y < pt.y && n < sText.size(); ++n)
        if (sText[n] == L'\n')
            ++y;
    return std::min(n + std::size_t(pt.x), sText.size());
}

// Empty when a range re-parse left the regions of a full parse of the same text; else where
// the two lists first differ, with fnShow(regions, first, count) showing eight of each from a
// little before it.
template <class TRegion, class FShow>
std::string ReparseDifference(const std::vector<TRegion>& aStored, const std::vector<TRegion>& aFull, FShow&& fnShow)
{
    if (aStored == aFull)
        return {};
    std::size_t i = 0;
    while (i < aStored.size() && i < aFull.size() && aStored[i] == aFull[i])
        ++i;
    const std::size_t nShow = i > 3 ? i - 3 : 0;
    return "differs at region " + std::to_string(i) + "\nre-parsed: " + fnShow(aStored, nShow, 8) +
           "\nfull:      " + fnShow(aFull, nShow, 8);
}

// A language parser over a plain text reader, told of edits as the parser
// document tells it. TImpl is built from the arguments after the text.
template <class TImpl> struct TParsedText
{
    template <class... TArgs>
    explicit TParsedText(const std::wstring& sText, TArgs&&... args)
        : pReader(std::make_shared<CSimpleReader>()), pImpl(new TImpl(std::forward<TArgs>(args)...)),
          parser(pReader, pImpl)
    {
        SetText(sText);
    }

    void SetText(const std::wstring& sText)
    {
        m_sText = sText;
        pReader->SetText(sText);
    }
    const std::wstring& Text() const { return m_sText; }

    // (column, line) of a character offset.
    QM::Base::CTextPoint PointOf(std::size_t nOffset) const
    {
        QM::Base::CTextPoint pt;
        for (std::size_t i = 0; i < nOffset; ++i)
            if (m_sText[i] == L'\n')
                pt = QM::Base::CTextPoint(0, pt.y + 1);
            else
                ++pt.x;
        return pt;
    }
    // Edits the text and tells the parser, as the parser document does.
    void Insert(std::size_t nOffset, const std::wstring& s)
    {
        const QM::Base::CTextPoint from = PointOf(nOffset);
        SetText(m_sText.substr(0, nOffset) + s + m_sText.substr(nOffset));
        parser.ParseRange(s, from, PointOf(nOffset + s.size()), true);
    }
    void Erase(std::size_t nOffset, std::size_t nCount)
    {
        const QM::Base::CTextPoint from = PointOf(nOffset), to = PointOf(nOffset + nCount);
        const std::wstring sGone = m_sText.substr(nOffset, nCount);
        SetText(m_sText.substr(0, nOffset) + m_sText.substr(nOffset + nCount));
        parser.ParseRange(sGone, from, to, false);
    }

    std::shared_ptr<CSimpleReader> pReader;
    TImpl* pImpl;
    CParserBase parser;
    std::wstring m_sText;
};

// The toy language in a parser.
struct SToyDocument : TParsedText<CToyParser>
{
    explicit SToyDocument(const std::wstring& sText, bool bBackground = false, CCacher::FPost fnPost = {})
        : TParsedText(sText, bBackground, std::move(fnPost))
    {
    }
    // What the cache holds now.
    std::vector<SSeen> Stored()
    {
        CRecordingConsumer consumer;
        parser.ReplayCache(&consumer);
        return consumer.m_aSeen;
    }
};

} // namespace QM::SyntaxParser::Testing
