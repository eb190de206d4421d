#pragma once
// The one maker of completion entries (see IACItemFactory.h): it picks an entry's class and
// icon from the default region the entry was made for.

#include "Interface/SyntaxParser/IACItemFactory.h"
#include "Win/Gui/Gdi.h"

namespace QM::SDK
{
class IApplication;
}

namespace QM::SyntaxParser
{

class CDefRegions;

class CACItemFactory : public IACItemFactory
{
public:
    // CAccessViolation when the application or the regions are not alive.
    CACItemFactory(QM::SDK::IApplication* pApplication, CDefRegions* pRegions);
    ~CACItemFactory() override;
    CACItemFactory(const CACItemFactory&) = delete;
    CACItemFactory& operator=(const CACItemFactory&) = delete;

    TItem CreatePhpItem(ISynRegion* pRegion, const std::wstring& sText) override;
    TItem CreateJSItem(ISynRegion* pRegion, const std::wstring& sText) override;
    TItem CreatePhpPlainItem(ISynRegion* pRegion, const std::wstring& sText) override;
    TItem CreatePhpArrayItem(ISynRegion* pRegion, const std::wstring& sText) override;
    TItem CreateMarkupItem(ISynRegion* pRegion, const std::wstring& sText, Win::HICON hIcon,
                           bool bNonClosing) override;
    TItem CreateEntityItem(const std::wstring& sText, int nCharCode) override;
    TItem CreateCSSItem(ISynRegion* pRegion, const std::wstring& sText) override;
    TItem CreateCSSValueItem(const std::wstring& sText, const std::wstring& sProperty) override;
    TItem CreateCSSFileBrowseItem(const std::wstring& sText, const std::wstring& sUnused) override;
    TItem CreateItem(const std::wstring& sText, Win::HICON hIcon) override;
    TItem CreateColorPickItem(const std::wstring& sText, const std::wstring& sUnused) override;
    TItem CreateSCSSItem(ISynRegion* pRegion, const std::wstring& sText) override;
    TItem CreateLESSItem(ISynRegion* pRegion, const std::wstring& sText) override;
    TItem CreateFileBrowseItem(const std::wstring& sText, const std::wstring& sUnused) override;
    TItem CreateFileSystemItem(const std::wstring& sText, bool bFolder) override;

    Win::HICON GetColorPickIcon() const { return m_hColorPick; }
    Win::HICON GetBrowseIcon() const { return m_hBrowse; }
    Win::HICON GetFileIcon() const { return m_hFile; }
    Win::HICON GetFolderIcon() const { return m_hFolder; }
    Win::HFONT GetSymbolFont() const { return m_symbolFont.GetSafeHandle(); }

    int m_nValid = 10;

private:
    QM::SDK::IApplication* m_pApplication;
    CDefRegions* m_pRegions;
    Win::CFont m_symbolFont;
    Win::HICON m_hColorPick = nullptr;
    Win::HICON m_hBrowse = nullptr;
    Win::HICON m_hFile = nullptr;
    Win::HICON m_hFolder = nullptr;
};

} // namespace QM::SyntaxParser
