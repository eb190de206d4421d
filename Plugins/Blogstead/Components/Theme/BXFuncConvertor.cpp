#include "Plugins/Blogstead/Components/Theme/BXFuncConvertor.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>

namespace Blogstead
{

namespace
{

// The C white-space set: space, tab, line feed, vertical tab, form feed, carriage return.
bool IsArgBlank(wchar_t ch)
{
    return ch == L' ' || ch == L'\t' || ch == L'\n' || ch == L'\v' || ch == L'\f' || ch == L'\r';
}

std::wstring ArgTrimmed(const std::wstring& s)
{
    std::size_t nBegin = 0, nEnd = s.size();
    while (nBegin < nEnd && IsArgBlank(s[nBegin]))
        ++nBegin;
    while (nEnd > nBegin && IsArgBlank(s[nEnd - 1]))
        --nEnd;
    return s.substr(nBegin, nEnd - nBegin);
}

bool IsArgQuote(wchar_t ch)
{
    return ch == L'\'' || ch == L'"';
}

} // namespace

std::wstring CBXFuncConvertor::GetArgValue(const std::wstring& sArgument)
{
    if (sArgument.size() < 2)
        return {};
    std::wstring s = ArgTrimmed(sArgument);
    if (s.starts_with(L"__("))
        s = StripTranslationCall(s.substr(3));
    if (!s.empty() && IsArgQuote(s.front()))
        s.erase(0, 1);
    if (!s.empty() && IsArgQuote(s.back()))
        s.pop_back();
    return s;
}

std::wstring CBXFuncConvertor::StripTranslationCall(const std::wstring& sText)
{
    std::wstring s = ArgTrimmed(sText);
    if (!s.empty() && s.back() == L')')
        s.pop_back();
    if (s.empty() || !IsArgQuote(s.front()))
    {
        const std::size_t nComma = s.find(L',');
        return nComma == std::wstring::npos ? s : s.substr(0, nComma);
    }
    const wchar_t chQuote = s.front();
    s.erase(0, 1);
    for (std::size_t i = 0; i < s.size(); ++i)
        if (s[i] == chQuote && (i == 0 || s[i - 1] != L'\\'))
            return s.substr(0, i);
    return s;
}

bool CBXFuncConvertor::IsTrueValue(const std::wstring& sArgument)
{
    const std::wstring s = ArgTrimmed(sArgument);
    if (s == L"1")
        return true;
    if (s.size() != 4)
        return false;
    static const wchar_t kTrue[] = L"true";
    for (std::size_t i = 0; i < 4; ++i)
        if (std::towlower(static_cast<std::wint_t>(s[i])) != static_cast<std::wint_t>(kTrue[i]))
            return false;
    return true;
}

std::vector<std::wstring> CBXFuncConvertor::SplitArguments(const std::wstring& sArguments)
{
    std::vector<std::wstring> aArgs;
    std::wstring sCurrent;
    int nDepth = 0;
    const auto Finish = [&]
    {
        std::wstring s = ArgTrimmed(sCurrent);
        if (!s.empty())
            aArgs.push_back(std::move(s));
        sCurrent.clear();
    };
    for (std::size_t i = 0; i < sArguments.size(); ++i)
    {
        const wchar_t ch = sArguments[i];
        if (IsArgQuote(ch))
        {
            // The string whole, its escaped quotes included.
            std::size_t j = i + 1;
            while (j < sArguments.size() && sArguments[j] != ch)
                j += sArguments[j] == L'\\' ? 2 : 1;
            const std::size_t nEnd = std::min(j + 1, sArguments.size());
            sCurrent.append(sArguments, i, nEnd - i);
            i = nEnd - 1;
            continue;
        }
        if (ch == L'/' && i + 1 < sArguments.size() && (sArguments[i + 1] == L'*' || sArguments[i + 1] == L'/'))
        {
            // A comment separates nothing and is no part of an argument.
            const bool bBlock = sArguments[i + 1] == L'*';
            const std::size_t nEnd = bBlock ? sArguments.find(L"*/", i + 2) : sArguments.find(L'\n', i + 2);
            i = nEnd == std::wstring::npos ? sArguments.size() : nEnd + (bBlock ? 1 : 0);
            continue;
        }
        if (ch == L'(' || ch == L'[' || ch == L'{')
            ++nDepth;
        else if ((ch == L')' || ch == L']' || ch == L'}') && nDepth > 0)
            --nDepth;
        else if (ch == L',' && nDepth == 0)
        {
            Finish();
            continue;
        }
        sCurrent += ch;
    }
    Finish();
    return aArgs;
}

void CBXFuncConvertor::ParseArgString(const std::wstring& sArgument, TArgMap& map)
{
    std::wstring s = ArgTrimmed(sArgument);
    if (s.empty() || !IsArgQuote(s.front()))
        return;
    s.erase(0, 1);
    if (!s.empty() && IsArgQuote(s.back()))
        s.pop_back();
    std::size_t nPos = 0;
    while (nPos < s.size())
    {
        // The key runs to the next "=" even past an "&": 'flag&depth=1' is one key.
        const std::size_t nEqual = s.find(L'=', nPos);
        std::wstring sKey, sValue;
        if (nEqual == std::wstring::npos)
        {
            sKey = ArgTrimmed(s.substr(nPos));
            nPos = s.size();
        }
        else
        {
            sKey = ArgTrimmed(s.substr(nPos, nEqual - nPos));
            const std::size_t nAmp = s.find(L'&', nEqual + 1);
            const std::size_t nValueEnd = nAmp == std::wstring::npos ? s.size() : nAmp;
            sValue = ArgTrimmed(s.substr(nEqual + 1, nValueEnd - nEqual - 1));
            nPos = nAmp == std::wstring::npos ? s.size() : nAmp + 1;
        }
        for (wchar_t& ch : sKey)
            ch = static_cast<wchar_t>(std::towlower(static_cast<std::wint_t>(ch)));
        map.try_emplace(std::move(sKey), std::move(sValue));
    }
}

std::wstring CBXFuncConvertor::ArgValueOr(const SBXFuncCall& call, std::size_t n, const std::wstring& sDefault)
{
    return n < call.m_args.size() ? GetArgValue(call.m_args[n]) : sDefault;
}

CBXQueryArgs::CBXQueryArgs(const SBXFuncCall& call)
{
    if (!call.m_args.empty())
        CBXFuncConvertor::ParseArgString(call.m_args.front(), m_map);
}

void CBXQueryArgs::ReadText(const wchar_t* szKey, std::wstring& sOption) const
{
    if (const auto it = m_map.find(szKey); it != m_map.end())
        sOption = it->second;
}

void CBXQueryArgs::ReadLower(const wchar_t* szKey, std::wstring& sOption) const
{
    if (const auto it = m_map.find(szKey); it != m_map.end())
    {
        sOption = it->second;
        for (wchar_t& ch : sOption)
            ch = static_cast<wchar_t>(std::towlower(static_cast<std::wint_t>(ch)));
    }
}

void CBXQueryArgs::ReadFlag(const wchar_t* szKey, bool& bOption) const
{
    if (const auto it = m_map.find(szKey); it != m_map.end())
        bOption = CBXFuncConvertor::IsTrueValue(it->second);
}

void CBXQueryArgs::ReadNumber(const wchar_t* szKey, long& nOption) const
{
    if (const auto it = m_map.find(szKey); it != m_map.end())
        nOption = std::wcstol(it->second.c_str(), nullptr, 10);
}

void CBXConvertorsRegistry::Register(std::shared_ptr<CBXFuncConvertor> pConvertor)
{
    if (!pConvertor)
        return;
    for (const std::wstring& sName : pConvertor->GetFunctionNames())
        m_convertors.try_emplace(sName, pConvertor);
}

std::shared_ptr<CBXFuncConvertor> CBXConvertorsRegistry::Find(const std::wstring& sName) const
{
    const auto it = m_convertors.find(sName);
    return it == m_convertors.end() ? nullptr : it->second;
}

void RegisterAllConvertors(CBXConvertorsRegistry& registry, const SBXConvertorContext& context)
{
    for (const FMakeConvertor& fnMake : ConvertorMakers())
        registry.Register(fnMake(context));
}

} // namespace Blogstead
