#pragma once
// Character metrics of one edit view: the pixel size of every character in
// the editor font, in the four styles plain, bold, italic and bold italic.
// Each size is measured once per font and style, then read from a table; the
// tables of one font are shared by every view that uses it. Tabs and line
// feeds get computed sizes.

#include "Interface/Editor/ICharSizeInfo.h"

#include <boost/signals2/trackable.hpp>

#include <cstddef>
#include <memory>

namespace QM::Editor
{

class ISettings;
class IWnd;
class CCharSizeTables;

class CCharInfo : public ICharSizeInfo, public boost::signals2::trackable
{
public:
    // Raises CAccessViolation when the window or the settings are dead.
    CCharInfo(IWnd* pWnd, ISettings* pSettings);
    ~CCharInfo() override;
    CCharInfo(const CCharInfo&) = delete;
    CCharInfo& operator=(const CCharInfo&) = delete;

    // ICharSizeInfo
    Win::SIZE GetDefaultCharSize() override;
    Win::SIZE GetCharSize(wchar_t ch, int x) override;
    Win::SIZE GetCharSizeAt(const SDocCharData& cell, int x) override;
    void WriteCrashDump(const std::wstring& sPath, IDocBuffer* pBuffer) override;

    // Measures with the font style of the cell (bit 0 bold, bit 1 italic of
    // its style tag), without the tables.
    Win::SIZE MeasureStyled(const SDocCharData& cell);
    // Measures with the editor font as it is, without the tables.
    Win::SIZE MeasurePlain(wchar_t ch);

    // The bytes the size tables of the font take (shared with the other views of it).
    std::size_t TableBytes();

    // Forgets the tables of the previous font (the settings' font changed).
    void OnFontChanged();

    int m_nValid = 10;

private:
    Win::SIZE Measure(wchar_t ch, int nStyle);
    // The cached size of ch in a style, measured on first use.
    Win::SIZE Lookup(wchar_t ch, int nStyle);
    Win::SIZE TabOrLineFeed(wchar_t ch, int x, bool& bDone);
    CCharSizeTables& Tables();

    int m_nValid2 = 10;
    IWnd* m_pWnd;
    ISettings* m_pSettings;
    std::shared_ptr<CCharSizeTables> m_pTables;
};

} // namespace QM::Editor

namespace QM::Base
{

bool IsAlive(const QM::Editor::CCharInfo* p);

} // namespace QM::Base
