#include "Lib/pluginkit/tests/ZipFixtures.h"

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace PluginKitTests
{

namespace
{

// Each case writes its archive with zipfile; patch() rewrites fields of the records afterwards.
const char kMaker[] = R"PY(import struct, sys, time, zipfile, zlib
case, out = sys.argv[1], sys.argv[2]

def info(name, date=(2020, 5, 17, 10, 30, 0), mode=0o100644, ut=None):
    zi = zipfile.ZipInfo(name, date)
    zi.create_system = 3
    zi.external_attr = mode << 16
    if ut is not None:
        zi.extra = struct.pack('<HHBI', 0x5455, 5, 1, ut)
    return zi

class Cp437Info(zipfile.ZipInfo):
    def _encodeFilenameFlags(self):
        return self.filename.encode('cp437'), self.flag_bits

def central(data):
    at = data.index(b'PK\x05\x06')
    count, size, offset = struct.unpack_from('<HII', data, at + 10)
    records, p = [], offset
    for _ in range(count):
        records.append(p)
        n, e, c = struct.unpack_from('<HHH', data, p + 28)
        p += 46 + n + e + c
    return records

def patch(edit):
    data = bytearray(open(out, 'rb').read())
    edit(data, central(data))
    open(out, 'wb').write(bytes(data))

D = zipfile.ZIP_DEFLATED
S = zipfile.ZIP_STORED
with zipfile.ZipFile(out, 'w') as z:
    if case == 'release':
        z.writestr(info('drupal-8.0.0/', mode=0o40755), b'')
        z.writestr(info('drupal-8.0.0/index.php', ut=1600000000), b'<?php echo 1;\n' * 100, D)
        z.writestr(info('drupal-8.0.0/core/lib/Drupal.php', mode=0o100600), b'<?php class Drupal {}\n', D)
        z.writestr(info('drupal-8.0.0/README.txt'), b'stored text\n', S)
        z.writestr(info('drupal-8.0.0/sites/default/default.settings.php'), b'<?php $settings = [];\n', D)
    elif case == 'release-big':
        z.writestr(info('drupal-8.0.0/core/lib/Drupal.php'), b'<?php class Drupal {}\n', D)
        z.writestr(info('drupal-8.0.0/core/assets/blob.bin'), bytes((n * 7919 >> 3) & 0xFF for n in range(3 * 1024 * 1024 + 12345)), S)
    elif case in ('release7', 'release7b'):
        z.writestr(info('drupal-7.41/index.php'), b'<?php echo 7;\n' if case == 'release7' else b'<?php echo 70;\n', D)
        z.writestr(info('drupal-7.41/includes/bootstrap.inc'), b'<?php define("VERSION", "7.41");\n', D)
        z.writestr(info('drupal-7.41/themes/bartik/bartik.info'), b'name = Bartik\n', D)
    elif case == 'theme':
        z.writestr(info('fixturetheme/fixturetheme.info'), b'name = Fixture theme\n', D)
        z.writestr(info('fixturetheme/page.tpl.php'), b'<?php print $content; ?>\n', D)
    elif case == 'file-before-folder':
        z.writestr(info('top/a/b/f.txt'), b'f', D)
        z.writestr(info('top/a/', mode=0o40755), b'')
    elif case == 'no-folders':
        z.writestr(info('x/y/z.txt'), b'z', D)
        z.writestr(info('x/w.txt'), b'w', D)
    elif case == 'no-top':
        z.writestr(info('a.txt'), b'a', D)
        z.writestr(info('b/c.txt'), b'c', D)
    elif case == 'names':
        z.writestr(info('caf\u00e9-\u65e5\u672c.txt'), b'utf8', D)
        zi = Cp437Info('caf\u00e9.txt', (2020, 1, 1, 0, 0, 0))
        z.writestr(zi, b'cp437', D)
    elif case == 'symlink':
        z.writestr(info('pkg/real.txt'), b'real', D)
        z.writestr(info('pkg/link', mode=0o120777), b'/etc/passwd', S)
        z.writestr(info('pkg/fifo', mode=0o010644), b'', S)
    elif case in ('dotdot', 'absolute', 'drive', 'backslash'):
        z.writestr(info('pkg/ok.txt'), b'ok', D)
        name = {'dotdot': 'pkg/../../evil.txt', 'absolute': '/tmp/evil.txt', 'drive': 'C:\\evil.txt',
                'backslash': 'pkg\\..\\evil.txt'}[case]
        z.writestr(info(name), b'evil', D)
    elif case == 'sites':
        z.writestr(info('sites/default/settings.php'), b'<?php // over the link', D)
    elif case in ('zeros', 'zeros-small-declared'):
        z.writestr(info('zeros.bin'), b'\0' * (2 << 20), D)
    elif case == 'ratio':
        z.writestr(info('zeros.bin'), b'\0' * (20 << 20), D)
    elif case == 'overlap':
        z.writestr(info('a.bin'), b'\0' * 100000, D)
        z.writestr(info('b.bin'), b'\0' * 100000, D)
    elif case == 'nested':
        import io
        inner = io.BytesIO()
        with zipfile.ZipFile(inner, 'w') as i:
            i.writestr('deep.bin', b'\0' * 100000, D)
        z.writestr(info('42/inner.zip'), inner.getvalue(), S)
        z.writestr(info('42/readme.txt'), b'nested', D)
    elif case == 'crc':
        z.writestr(info('pkg/data.bin'), bytes(range(256)) * 64, D)
    elif case == 'method':
        z.writestr(info('pkg/data.bin'), b'data' * 100, D)
    elif case == 'short-extra':
        z.writestr(info('pkg/data.bin'), b'data', S)
    elif case == 'ut':
        z.writestr(info('dos.txt', date=(1990, 2, 3, 4, 5, 6)), b'd', S)
        z.writestr(info('ut.txt', date=(1990, 2, 3, 4, 5, 6), ut=1600000000), b'u', S)
    elif case == 'many':
        for i in range(70000):
            z.writestr(zipfile.ZipInfo('f/%05d' % i), b'', S)
    elif case == 'big':
        import os
        for i in range(8):
            z.writestr(info('big/%d.bin' % i), os.urandom(8 << 20), S)
    else:
        sys.exit('no case ' + case)

if case == 'zeros-small-declared':
    # The 2 MB entry declares 1 MB, in its central and its local header.
    def edit(data, records):
        local = struct.unpack_from('<I', data, records[0] + 42)[0]
        struct.pack_into('<I', data, records[0] + 24, 1 << 20)
        struct.pack_into('<I', data, local + 22, 1 << 20)
    patch(edit)
elif case == 'overlap':
    # The second entry's record points at the first entry's header.
    def edit(data, records):
        struct.pack_into('<I', data, records[1] + 42, 0)
    patch(edit)
elif case == 'crc':
    def edit(data, records):
        crc = struct.unpack_from('<I', data, records[0] + 16)[0]
        struct.pack_into('<I', data, records[0] + 16, crc ^ 1)
    patch(edit)
elif case == 'method':
    # The local header says stored where the directory says deflated.
    def edit(data, records):
        local = struct.unpack_from('<I', data, records[0] + 42)[0]
        struct.pack_into('<H', data, local + 8, 0)
    patch(edit)
elif case == 'short-extra':
    # A local extra field said to run past the end of the file.
    def edit(data, records):
        local = struct.unpack_from('<I', data, records[0] + 42)[0]
        struct.pack_into('<H', data, local + 28, 0xfff0)
    patch(edit)
)PY";

} // namespace

bool MakeZip(const std::string& sCase, const std::string& sPath)
{
    QProcess python;
    python.setProcessChannelMode(QProcess::MergedChannels);
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(kMaker),
                                             QString::fromStdString(sCase), QString::fromStdString(sPath)});
    if (!python.waitForFinished(120000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0)
    {
        ADD_FAILURE() << "the archive " << sCase << " was not made: " << python.readAll().toStdString();
        return false;
    }
    return true;
}

std::vector<std::string> ListTree(const std::string& sFolder)
{
    std::vector<std::string> aPaths;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(sFolder, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error))
    {
        const std::string sPath = std::filesystem::relative(it->path(), sFolder).string();
        aPaths.push_back(it->is_directory() && !it->is_symlink() ? sPath + "/" : sPath);
    }
    std::sort(aPaths.begin(), aPaths.end());
    return aPaths;
}

} // namespace PluginKitTests
