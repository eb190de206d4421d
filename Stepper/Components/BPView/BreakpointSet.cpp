#include "Stepper/Components/BPView/BreakpointSet.h"

#include "Interface/Editor/IController.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Lib/dbgchannel/XmlText.h"
#include "Win/Liveness.h"

#include <boost/bind/bind.hpp>

#include <algorithm>
#include <mutex>

using namespace boost::placeholders;

namespace QM::Stepper
{

namespace
{
// One value per breakpoint, "LINE:PATH" (the line from 0), named bp0, bp1, ... in the set's order.
constexpr const wchar_t* kStoreKey = L"Breakpoints";

std::wstring ValueName(std::size_t i)
{
    return L"bp" + std::to_wstring(i);
}
} // namespace

CBreakpointSet::CBreakpointSet()
{
    // Margins may outlive the set at the program's end: they ask the live-object table first.
    Win::MarkAlive(this);
}

CBreakpointSet::~CBreakpointSet()
{
    Win::MarkDead(this);
    m_tracked.clear();
    {
        std::lock_guard<Win::CCriticalSection> guard(m_lock);
        m_breakpoints.clear();
    }
    m_nValid = 100;
}

void CBreakpointSet::SetApplication(QM::SDK::IApplication* pApp)
{
    m_pApp = pApp;
    Load();
}

void CBreakpointSet::Load()
{
    try
    {
        QM::SDK::IQMRegistryManager* pStore = m_pApp ? m_pApp->GetRegistryManager() : nullptr;
        if (!pStore || !pStore->KeyExists(kStoreKey))
            return;
        CMap loaded;
        // A damaged value is skipped; the others keep their order.
        const int nValues = std::max(0, pStore->GetValueCount(kStoreKey));
        for (std::size_t i = 0; i < std::size_t(nValues); ++i)
        {
            const std::wstring sValue = pStore->ReadString(kStoreKey, ValueName(i));
            const std::size_t nColon = sValue.find(L':');
            if (nColon == 0 || nColon == std::wstring::npos || nColon + 1 == sValue.size() ||
                sValue.find_first_not_of(L"0123456789") != nColon || nColon > 9)
                continue;
            loaded.emplace(sValue.substr(nColon + 1), std::stoi(sValue.substr(0, nColon)));
        }
        std::lock_guard<Win::CCriticalSection> guard(m_lock);
        m_breakpoints.swap(loaded);
    }
    catch (const std::exception&)
    {
        // A store that cannot be read starts the set empty.
    }
}

void CBreakpointSet::Save()
{
    m_bChanged = false;
    try
    {
        QM::SDK::IQMRegistryManager* pStore = m_pApp ? m_pApp->GetRegistryManager() : nullptr;
        if (!pStore)
            return;
        const std::vector<std::pair<std::wstring, int>> aBreakpoints = GetBreakpoints();
        pStore->WriteInOneGo(
            [&]
            {
                pStore->DeleteKey(kStoreKey);
                pStore->CreateKey(kStoreKey);
                for (std::size_t i = 0; i < aBreakpoints.size(); ++i)
                    pStore->WriteString(kStoreKey, ValueName(i),
                                        std::to_wstring(aBreakpoints[i].second) + L":" + aBreakpoints[i].first);
            });
    }
    catch (const std::exception&)
    {
        // The set stays as it is in memory; the next change tries again.
    }
}

void CBreakpointSet::Changed()
{
    m_bChanged = true;
    if (m_nHoldWrites == 0)
        Save();
}

CBreakpointSet::CMap::const_iterator CBreakpointSet::Find(const std::wstring& sPath, int nLine) const
{
    const auto range = m_breakpoints.equal_range(sPath);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second == nLine)
            return it;
    return m_breakpoints.end();
}

bool CBreakpointSet::IsBreakableLine(const std::wstring& sPath, int nLine)
{
    try
    {
        QM::SDK::IDocManager* pManager = m_pApp ? m_pApp->GetDocManager() : nullptr;
        QM::SDK::IStandartDocument* pDocument = pManager ? pManager->FindStandartDocument(sPath) : nullptr;
        QM::Editor::IController* pController = pDocument ? pDocument->GetController() : nullptr;
        QM::Editor::IDocBuffer* pBuffer = pController ? pController->GetDocBuffer() : nullptr;
        if (!pBuffer || nLine < 0 || nLine >= pBuffer->GetLinesCount())
            return true;
        QM::Editor::CTextIterator from = pBuffer->Begin();
        from.SetPos(0, nLine);
        QM::Editor::CTextIterator to = from;
        to.SetPos(from.GetLineLength(nLine), nLine);
        const std::wstring sText = pBuffer->GetText(from, to, L"\n");
        return sText.find_first_not_of(L" \t") != std::wstring::npos;
    }
    catch (...)
    {
        return true;
    }
}

void CBreakpointSet::Toggle(const std::wstring& sPath, int nLine)
{
    // The line's text is read before the lock: a document's reply never needs the set, and the
    // session thread waits no longer than the change itself.
    const auto it = Find(sPath, nLine);
    if (it != m_breakpoints.end())
    {
        {
            std::lock_guard<Win::CCriticalSection> guard(m_lock);
            m_breakpoints.erase(it);
        }
        Changed();
        return;
    }
    if (!IsBreakableLine(sPath, nLine))
        return;
    {
        std::lock_guard<Win::CCriticalSection> guard(m_lock);
        m_breakpoints.emplace(sPath, nLine);
    }
    Changed();
}

void CBreakpointSet::Remove(const std::wstring& sPath, int nLine)
{
    {
        std::lock_guard<Win::CCriticalSection> guard(m_lock);
        const auto it = Find(sPath, nLine);
        if (it == m_breakpoints.end())
            return;
        m_breakpoints.erase(it);
    }
    Changed();
}

