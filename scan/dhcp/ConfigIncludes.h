#pragma once

// The files a configuration includes, each read once and no deeper than MostIncludeDepth.
#include "scan/dhcp/ServerConfig.h"

#include <optional>
#include <set>
#include <string>

class TConfigIncludes {
public:
    explicit TConfigIncludes(const TConfigFiles& files) : FFiles(files) {}

    // The text of path, at depth (0 the first file); none when it was read before.
    TResult<std::optional<std::string>> Read(const std::string& path, int depth);
    TResult<std::vector<std::string>> List(const std::string& folder) const;

private:
    const TConfigFiles& FFiles;
    std::set<std::string> FRead;
};
