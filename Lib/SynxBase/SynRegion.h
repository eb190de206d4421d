#pragma once
// The one implementation of a highlight region. The display name splits at its
// first ":" into language and colour name; the key is the display name unless a
// key of its own is given. The region does not own its image.

#include "Interface/SyntaxParser/ISynRegion.h"

#include <string>

namespace QM::SyntaxParser
{

class CSynRegion : public ISynRegion
{
public:
    CSynRegion(const std::wstring& sName, const QM::SDK::SPrefColor& color, Win::HICON hIcon, int nId);
    CSynRegion(const std::wstring& sName, const std::wstring& sKey, const QM::SDK::SPrefColor& color,
               Win::HICON hIcon, int nId);
    ~CSynRegion() override;

    QM::SDK::SPrefColor GetColor() override { return m_color; }
    void SetBackColor(Win::COLORREF crBack) override { m_color.m_crBack = crBack; }
    void SetTextColor(Win::COLORREF crText) override { m_color.m_crFore = crText; }
    std::wstring GetName() override { return m_sName; }
    std::wstring GetLanguage() override { return m_sLanguage; }
    void AppendLanguageAndName(std::wstring& sOut) override
    {
        sOut += m_sLanguage;
        sOut += L':';
        sOut += m_sName;
    }
    std::wstring GetKey() override { return m_sKey; }
    void SetFontStyle(int nStyle) override { m_nFontStyle = nStyle; }
    int GetFontStyle() override { return m_nFontStyle; }
    Win::HICON GetIcon() override { return m_hIcon; }
    int GetId() override { return m_nId; }

    void SetColor(Win::DWORD dwFlags, Win::COLORREF crBack, Win::COLORREF crText);
    void SetIcon(Win::HICON hIcon) { m_hIcon = hIcon; }
    // The colour the region was built with; SetColor never changes it.
    QM::SDK::SPrefColor GetBuiltInColor() const { return m_builtInColor; }

private:
    QM::SDK::SPrefColor m_color;
    QM::SDK::SPrefColor m_builtInColor;
    int m_nId;
    int m_nFontStyle = 0;
    std::wstring m_sName;
    std::wstring m_sLanguage;
    std::wstring m_sKey;
    Win::HICON m_hIcon;
};

} // namespace QM::SyntaxParser
