#pragma once
// The converters of the theme preview: each knows one or a few template-function names and gives,
// for a call the theme parser found, the HTML the function would print on the sample site. The
// base reads a call's argument texts; the registry makes every converter once and finds the one
// for a name.

#include "Plugins/Blogstead/Components/Theme/BXThemeRecords.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Blogstead
{

class CBXFuncConvertor
{
public:
    virtual ~CBXFuncConvertor() = default;

    // The names this converter answers, in a fixed order (a name may come twice).
    virtual std::vector<std::wstring> GetFunctionNames() const = 0;
    // What stands in the preview in place of the call (may be empty). Reads only its arguments.
    virtual std::wstring Convert(const SBXFuncCall& call) const = 0;

    // The value of one argument's source text: trimmed, a translation call "__(...)" replaced by
    // its text, then one quote taken off each end. Shorter than two characters: empty.
    static std::wstring GetArgValue(const std::wstring& sArgument);
    // The text of a translation call, given what follows its "__(": its first string (backslashes
    // kept), or what precedes its first comma when it starts with no quote.
    static std::wstring StripTranslationCall(const std::wstring& sText);
    // "true" in any letter case, or "1", once trimmed.
    static bool IsTrueValue(const std::wstring& sArgument);
    // The arguments of a call's argument-list text (what stands between its parentheses), split at
    // the commas outside strings, comments and brackets, each trimmed; empty ones are left out,
    // as the theme parser leaves them out.
    static std::vector<std::wstring> SplitArguments(const std::wstring& sArguments);

    // The key=value pairs of a quoted query-string argument ('depth=1&title_li='), added to the
    // map: keys trimmed and lower-cased, values trimmed and kept as written, the first of a key
    // kept. An argument that is not a quoted text (an array, a variable) adds nothing.
    using TArgMap = std::map<std::wstring, std::wstring>;
    static void ParseArgString(const std::wstring& sArgument, TArgMap& map);

protected:
    // The call's argument n, or the default when the call has fewer.
    static std::wstring ArgValueOr(const SBXFuncCall& call, std::size_t n, const std::wstring& sDefault);
};

// A list converter's options as its call's first argument gives them in the query-string form.
// Each reader overwrites its option only when the key is there, so options start from their
// defaults at every call.
class CBXQueryArgs
{
public:
    explicit CBXQueryArgs(const SBXFuncCall& call);
    void ReadText(const wchar_t* szKey, std::wstring& sOption) const;
    // Stored lower-cased.
    void ReadLower(const wchar_t* szKey, std::wstring& sOption) const;
    void ReadFlag(const wchar_t* szKey, bool& bOption) const;
    // As the C library reads a decimal: leading digits, anything else 0.
    void ReadNumber(const wchar_t* szKey, long& nOption) const;

private:
    CBXFuncConvertor::TArgMap m_map;
};

// Every converter by each name it answers. Names are compared exactly (letter case, no blanks
// taken off); a name answered by two converters stays with the first registered.
class CBXConvertorsRegistry
{
public:
    void Register(std::shared_ptr<CBXFuncConvertor> pConvertor);
    // The converter of exactly this name, or none.
    std::shared_ptr<CBXFuncConvertor> Find(const std::wstring& sName) const;
    std::size_t Size() const { return m_convertors.size(); }

private:
    std::unordered_map<std::wstring, std::shared_ptr<CBXFuncConvertor>> m_convertors;
};

// What the converters that print other theme files ask of the preview builder.
class IBXIncludeRenderer
{
public:
    virtual ~IBXIncludeRenderer() = default;
    // The folder of the theme file being previewed; empty before a build.
    virtual std::wstring GetThemeFolder() const = 0;
    // The open site's folder: no include is taken from outside it.
    virtual std::wstring GetSiteFolder() const = 0;
    // The theme folder's file address; empty before a build.
    virtual std::wstring GetThemeUrl() const = 0;
    // Appends the rendering of another theme file (nothing for one already being rendered).
    virtual void RenderInclude(std::wstring& sHtml, const std::wstring& sPath) = 0;
};

// What a converter may be made with: the builder that renders included files (null until there is
// one) and the blocks store.
struct SBXConvertorContext
{
    IBXIncludeRenderer* pBuilder = nullptr;
    std::shared_ptr<CBXPhpBlocksKeeper> pBlocks;
};

// The one list of the converters, in their order of creation: each family adds its makers here.
using FMakeConvertor = std::function<std::shared_ptr<CBXFuncConvertor>(const SBXConvertorContext&)>;
const std::vector<FMakeConvertor>& ConvertorMakers();

// Makes every converter of the list, in order, and registers each before the next is made.
void RegisterAllConvertors(CBXConvertorsRegistry& registry, const SBXConvertorContext& context);

} // namespace Blogstead
