#include "Editor/Components/View/CharInfo.h"

#include "Interface/Base/Check.h"
#include "Interface/Editor/ISettings.h"
#include "Interface/Editor/IWnd.h"
#include "Lib/buffer/DocText.h"
#include "Win/Gui/DC.h"
#include "Win/Gui/Gdi.h"
#include "Win/Liveness.h"

#include <boost/bind/bind.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <iterator>
#include <map>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace QM::Editor
{

namespace
{

constexpr const char* kCharInfoSource = "Editor/Components/View/CharInfo";

constexpr int kStyles = 4;
// Characters of the Basic Multilingual Plane have a table in blocks of 256, each made when a
// character of it is first measured (a flat table was 512 KiB a style, and a PHP file meets a few
// blocks); the rare ones above it a small map.
constexpr std::size_t kTableSize = 65536;
constexpr std::size_t kBlockSize = 256;

void CheckAlive(bool bAlive, int nLine)
{
    QM::Base::CheckAlive(bAlive, nLine, kCharInfoSource);
}

int StyleOf(const SDocCharData& cell)
{
    return cell.nStyleTag & 3;
}

// What decides a measured size: the font as the settings describe it.
using TFontKey = std::tuple<std::wstring, long, long, int, int, int>;

TFontKey KeyOf(const Win::LOGFONTW& lf)
{
    return TFontKey(Win::GetFaceName(lf), lf.lfHeight, lf.lfWeight, lf.lfItalic, lf.lfUnderline,
                    lf.lfStrikeOut);
}

} // namespace

// The sizes of one font in its four styles; (0, 0) marks a size not measured.
class CCharSizeTables
{
public:
    Win::SIZE* Find(wchar_t ch, int nStyle)
    {
        const auto code = static_cast<std::uint32_t>(ch);
        if (code < kTableSize)
        {
            std::unique_ptr<TBlock>& pBlock = m_aBlocks[nStyle][code / kBlockSize];
            if (!pBlock)
                pBlock = std::make_unique<TBlock>(); // every size (0, 0)
            return &(*pBlock)[code % kBlockSize];
        }
        return &m_aOthers[nStyle][code];
    }

    // The bytes of the blocks made (the maps of the rare characters left out).
    std::size_t BlockBytes() const
    {
        std::size_t nBytes = 0;
        for (const auto& aBlocks : m_aBlocks)
            for (const std::unique_ptr<TBlock>& pBlock : aBlocks)
                nBytes += pBlock ? sizeof(TBlock) : 0;
        return nBytes;
    }

    // Every view's tables of one font, alive while a view uses them.
    static std::shared_ptr<CCharSizeTables> ForFont(const TFontKey& key)
    {
        static std::map<TFontKey, std::weak_ptr<CCharSizeTables>> s_fonts;
        std::weak_ptr<CCharSizeTables>& pWeak = s_fonts[key];
        std::shared_ptr<CCharSizeTables> pTables = pWeak.lock();
        if (!pTables)
        {
            // Forget the fonts no view uses any longer before adding one.
            for (auto it = s_fonts.begin(); it != s_fonts.end();)
                it = it->second.expired() && &it->second != &pWeak ? s_fonts.erase(it) : std::next(it);
            pTables = std::make_shared<CCharSizeTables>();
            pWeak = pTables;
        }
        return pTables;
    }

private:
    using TBlock = std::array<Win::SIZE, kBlockSize>;
    std::array<std::unique_ptr<TBlock>, kTableSize / kBlockSize> m_aBlocks[kStyles];
    std::unordered_map<std::uint32_t, Win::SIZE> m_aOthers[kStyles];
};

CCharInfo::CCharInfo(IWnd* pWnd, ISettings* pSettings) : m_pWnd(pWnd), m_pSettings(pSettings)
{
    CheckAlive(QM::Base::IsAlive(pWnd), __LINE__);
    CheckAlive(QM::Base::IsAlive(pSettings), __LINE__);
    pSettings->sigFontChanged.connect(boost::bind(&CCharInfo::OnFontChanged, this));
    Win::MarkAlive(this);
}

CCharInfo::~CCharInfo()
{
    m_nValid = 100;
    m_nValid2 = 100;
    Win::MarkDead(this);
}

void CCharInfo::OnFontChanged()
{
    m_pTables.reset();
}

CCharSizeTables& CCharInfo::Tables()
{
    if (!m_pTables)
    {
        CheckAlive(QM::Base::IsAlive(m_pSettings), __LINE__);
        Win::LOGFONTW lf;
        m_pTables = CCharSizeTables::ForFont(KeyOf(m_pSettings->GetFont(lf)));
    }
    return *m_pTables;
}

Win::SIZE CCharInfo::Measure(wchar_t ch, int nStyle)
{
    CheckAlive(QM::Base::IsAlive(m_pSettings), __LINE__);
    CheckAlive(QM::Base::IsAlive(m_pWnd), __LINE__);
    Win::CDC* pDC = m_pWnd->GetDC();
    CheckAlive(pDC != nullptr, __LINE__);

    Win::LOGFONTW lf;
    m_pSettings->GetFont(lf);
    if (nStyle & 1)
        lf.lfWeight = Win::FW_BOLD;
    if (nStyle & 2)
        lf.lfItalic = 1;
    Win::CFont font;
    if (!font.CreateFontIndirect(&lf))
        return Win::SIZE{0, 0};
    Win::CFont* pOld = pDC->SelectObject(&font);
    const Win::SIZE size = pDC->GetTextExtent(std::wstring_view(&ch, 1));
    pDC->SelectObject(pOld);
    return size;
}

Win::SIZE CCharInfo::MeasureStyled(const SDocCharData& cell)
{
    return Measure(cell.ch, StyleOf(cell));
}

Win::SIZE CCharInfo::MeasurePlain(wchar_t ch)
{
    return Measure(ch, 0);
}

std::size_t CCharInfo::TableBytes()
{
    return Tables().BlockBytes();
}

Win::SIZE CCharInfo::Lookup(wchar_t ch, int nStyle)
{
    Win::SIZE* pSize = Tables().Find(ch, nStyle);
    if (pSize->cx == 0 && pSize->cy == 0)
        *pSize = Measure(ch, nStyle);
    return *pSize;
}

Win::SIZE CCharInfo::TabOrLineFeed(wchar_t ch, int x, bool& bDone)
{
    bDone = ch == L'\t' || ch == L'\n';
    if (!bDone)
        return Win::SIZE{0, 0};
    const Win::SIZE a = Lookup(L'a', 0);
    if (ch == L'\n')
        return Win::SIZE{0, a.cy};
    CheckAlive(QM::Base::IsAlive(m_pSettings), __LINE__);
    const long long nStop = static_cast<long long>(m_pSettings->GetTabSize()) * a.cx;
    if (nStop <= 0)
        return Win::SIZE{0, a.cy};
    // A position left of the line's start still reaches the next stop.
    long long nInto = x % nStop;
    if (nInto < 0)
        nInto += nStop;
    return Win::SIZE{static_cast<Win::LONG>(nStop - nInto), a.cy};
}

Win::SIZE CCharInfo::GetDefaultCharSize()
{
    return GetCharSize(L'a', 0);
}

Win::SIZE CCharInfo::GetCharSize(wchar_t ch, int x)
{
    bool bDone = false;
    const Win::SIZE size = TabOrLineFeed(ch, x, bDone);
    return bDone ? size : Lookup(ch, 0);
}

Win::SIZE CCharInfo::GetCharSizeAt(const SDocCharData& cell, int x)
{
    bool bDone = false;
    const Win::SIZE size = TabOrLineFeed(cell.ch, x, bDone);
    return bDone ? size : Lookup(cell.ch, StyleOf(cell));
}

void CCharInfo::WriteCrashDump(const std::wstring& sPath, IDocBuffer* pBuffer)
{
    CheckAlive(QM::Base::IsAlive(m_pSettings), __LINE__);
    m_pSettings->WriteCrashDump(sPath, pBuffer);
}

} // namespace QM::Editor

namespace QM::Base
{

bool IsAlive(const QM::Editor::CCharInfo* p)
{
    return p && Win::IsMarkedAlive(p) && p->m_nValid == kValidAlive;
}

} // namespace QM::Base
