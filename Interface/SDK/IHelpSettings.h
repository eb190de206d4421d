#pragma once
// One help topic's sources ("PHP", "CSS", "MySQL" ...): which the topic offers,
// which the user chose, the local help file and, for some topics, the
// documentation language. Made by the preference manager (CreateHelpSettings),
// kept in the settings store under "Help\" + topic, edited on the
// "Context Help/Settings" page. User-interface thread only.

#include <string>
#include <vector>

namespace QM::SDK
{

// Help sources, one bit each.
constexpr int kHelpSourceChm = 1;         // a local help file
constexpr int kHelpSourceLocalMsdn = 2;   // a locally installed library
constexpr int kHelpSourceOnlineMsdn = 4;  // the online library
constexpr int kHelpSourceWeb = 8;         // the topic's own web site

class IHelpSettings
{
public:
    virtual std::wstring GetWebAddress() = 0;
    virtual std::wstring GetChmPath() = 0;
    // The sources the topic offers (bits above).
    virtual int GetSources() = 0;
    // The chosen source; 0 for none.
    virtual int GetSource() = 0;
    virtual void SetSource(int nSource) = 0;
    virtual void SetChmPath(const std::wstring& sPath) = 0;
    // The web site when offered, else the online library; no help file.
    virtual void ResetToDefault() = 0;
    // The offered languages; the first becomes the chosen one. An empty list raises
    // QM::Base::CCriticalError.
    virtual void SetLanguages(const std::vector<std::wstring>& vLanguages) = 0;
    // Raises QM::Base::CCriticalError for a topic without languages.
    virtual std::wstring GetLanguage() = 0;
    virtual ~IHelpSettings() = default;
};

} // namespace QM::SDK
