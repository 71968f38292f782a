#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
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

// The standard output of a shell command.
inline std::string RunCommand(const std::string& command) {
    std::string text;
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            text += buffer;
        pclose(pipe);
    }
    return text;
}

// With --gateway: a counter of what reached the router from the scanner.
inline std::uint64_t RouterPackets(const char* counter) {
    const std::string text = RunCommand("ip netns exec " + Env("LAB_ROUTER_NS") +
                                        " nft list counter netdev lvx " + counter);
    const auto at = text.find("packets ");
    EXPECT_NE(at, std::string::npos) << counter << ": " << text;
    return at == std::string::npos ? 0 : std::stoull(text.substr(at + 8));
}
