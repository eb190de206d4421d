#pragma once
// What tools/wall/check-plain must refuse in a plain folder (its self-test reads this file; nothing
// compiles it): a system header, a header of the layer, Qt, another folder of the tree, a macro include.
#include <unistd.h>
#include "Win/TcpSocket.h"
#include <QtCore/QString>
#include "Lib/xml/XmlParser.h"
#include HEADER_BY_MACRO
// Allowed: its own folder and the C++ library.
#include "tools/wall/plain-selftest/Offences.h"
#include <string>
