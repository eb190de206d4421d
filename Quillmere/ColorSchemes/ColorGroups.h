#pragma once
// The records the colour settings, the colours page and the colour preview
// share: a language's group of colour variables, and one piece of a preview
// sample.

#include <string>
#include <vector>

namespace QM::SDK
{

class IPreferenceVariable;

// The colour variables of one language, in registration order. The name is the part of the
// variables' names before the first ":"; the caption is what the page shows.
struct SColorGroup
{
    std::vector<IPreferenceVariable*> m_aVariables;
    std::wstring m_sName;
    std::wstring m_sCaption;
};

// Text drawn in the colours of one variable; "\n" starts a new line.
struct SColorSample
{
    IPreferenceVariable* m_pVariable = nullptr;
    std::wstring m_sText;
};

} // namespace QM::SDK
