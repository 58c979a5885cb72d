#include "support/temptree.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {
namespace {

void Fail(const std::string& what, const std::string& path) {
    throw std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

void MakeParents(const std::string& path) {
    for (size_t i = 1; i < path.size(); ++i) {
        if (path[i] == '/') {
            const std::string p = path.substr(0, i);
            if (mkdir(p.c_str(), 0755) != 0 && errno != EEXIST)
                Fail("mkdir", p);
        }
    }
}

void RemoveAll(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return;
    if (S_ISDIR(st.st_mode)) {
        chmod(path.c_str(), 0755);
        if (DIR* d = opendir(path.c_str())) {
            while (dirent* e = readdir(d)) {
                const std::string n = e->d_name;
                if (n != "." && n != "..")
                    RemoveAll(path + "/" + n);
            }
            closedir(d);
        }
        rmdir(path.c_str());
    } else {
        unlink(path.c_str());
    }
}

} // namespace

TTempTree::TTempTree() {
    const char* base = std::getenv("TMPDIR");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/varnolt-test-XXXXXX";
    if (!mkdtemp(templ.data()))
        Fail("mkdtemp", templ);
    FRoot = templ + "/";
}

TTempTree::~TTempTree() {
    RemoveAll(FRoot.substr(0, FRoot.size() - 1));
}

void TTempTree::Dir(const std::string& Rel) {
    const std::string p = Path(Rel);
    MakeParents(p);
    if (mkdir(p.c_str(), 0755) != 0 && errno != EEXIST)
        Fail("mkdir", p);
}

void TTempTree::File(const std::string& Rel, const std::string& Content) {
    const std::string p = Path(Rel);
    MakeParents(p);
    FILE* f = std::fopen(p.c_str(), "wb");
    if (!f)
        Fail("create", p);
    std::fwrite(Content.data(), 1, Content.size(), f);
    std::fclose(f);
}

void TTempTree::Link(const std::string& Rel, const std::string& Target) {
    const std::string p = Path(Rel);
    MakeParents(p);
    if (symlink(Target.c_str(), p.c_str()) != 0)
        Fail("symlink", p);
}

void TTempTree::Fifo(const std::string& Rel) {
    const std::string p = Path(Rel);
    MakeParents(p);
    if (mkfifo(p.c_str(), 0644) != 0)
        Fail("mkfifo", p);
}

void TTempTree::Mode(const std::string& Rel, unsigned Mode) {
    const std::string p = Path(Rel);
    if (chmod(p.c_str(), Mode) != 0)
        Fail("chmod", p);
}

} // namespace testsupport
