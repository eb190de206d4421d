#pragma once
// A highlight region: one lexical category of text ("PHP:Var Name") with its
// colour, font style, image and identifier. Regions are told apart by object,
// never by name: several region objects share one name. The parser component
// owns them for its whole life; lexers, region records and trees only point at
// them.

#include "Interface/SDK/IPreferenceVariable.h"
#include "Win/Types.h"

namespace Win
{
struct HICON__;
using HICON = HICON__*;
} // namespace Win

#include <atomic>
#include <cstdint>
#include <string>

namespace QM::SyntaxParser
{

class ISynRegion
{
public:
    ISynRegion() : m_nKindNumber(NextKindNumber()) {}
    virtual ~ISynRegion() = default;

    virtual QM::SDK::SPrefColor GetColor() = 0;
    virtual void SetBackColor(Win::COLORREF crBack) = 0;
    virtual void SetTextColor(Win::COLORREF crText) = 0;
    // The part of the display name after the first ":" ("Var Name").
    virtual std::wstring GetName() = 0;
    // The part of the display name before the first ":" ("PHP").
    virtual std::wstring GetLanguage() = 0;
    // Appends the language, ":" and the name ("PHP:Var Name"), as a cache writes a member's
    // region for every member it holds.
    virtual void AppendLanguageAndName(std::wstring& sOut)
    {
        sOut += GetLanguage();
        sOut += L':';
        sOut += GetName();
    }
    // The display name, or a distinct key given at construction ("PHP:StringBegin").
    virtual std::wstring GetKey() = 0;
    virtual void SetFontStyle(int nStyle) = 0;
    virtual int GetFontStyle() = 0;
    virtual Win::HICON GetIcon() = 0;
    virtual int GetId() = 0;
    // One more than that of the region made before it in the process: the regions of a set are
    // made one after another, so a table kept by kind (a plug-in's dispatcher meets millions of
    // regions in a project's parse) finds a kind's place from its number, the few dozen kinds it
    // holds in places of their own, instead of hashing the kind's address at every region. Only
    // a hint of a place: a copy shares it and the numbers come round again after 2^32 regions.
    std::uint32_t KindNumber() const { return m_nKindNumber; }

    int m_nValid = 10;

private:
    static std::uint32_t NextKindNumber()
    {
        static std::atomic<std::uint32_t> s_nNext{0};
        return s_nNext.fetch_add(1, std::memory_order_relaxed);
    }

    // (Beside the validity word: the region is no bigger.)
    std::uint32_t m_nKindNumber;
};

} // namespace QM::SyntaxParser