void CBreakpointSet::Clear()
{
    {
        std::lock_guard<Win::CCriticalSection> guard(m_lock);
        if (m_breakpoints.empty())
            return;
        m_breakpoints.clear();
    }
    Changed();
}

bool CBreakpointSet::Contains(const std::wstring& sPath, int nLine) const
{
    return Find(sPath, nLine) != m_breakpoints.end();
}

void CBreakpointSet::ShiftLines(const std::wstring& sPath, int nFirst, int nDelta)
{
    if (nDelta == 0)
        return;
    bool bMoved = false;
    {
        std::lock_guard<Win::CCriticalSection> guard(m_lock);
        const auto range = m_breakpoints.equal_range(sPath);
        for (auto it = range.first; it != range.second; ++it)
            if (it->second >= nFirst)
            {
                it->second += nDelta;
                bMoved = true;
            }
    }
    if (bMoved)
        Changed();
}

void CBreakpointSet::OnTextInserted(const std::wstring& sPath, int x1, int y1, int /*x2*/, int y2)
{
    // A breakpoint stays on the line the insertion starts in after its first column, and moves
    // down with its text when the insertion starts at column 0.
    ShiftLines(sPath, x1 > 0 ? y1 + 1 : y1, y2 - y1);
}

void CBreakpointSet::OnTextDeleted(const std::wstring& sPath, int x1, int y1, int /*x2*/, int y2)
{
    if (y1 == y2)
        return;
    // Lines y1 and y2 become one: it keeps one breakpoint when either held one (y1 only when
    // the deletion starts after its first column), and the lines between lose theirs.
    int nFirst = y1;
    if (x1 > 0 && !(Contains(sPath, y1) && Contains(sPath, y2)))
        nFirst = y1 + 1;
    // One write for the whole deletion.
    ++m_nHoldWrites;
    for (int k = nFirst; k < y2; ++k)
        Remove(sPath, k);
    ShiftLines(sPath, y2, y1 - y2);
    if (--m_nHoldWrites == 0 && m_bChanged)
        Save();
}

std::wstring CBreakpointSet::ToXml()
{
    std::wstring sXml;
    std::lock_guard<Win::CCriticalSection> guard(m_lock);
    for (const auto& [sPath, nLine] : m_breakpoints)
    {
        // In the form both ends read back to the same bytes: a name with a tab, a line break,
        // a control character or bytes that are not UTF-8 would otherwise change or spoil the list.
        sXml += L"<bp filename=\"";
        sXml += Win::FromUtf8(QM::DbgChannel::EscapeFileName(Win::ToUtf8(sPath)));
        sXml += L"\" line=\"";
        sXml += std::to_wstring(nLine + 1);
        sXml += L"\"/>\n";
    }
    return sXml;
}

std::vector<std::pair<std::wstring, int>> CBreakpointSet::GetBreakpoints() const
{
    std::lock_guard<Win::CCriticalSection> guard(m_lock);
    return {m_breakpoints.begin(), m_breakpoints.end()};
}

std::vector<int> CBreakpointSet::GetLines(const std::wstring& sPath) const
{
    std::vector<int> aLines;
    const auto range = m_breakpoints.equal_range(sPath);
    for (auto it = range.first; it != range.second; ++it)
        aLines.push_back(it->second);
    return aLines;
}

void CBreakpointSet::TrackDocument(QM::SDK::IStandartDocument* pDocument, QM::Editor::IDocBuffer* pBuffer)
{
    if (!pBuffer)
        return;
    STracked& tracked = m_tracked[pBuffer];
    tracked.pDocument = pDocument;
    if (tracked.nMargins++ > 0)
        return;
    tracked.inserted = pBuffer->sigAfterTextInsert.connect(
        boost::bind(&CBreakpointSet::OnBufferInserted, this, pBuffer, _1, _2));
    tracked.deleted = pBuffer->sigBeforeTextDelete.connect(
        boost::bind(&CBreakpointSet::OnBufferDeleted, this, pBuffer, _1, _2));
}

void CBreakpointSet::UntrackDocument(QM::Editor::IDocBuffer* pBuffer)
{
    const auto it = m_tracked.find(pBuffer);
    if (it != m_tracked.end() && --it->second.nMargins <= 0)
        m_tracked.erase(it);
}

std::wstring CBreakpointSet::PathOf(QM::Editor::IDocBuffer* pBuffer) const
{
    const auto it = m_tracked.find(pBuffer);
    // Asked at each edit, as the document reports its path now.
    return it != m_tracked.end() && it->second.pDocument ? it->second.pDocument->GetPathName() : std::wstring();
}

void CBreakpointSet::OnBufferInserted(QM::Editor::IDocBuffer* pBuffer, const QM::Editor::CTextIterator& from,
                                      const QM::Editor::CTextIterator& to)
{
    const std::wstring sPath = PathOf(pBuffer);
    if (m_breakpoints.find(sPath) == m_breakpoints.end())
        return;
    OnTextInserted(sPath, from.GetPos().x, from.GetPos().y, to.GetPos().x, to.GetPos().y);
}

void CBreakpointSet::OnBufferDeleted(QM::Editor::IDocBuffer* pBuffer, const QM::Editor::CTextIterator& from,
                                     const QM::Editor::CTextIterator& to)
{
    const std::wstring sPath = PathOf(pBuffer);
    if (m_breakpoints.find(sPath) == m_breakpoints.end())
        return;
    OnTextDeleted(sPath, from.GetPos().x, from.GetPos().y, to.GetPos().x, to.GetPos().y);
}

} // namespace QM::Stepper
