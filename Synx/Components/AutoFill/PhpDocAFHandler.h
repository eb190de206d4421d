#pragma once
// PHP documentation comments as they are typed: Enter inside one starts the new line with "* ",
// and the "*" that completes "/**" writes the comment's block for what follows it: a function
// gets one "@param undefined $name" per parameter and an "@return", a variable an "@var", and
// anything else an empty block. What follows is read by a parser of the handler's own, so that
// the document's parse stays as it is.

#include "Interface/Base/IBase.h"
#include "Interface/SyntaxParser/ISemanticAFManager.h"

#include <memory>
#include <string>

namespace QM::SDK
{
class IApplication;
}

namespace QM::SyntaxParser
{

class CDefRegions;
class CParserBase;
class CPhpDocSemanticParser;
class CPhpSemanticParser;
class CSimpleReader;

class CPhpDocAFHandler : public ISemanticAFHandler
{
public:
    // pPhpDoc: the document's doc-comment parser, which tells where its comments lie.
    CPhpDocAFHandler(CDefRegions* pRegions, std::shared_ptr<CPhpDocSemanticParser> pPhpDoc,
                     QM::SDK::IApplication* pApplication);
    ~CPhpDocAFHandler() override;
    CPhpDocAFHandler(const CPhpDocAFHandler&) = delete;
    CPhpDocAFHandler& operator=(const CPhpDocAFHandler&) = delete;

    // Works on the application's active edit view. Failures of the edit itself are swallowed;
    // others (no active view) reach the caller.
    bool OnChar(wchar_t ch, const QM::Editor::CViewTextIterator& caret) override;

    // What a doc block describes, read from the PHP text that follows it.
    struct SDescribed
    {
        enum EKind
        {
            Other,
            Function,
            Variable
        } nKind = Other;
        std::vector<std::wstring> aParams;
    };
    SDescribed Describe(const std::wstring& sFollowing);

    // The block written after "/**" for what it describes, each line but the first indented by
    // sIndent; and where the caret goes in it: the line below the "/**" line (0 for the "/**"
    // line) and the column.
    static std::wstring Block(const SDescribed& described, const std::wstring& sIndent, int* pnCaretLine,
                              int* pnCaretColumn);

    int m_nValid = QM::Base::kValidAlive;

private:
    CDefRegions* m_pRegions;
    std::shared_ptr<CPhpDocSemanticParser> m_pPhpDoc;
    QM::SDK::IApplication* m_pApplication;
    // The parser of what follows a "/**", made when first needed.
    std::shared_ptr<CSimpleReader> m_pReader;
    std::shared_ptr<CParserBase> m_pParser;
    std::shared_ptr<CPhpSemanticParser> m_pSemantic;
};

} // namespace QM::SyntaxParser
