#include "Lib/SynxBase/SynRegion.h"

namespace QM::SyntaxParser
{

CSynRegion::CSynRegion(const std::wstring& sName, const QM::SDK::SPrefColor& color, Win::HICON hIcon, int nId)
    : CSynRegion(sName, sName, color, hIcon, nId)
{
}

CSynRegion::CSynRegion(const std::wstring& sName, const std::wstring& sKey, const QM::SDK::SPrefColor& color,
                       Win::HICON hIcon, int nId)
    : m_color(color), m_builtInColor(color), m_nId(nId), m_sKey(sKey), m_hIcon(hIcon)
{
    const std::size_t nColon = sName.find(L':');
    if (nColon == std::wstring::npos)
    {
        m_sLanguage = sName;
        m_sName = sName;
    }
    else
    {
        m_sLanguage = sName.substr(0, nColon);
        m_sName = sName.substr(nColon + 1);
    }
    m_nValid = 10;
}

CSynRegion::~CSynRegion()
{
    m_nValid = 100;
}

void CSynRegion::SetColor(Win::DWORD dwFlags, Win::COLORREF crBack, Win::COLORREF crText)
{
    m_color = QM::SDK::SPrefColor{dwFlags, crBack, crText};
}

} // namespace QM::SyntaxParser
