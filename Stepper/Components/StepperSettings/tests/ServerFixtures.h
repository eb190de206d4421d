#pragma once
// Folders that stand for "/" of a machine with a web server laid out as Debian, an upstream
// build or XAMPP lay it out, for the detection to run over.

#include "Lib/testing/TempFolder.h"

#include "Win/CodePage.h"
#include "Win/File.h"

#include <string>
#include <utility>
#include <vector>

namespace StepperTest
{

// An x86-64 ELF header with no sections: enough for the processor, not thread-safe.
inline std::string ElfHeader(unsigned nMachine, char cClass = 2, char cData = 1)
{
    std::string s(64, '\0');
    s[0] = 0x7f;
    s[1] = 'E';
    s[2] = 'L';
    s[3] = 'F';
    s[4] = cClass;
    s[5] = cData;
    s[6] = 1;
    s[18] = char(nMachine & 0xff);
    s[19] = char(nMachine >> 8);
    return s;
}

class CMachine
{
public:
    CMachine() = default;
    std::wstring Root() const { return m_root.W(); }
    std::wstring Path(const std::wstring& sPath) const { return Root() + sPath; }
    void Write(const std::wstring& sPath, const std::string& sContent) const
    {
        const std::wstring sFull = Path(sPath);
        Win::CreateFolder(sFull.substr(0, sFull.rfind(L'/')), true);
        Win::WriteFileAtomic(sFull, sContent);
    }
    void Folder(const std::wstring& sPath) const { Win::CreateFolder(Path(sPath), true); }

    // Debian's apache2 with mod_php 8.2, as apt lays it out.
    void Debian() const
    {
        Write(L"/lib/systemd/system/apache2.service",
              "[Unit]\nDescription=The Apache HTTP Server\n\n[Service]\nType=forking\n"
              "ExecStart=/usr/sbin/apachectl start\nExecStop=/usr/sbin/apachectl graceful-stop\n");
        Write(L"/lib/systemd/system/apache2@.service",
              "[Service]\nExecStart=/usr/sbin/apachectl start\n");
        Write(L"/lib/systemd/system/ssh.service", "[Service]\nExecStart=/usr/sbin/sshd -D\n");
        Write(L"/usr/sbin/apachectl", "#!/bin/sh\n");
        Write(L"/usr/sbin/apache2", ElfHeader(62));
        Write(L"/etc/apache2/apache2.conf",
              "DefaultRuntimeDir ${APACHE_RUN_DIR}\nTimeout 300\n"
              "IncludeOptional mods-enabled/*.load\nIncludeOptional mods-enabled/*.conf\n"
              "Include ports.conf\n"
              "<Directory /var/www/>\n\tOptions Indexes FollowSymLinks\n</Directory>\n"
              "IncludeOptional conf-enabled/*.conf\nIncludeOptional sites-enabled/*.conf\n");
        Write(L"/etc/apache2/ports.conf", "Listen 80\n");
        Write(L"/etc/apache2/mods-enabled/mpm_prefork.load",
              "LoadModule mpm_prefork_module /usr/lib/apache2/modules/mod_mpm_prefork.so\n");
        Write(L"/etc/apache2/mods-enabled/php8.2.load",
              "# Depends: mpm_prefork\nLoadModule php_module /usr/lib/apache2/modules/libphp8.2.so\n");
        Write(L"/etc/apache2/sites-enabled/000-default.conf",
              "<VirtualHost *:80>\n#ServerName www.example.com\n\tServerAdmin webmaster@localhost\n"
              "\tDocumentRoot /var/www/html\n</VirtualHost>\n");
        Write(L"/usr/lib/apache2/modules/libphp8.2.so", ElfHeader(62));
        Write(L"/etc/php/8.2/apache2/php.ini", "[PHP]\nengine = On\n");
        Write(L"/usr/bin/php8.2", ElfHeader(62));
    }

private:
    QM::Testing::CTempFolder m_root{"qm_machine"};
};

} // namespace StepperTest
