#pragma once
// The format options: 27 integer preference variables whose keys begin with "cf_". All but
// cf_tab_size are on/off values shown as check boxes; cf_tab_size is a number. The keys,
// captions and group names are spelled as users' stored settings and shared standard files
// know them ("ater", "Bracers" included).

#include <array>
#include <string>

namespace QM::SyntaxParser
{

struct SCFOption
{
    const wchar_t* m_szKey;
    const wchar_t* m_szCaption; // English; stored translated
    const wchar_t* m_szLanguage; // the entry of the page's language list
    const wchar_t* m_szGroup;    // the heading in the property grid
    int m_nDefault;
    bool m_bNumber; // a number instead of a check box
};

inline constexpr std::size_t kCFOptionCount = 27;

// In registration order.
extern const std::array<SCFOption, kCFOptionCount> g_aCFOptions;

// The option of that key, or null.
const SCFOption* FindCFOption(const std::wstring& sKey);

} // namespace QM::SyntaxParser
