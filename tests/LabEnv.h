#pragma once

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

// What tools/lab/lab tells a command it runs inside a lab.
inline std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// LAB_HOSTS: every host number in use on the lab /24.
inline std::set<int> LabHosts() {
    std::set<int> hosts;
    std::istringstream list(Env("LAB_HOSTS"));
    for (std::string item; std::getline(list, item, ',');)
        if (!item.empty())
            hosts.insert(std::stoi(item));
    return hosts;
}

// LAB_NAMES_FILE: one HOST=NAME line per named host; names may hold commas.
inline std::map<int, std::string> LabNames() {
    std::map<int, std::string> names;
    std::ifstream file(Env("LAB_NAMES_FILE"));
    for (std::string line; std::getline(file, line);) {
        const auto eq = line.find('=');
        if (eq != std::string::npos)
            names[std::stoi(line.substr(0, eq))] = line.substr(eq + 1);
    }
    return names;
}
