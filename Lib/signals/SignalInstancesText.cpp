// The signal types of the editor's text, the parser's documents and the projects, made once for
// the build (SignalInstances.h says why).
#include "Lib/signals/SignalInstances.h"

#include "Interface/Editor/IACItem.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/buffer/DocText.h"
#include "Lib/buffer/Iterator.h"
#include "Lib/buffer/TextPoint.h"

QM_SIGNALS_TEXT()
