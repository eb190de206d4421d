#pragma once
// For the converters that print other theme files: the builder as they see it, the theme's
// folder, the site's and the theme's address, and a rendering that names the file it was given.

#include "Plugins/Blogstead/Components/Theme/BXFuncConvertor.h"

#include <string>

namespace BlogsteadTest
{

class CNamingRenderer : public Blogstead::IBXIncludeRenderer
{
public:
    std::wstring GetThemeFolder() const override { return m_sTheme; }
    std::wstring GetSiteFolder() const override { return m_sSite; }
    std::wstring GetThemeUrl() const override { return L"file://" + m_sTheme; }
    void RenderInclude(std::wstring& sHtml, const std::wstring& sPath) override { sHtml += L"[" + sPath + L"]"; }

    std::wstring m_sTheme, m_sSite;
};

} // namespace BlogsteadTest
