#pragma once
// The files of Debian's apache2 with mod_php 8.2 that the detection reads, as apt lays them
// out, by their paths on the machine.

#include <string>
#include <utility>
#include <vector>

namespace StepperTest
{

// An ELF header with no sections: enough for the processor, and no thread-safe PHP.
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

inline std::vector<std::pair<std::wstring, std::string>> DebianLayout()
{
    return {
        {L"/lib/systemd/system/apache2.service",
         "[Unit]\nDescription=The Apache HTTP Server\n\n[Service]\nType=forking\n"
         "ExecStart=/usr/sbin/apachectl start\nExecStop=/usr/sbin/apachectl graceful-stop\n"},
        {L"/lib/systemd/system/apache2@.service", "[Service]\nExecStart=/usr/sbin/apachectl start\n"},
        {L"/lib/systemd/system/ssh.service", "[Service]\nExecStart=/usr/sbin/sshd -D\n"},
        {L"/usr/sbin/apachectl", "#!/bin/sh\n"},
        {L"/usr/sbin/apache2", ElfHeader(62)},
        {L"/etc/apache2/apache2.conf",
         "DefaultRuntimeDir ${APACHE_RUN_DIR}\nTimeout 300\n"
         "IncludeOptional mods-enabled/*.load\nIncludeOptional mods-enabled/*.conf\n"
         "Include ports.conf\n"
         "<Directory /var/www/>\n\tOptions Indexes FollowSymLinks\n</Directory>\n"
         "IncludeOptional conf-enabled/*.conf\nIncludeOptional sites-enabled/*.conf\n"},
        {L"/etc/apache2/ports.conf", "Listen 80\n"},
        {L"/etc/apache2/mods-enabled/mpm_prefork.load",
         "LoadModule mpm_prefork_module /usr/lib/apache2/modules/mod_mpm_prefork.so\n"},
        {L"/etc/apache2/mods-enabled/php8.2.load",
         "# Depends: mpm_prefork\nLoadModule php_module /usr/lib/apache2/modules/libphp8.2.so\n"},
        // As apache2 ships it: the comments name directives in their prose.
        {L"/etc/apache2/sites-enabled/000-default.conf",
         "<VirtualHost *:80>\n"
         "\t# The ServerName directive sets the request scheme, hostname and port that\n"
         "\t# the server uses to identify itself. This is used when creating\n"
         "\t# redirection URLs. In the context of virtual hosts, the ServerName\n"
         "\t# specifies what hostname must appear in the request's Host: header to\n"
         "\t# match this virtual host. For the default virtual host (this file) this\n"
         "\t# value is not decisive as it is used as a last resort host regardless.\n"
         "\t# However, you must set it for any further virtual hosts explicitly.\n"
         "\t#ServerName www.example.com\n\n"
         "\tServerAdmin webmaster@localhost\n"
         "\tDocumentRoot /var/www/html\n\n"
         "\t# For most configuration files from conf-available/, which are\n"
         "\t# enabled or disabled at a global level, it is possible to\n"
         "\t# include a line for only one particular virtual host. For example the\n"
         "\t# following line enables the CGI configuration for this host only\n"
         "\t# after it has been globally disabled with \"a2disconf\".\n"
         "\t#Include conf-available/serve-cgi-bin.conf\n"
         "</VirtualHost>\n"},
        {L"/etc/apache2/conf-available/serve-cgi-bin.conf", "\tServerName cgi.example\n"},
        {L"/usr/lib/apache2/modules/libphp8.2.so", ElfHeader(62)},
        {L"/etc/php/8.2/apache2/php.ini", "[PHP]\nengine = On\n"},
        {L"/usr/bin/php8.2", ElfHeader(62)},
    };
}

} // namespace StepperTest
