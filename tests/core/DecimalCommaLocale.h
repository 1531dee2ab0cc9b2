#pragma once

#include <clocale>
#include <cstdlib>
#include <string>
#include <unistd.h>

// A locale that writes decimal commas. Debian images often have none installed, so one is
// compiled from the system's locale sources into a private folder when needed.
inline bool useDecimalCommaLocale()
{
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr)
        return true;
    const std::string dir = "/tmp/qantrel-locales";
    const std::string tmp = dir + "-" + std::to_string(::getpid());
    const std::string command = "mkdir -p " + tmp + " && localedef -i de_DE -f UTF-8 " + tmp
                                + "/de_DE.UTF-8 >/dev/null 2>&1 && mkdir -p " + dir + " && cp -rn "
                                + tmp + "/de_DE.UTF-8 " + dir + "/ ; rm -rf " + tmp;
    if (::access((dir + "/de_DE.UTF-8").c_str(), R_OK) != 0 && std::system(command.c_str()) != 0)
        return false;
    ::setenv("LOCPATH", dir.c_str(), 1);
    return std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
}

