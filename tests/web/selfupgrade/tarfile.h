#pragma once
// A tar member held in memory, for the packages the tests build.

#include "packagetar.h"

#include <string>
#include <utility>

inline web::selfupgrade::TarEntry tarFile(std::string name, std::string data, unsigned mode = 0644)
{
    web::selfupgrade::TarEntry e;
    e.name = std::move(name);
    e.data = std::move(data);
    e.mode = mode;
    return e;
}
