// The local servers of the transfer tests (servers.py beside this file),
// started once per test program on 127.0.0.1 and ended with it: FTP plain,
// FTP with explicit TLS, FTP refusing PWD, FTP without MLSD, and HTTP and
// HTTPS with scripted pages. The FTP servers share one root folder that the
// tests fill and look into directly.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "tests/util/child_server.h"

#ifndef ZQ_NET_SERVERS
#define ZQ_NET_SERVERS ""
#endif

class NetServers {
public:
    static NetServers& Get() {
        static NetServers s;
        return s;
    }
    bool Ok() const { return ok_; }
    int Port(const std::string& name) const {
        auto it = ports_.find(name);
        return it == ports_.end() ? 0 : std::atoi(it->second.c_str());
    }
    std::string Text(const std::string& name) const {
        auto it = texts_.find(name);
        return it == texts_.end() ? std::string() : it->second;
    }
    const std::string& Root() const { return root_; }
    const std::string& Work() const { return work_; }
    // The FTP root emptied.
    void ClearRoot() {
        for (const auto& e : std::filesystem::directory_iterator(root_)) {
            std::error_code ec;
            std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
            std::filesystem::remove_all(e.path(), ec);
        }
    }
    static const char* User() { return "zq"; }
    static const char* Password() { return "pw secret"; }
    static void WriteFile(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string ReadFile(const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }

private:
    NetServers() {
        char tmpl[] = "/tmp/zq_net_XXXXXX";
        if (!mkdtemp(tmpl)) return;
        work_ = tmpl;
        root_ = work_ + "/root";
        std::filesystem::create_directory(root_);
        std::string fixtures = std::string(ZQ_TEST_DATA) + "/publish_net";
        std::string line = child_.Start({ZQ_NET_SERVERS, work_, root_, fixtures});
        // {"ftp": 123, ..., "ca": "/tmp/..."}: numbers into ports_, texts into texts_.
        size_t i = 0;
        while ((i = line.find('"', i)) != std::string::npos) {
            size_t e = line.find('"', i + 1);
            std::string key = line.substr(i + 1, e - i - 1);
            size_t v = line.find_first_not_of(": ", e + 1);
            if (v == std::string::npos) break;
            if (line[v] == '"') {
                size_t ve = line.find('"', v + 1);
                texts_[key] = line.substr(v + 1, ve - v - 1);
                i = ve + 1;
            } else {
                size_t ve = line.find_first_of(",}", v);
                ports_[key] = line.substr(v, ve - v);
                i = ve;
            }
        }
        ok_ = Port("ftp") && Port("ftps") && Port("http") && Port("https");
    }
    ~NetServers() {
        child_.Stop(true);
        std::error_code ec;
        if (!work_.empty()) std::filesystem::remove_all(work_, ec);
    }

    bool ok_ = false;
    ChildServer child_;
    std::string work_, root_;
    std::map<std::string, std::string> ports_, texts_;
};
