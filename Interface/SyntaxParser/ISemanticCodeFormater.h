#pragma once
// The code formatter the format command drives: it formats the selection (or the whole text)
// of a document through a private parser document, runs the format passes over it and writes
// the result back as one undo step. One per parser component.

#include "Lib/buffer/TextPoint.h"

#include <boost/signals2/signal.hpp>

#include <memory>
#include <string>

namespace QM::SDK
{
class IApplication;
class IStandartDocument;
} // namespace QM::SDK

namespace QM::SyntaxParser
{

class CBracketSemanticCFHandler;
class CCFOptions;
class CCommonCFHandler;
class CDefRegions;
class ISemanticCFHandler;
class ISynxDocumentManager;

// The languages a format request tells apart.
enum EFormatLanguage : int
{
    kFormatNone = -1,
    kFormatPhp = 0,
    kFormatHtml = 1,
    kFormatXml = 2,
    kFormatCss = 3,
    kFormatJs = 4,
};

class ISemanticCodeFormater
{
public:
    ISemanticCodeFormater();
    ~ISemanticCodeFormater();
    ISemanticCodeFormater(const ISemanticCodeFormater&) = delete;
    ISemanticCodeFormater& operator=(const ISemanticCodeFormater&) = delete;

    // Fired with the host document just before the new text is written, and after it and its
    // undo step are complete.
    boost::signals2::signal<void(QM::SDK::IStandartDocument*)> sigBeforeFormat;
    boost::signals2::signal<void(QM::SDK::IStandartDocument*)> sigAfterFormat;

    // Stores the services and creates the passes; pRegions are the parser component's region
    // definitions.
    void Initialise(QM::SDK::IApplication* pApplication, ISynxDocumentManager* pManager, CCFOptions* pOptions,
                    CDefRegions* pRegions);
    bool IsInitialised() const { return m_pBracketHandler != nullptr; }

    // Formats the whole lines of the selection (x1, y1)-(x2, y2) of the document, or the whole
    // document when the two positions are equal.
    void Format(QM::SDK::IStandartDocument* pDocument, int x1, int y1, int x2, int y2);
    // Formats a whole text of the language with its outermost level at nBaseIndent columns.
    // A style sheet written in a dialect ("SCSS", "LESS": szDialect) is read as one: its rules
    // nest, where CSS's lexer closes every rule at the first "}".
    std::wstring FormatText(const std::wstring& sText, int nLanguage, int nBaseIndent,
                            const wchar_t* szDialect = nullptr);

    // The language of a parser document's factory name; kFormatNone when it is not formatted.
    static int LanguageOfFactory(const std::wstring& sFactoryName);
    // The style-sheet dialect of a parser document's factory name ("SCSS", "LESS"); nullptr for
    // any other.
    static const wchar_t* DialectOfFactory(const std::wstring& sFactoryName);

    // Which wrapper the current request put in front of its text: -1 none, 0 "<?php\n",
    // 3 "<style>\n", 4 "<script>\n".
    int GetWrapperMode() const { return m_nWrapperMode; }

private:
    int BaseIndentation(QM::SDK::IStandartDocument* pDocument, const QM::Base::CTextPoint& start);

    QM::SDK::IApplication* m_pApplication = nullptr;
    CCFOptions* m_pOptions = nullptr;
    ISynxDocumentManager* m_pManager = nullptr;
    std::unique_ptr<ISemanticCFHandler> m_pPhpHandler;
    std::unique_ptr<CBracketSemanticCFHandler> m_pBracketHandler;
    std::unique_ptr<CCommonCFHandler> m_pCommonHandler;
    std::unique_ptr<ISemanticCFHandler> m_pCssHandler;
    int m_nWrapperMode = -1;
};

} // namespace QM::SyntaxParser
