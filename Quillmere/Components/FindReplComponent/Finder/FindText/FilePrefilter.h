#pragma once
// Whether the bytes of a file can hold a match at all, asked before the file is decoded. Most
// files of a find in files hold none, and looking for the pattern's bytes costs a fraction of
// decoding the file into wide characters and searching those. The answer "no match" is given
// only where it is certain: for a plain pattern of ASCII characters in a file of valid UTF-8
// (which every ASCII file is), where an ASCII character of the text is that one byte and no
// other byte sequence gives it. Any other file or pattern is decoded and searched as before.

#include <string>
#include <string_view>
#include <vector>

namespace QM::Find
{

class CFilePrefilter
{
public:
    // Answers "may match" for every file until given a pattern.
    CFilePrefilter() = default;
    // An expression, or a pattern with other than ASCII characters, gives a filter that lets
    // every file through.
    CFilePrefilter(std::wstring_view sPattern, bool bMatchCase, bool bExpression);

    bool IsActive() const { return m_bActive; }
    // False only when the file these bytes are decoded from certainly holds no match.
    bool MayMatch(std::string_view bytes) const;

private:
    bool Contains(std::string_view bytes) const;

    bool m_bActive = false;
    bool m_bMatchCase = true;
    // The pattern's bytes (lower-cased without match case).
    std::string m_sBytes;
    // Without match case: the UTF-8 forms of the characters outside ASCII that lower-case to
    // one of the pattern's (the Kelvin sign to "k"); a file holding one of them is searched.
    std::vector<std::string> m_aOtherForms;
};

} // namespace QM::Find
