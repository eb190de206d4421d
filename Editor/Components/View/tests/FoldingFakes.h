#pragma once
// A folding manager for the view-buffer tests: collapsed blocks kept as
// document ranges that follow the text, and a filler that lays lines out the
// way the folding manager's own does (one document line per call, hidden lines
// give nothing, a collapsed block is one placeholder cell, the visible rest of
// its last line goes onto the view line where it began, word wrap between any
// two characters).

#include "Interface/Editor/ICharSizeInfo.h"
#include "Interface/Editor/IFiller.h"
#include "Interface/Editor/ITextSettings.h"
#include "Interface/SDK/ICodeColapsingManager.h"

#include <vector>

namespace QM::Editor::Test
{

using QM::Base::CTextPoint;

// 8 x 16 pixels a character; a tab reaches the next multiple of 32.
class CFixedCharSize : public ICharSizeInfo
{
public:
    Win::SIZE GetDefaultCharSize() override { return Win::SIZE{8, 16}; }
    Win::SIZE GetCharSize(wchar_t ch, int x) override
    {
        return Win::SIZE{ch == L'\t' ? 32 - x % 32 : 8, 16};
    }
    Win::SIZE GetCharSizeAt(const SDocCharData& cell, int x) override { return GetCharSize(cell.ch, x); }
    void WriteCrashDump(const std::wstring&, IDocBuffer*) override {}
};

class CFakeTextSettings : public ITextSettings
{
public:
    void AddUser(ITextSettingsUser* pUser) override { m_aUsers.push_back(pUser); }
    int GetTextWidth() override { return m_nWidth; }
    ICharSizeInfo* GetCharSizeInfo() override { return &m_charSize; }
    bool GetWordWrap() override { return m_bWrap; }

    CFixedCharSize m_charSize;
    int m_nWidth = 80;
    bool m_bWrap = false;
    std::vector<ITextSettingsUser*> m_aUsers;
};

struct SFoldBlock
{
    CTextPoint start;
    CTextPoint end;
};

class CFakeFolding : public QM::SDK::ICodeColapsingManager
{
public:
    explicit CFakeFolding(CFakeTextSettings& settings) : m_settings(settings) {}

    std::wstring GetPlaceholderText(const CTextIterator&) override { return L"..."; }
    std::vector<QM::SDK::SFoldRange> GetCollapsedRanges() override { return {}; }
    void SetRangesToRestore(std::vector<QM::SDK::SFoldRange>) override {}
    IFiller* CreateFiller(bool bWordWrap) override;
    void OnTextInserted(CTextIterator start, CTextIterator end, std::wstring) override;
    void OnTextDeleted(const CTextIterator& from, const CTextIterator& to) override;

    // Collapses or expands a block and tells the view buffer.
    void Collapse(CTextPoint start, CTextPoint end);
    void Expand(int nIndex);

    // The collapsed block whose hidden part holds pt (start excluded).
    const SFoldBlock* HiddenBy(const CTextPoint& pt) const;
    const SFoldBlock* StartingAt(const CTextPoint& pt) const;

    CFakeTextSettings& m_settings;
    std::vector<SFoldBlock> m_folds;
};

} // namespace QM::Editor::Test
