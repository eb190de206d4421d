#pragma once
// The three template consumers of one PHP document, joined to its parser and stored in it as the
// plug-in joins them to a Vellum site's documents; for the code model's file runs that a bench or
// a test drives without the plug-in.

#include <memory>

namespace QM::SyntaxParser
{
class CDefRegions;
class ISynxDocument;
} // namespace QM::SyntaxParser

namespace Vellum
{

class CVellumFuncTypesLoader;
class CVellumJDocKeeper;
class CVellumJDocSynx;
class CVellumPhpBlocksKeeper;
class CVellumSemanticParser;
class CVellumThemePhpParser;

struct STemplateConsumers
{
    std::shared_ptr<CVellumSemanticParser> pTypes;
    std::shared_ptr<CVellumThemePhpParser> pBlocks;
    std::shared_ptr<CVellumJDocSynx> pStatements;
};

// All three empty for a document without a PHP semantic parser. sSiteFolder bounds the files an
// attribute value may name (empty: none becomes an address).
STemplateConsumers AttachTemplateConsumers(QM::SyntaxParser::ISynxDocument& document, const QM::SyntaxParser::CDefRegions* pRegions,
                                           std::shared_ptr<CVellumFuncTypesLoader> pTypes,
                                           std::shared_ptr<CVellumPhpBlocksKeeper> pBlocks,
                                           std::shared_ptr<CVellumJDocKeeper> pStatements, std::wstring sSiteFolder = {});

} // namespace Vellum
