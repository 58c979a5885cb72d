// SPDX-License-Identifier: GPL-3.0-or-later
// Real copies of the program: the second one hands over to the first and
// ends; a copy that crashed does not block the next start; the lock and the
// socket live where no other user can take their place, and a copy that
// cannot reach a genuine first copy runs on its own.

#include "support/activation.h"
#include "support/temptree.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const uid_t kOtherUser = 65534;

// Runs body in a child process whose effective user is another one, so the
// other end of its sockets is that user's. Its file access stays ours, so it
// can still reach our private directory.
// Returns body's result, or -1 when the user cannot be switched (only root
// can do that).
int asOtherUser(const std::function<int()>& body) {
    if (geteuid() != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        if (setresuid(static_cast<uid_t>(-1), kOtherUser, static_cast<uid_t>(-1)) != 0)
            _exit(255);
        setfsuid(0);
        _exit(body());
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) == 255)
        return -1;
    return WEXITSTATUS(status);
}

sockaddr_un address(const QString& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::copy_n(name.begin(), std::min(sizeof addr.sun_path - 1, size_t(name.size())),
                addr.sun_path);
    return addr;
}

// A socket bound to path, not yet listening; -1 when that fails.
int bound(const QString& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un addr = address(path);
    if (fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Whether someone connected to a listening socket and waits to be accepted.
bool called(int listening) {
    pollfd p{listening, POLLIN, 0};
    return poll(&p, 1, 0) == 1;
}

// Everything that arrives on a connected socket within timeoutMs, until the
// other end closes it.
std::string readAll(int fd, int timeoutMs) {
    std::string got;
    pollfd p{fd, POLLIN, 0};
    char buf[64];
    while (poll(&p, 1, timeoutMs) == 1) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0)
            break;
        got.append(buf, static_cast<size_t>(n));
    }
    return got;
}

class SingleInstance : public ::testing::Test {
protected:
    void SetUp() override {
        m_exe = QString::fromStdString(m_tree.path("varnolt"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(VARNOLT_EXE), m_exe));
        QFile::setPermissions(m_exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_tree.dir("runtime");
        m_tree.setMode("runtime", 0700);
        m_tree.dir("tmp");
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.remove("LANGUAGE");
        m_env.insert("QT_QPA_PLATFORM", "offscreen");
        m_env.insert("HOME", QString::fromStdString(m_tree.root()));
        // The copies write their settings and trash nowhere but in the tree.
        m_env.insert("XDG_CONFIG_HOME", QString::fromStdString(m_tree.path("config")));
        m_env.insert("XDG_DATA_HOME", QString::fromStdString(m_tree.path("data")));
        m_env.insert("XDG_RUNTIME_DIR", QString::fromStdString(m_tree.path("runtime")));
        m_env.insert("TMPDIR", QString::fromStdString(m_tree.path("tmp")));
        m_key = "varnolt-" + std::to_string(getuid());
        m_socket = path("runtime/" + m_key + ".socket");
    }

    void TearDown() override {
        for (QProcess* p : m_started) {
            p->kill();
            p->waitForFinished(5000);
            delete p;
        }
    }

    QString path(const std::string& rel) const { return QString::fromStdString(m_tree.path(rel)); }

    QProcess* start() {
        auto* p = new QProcess;
        p->setProcessEnvironment(m_env);
        p->setWorkingDirectory(QString::fromStdString(m_tree.root()));
        p->start(m_exe, {});
        m_started.push_back(p);
        EXPECT_TRUE(p->waitForStarted(5000));
        return p;
    }

    // Whether a copy answers an activation request on the socket.
    bool answers() { return TestSupport::answersActivation(m_socket); }

    // Where the copies put their lock files, anywhere in the tree.
    std::vector<std::string> locks() const {
        std::vector<std::string> found;
        QDirIterator it(QString::fromStdString(m_tree.root()), QDir::AllEntries | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString p = it.next();
            if (p.endsWith("/" + QString::fromStdString(m_key) + ".lock"))
                found.push_back(QDir::cleanPath(p).toStdString());
        }
        return found;
    }

    std::vector<std::string> lockIn(const std::string& rel) const {
        return {QDir::cleanPath(path(rel + "/" + m_key + ".lock")).toStdString()};
    }

    TestSupport::TempTree m_tree;
    QString m_exe, m_socket;
    std::string m_key;
    QProcessEnvironment m_env;
    std::vector<QProcess*> m_started;
};

TEST_F(SingleInstance, SecondCopyActivatesTheFirstAndEnds) {
    QProcess* first = start();
    ASSERT_TRUE(answers()) << "the first copy serves activation requests";
    QProcess* second = start();
    ASSERT_TRUE(second->waitForFinished(15000)) << "the second copy ends by itself";
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_TRUE(answers());
}

TEST_F(SingleInstance, ACrashedCopyDoesNotBlockTheNextStart) {
    QProcess* first = start();
    ASSERT_TRUE(answers());
    first->kill(); // SIGKILL: no clean-up at all
    first->waitForFinished(5000);
    QProcess* next = start();
    EXPECT_FALSE(next->waitForFinished(2000)) << "the next copy keeps running";
    EXPECT_TRUE(answers()) << "and takes over the socket";
}

// A client that sends more than any message holds without ending its line
// is cut off, and the window goes on answering: what it sent is not kept.
TEST_F(SingleInstance, AnEndlessMessageIsCutOff) {
    QProcess* first = start();
    ASSERT_TRUE(answers());
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un addr = address(m_socket);
    ASSERT_EQ(connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
    const std::string block(size_t{64} * 1024, 'x');
    size_t sent = 0;
    bool cutOff = false;
    // Four megabytes at most, for ten seconds at most.
    for (int i = 0; i < 10000 && sent < (4u << 20) && !cutOff; ++i) {
        pollfd p{fd, POLLOUT, 0};
        if (poll(&p, 1, 1) != 1)
            continue;
        const ssize_t n = send(fd, block.data(), block.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0)
            sent += static_cast<size_t>(n);
        else if (errno != EAGAIN && errno != EINTR)
            cutOff = true;
    }
    if (!cutOff) {
        // Closed by the window, with no answer: the end of the stream.
        pollfd p{fd, POLLIN, 0};
        char c;
        cutOff = poll(&p, 1, 5000) == 1 && read(fd, &c, 1) <= 0;
    }
    close(fd);
    EXPECT_TRUE(cutOff) << sent << " bytes sent";
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_TRUE(answers());
}

// The socket's old name in the shared temporary directory may be taken by
// anyone; a server there that swallows requests sees none of them.
TEST_F(SingleInstance, AServerOnTheSharedTemporaryNameIsNotUsed) {
    const int squatter = bound(path("tmp/" + m_key));
    ASSERT_GE(squatter, 0);
    ASSERT_EQ(listen(squatter, 4), 0);
    QProcess* first = start();
    ASSERT_TRUE(answers()) << "the first copy starts and serves in its private directory";
    QProcess* second = start();
    ASSERT_TRUE(second->waitForFinished(15000));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_FALSE(called(squatter)) << "nobody connected to the squatter";
    close(squatter);
}

// A first copy that holds the lock but does not answer (here: stopped) does
// not keep a later copy from running, and keeps its lock and socket.
TEST_F(SingleInstance, AFirstCopyThatDoesNotAnswerLetsTheNextOneRun) {
    QProcess* first = start();
    ASSERT_TRUE(answers());
    ASSERT_EQ(kill(static_cast<pid_t>(first->processId()), SIGSTOP), 0);
    QProcess* second = start();
    EXPECT_FALSE(second->waitForFinished(8000)) << "the second copy gave up waiting and runs";
    // Once the first copy answers again, the second one is no longer waiting for it.
    ASSERT_EQ(kill(static_cast<pid_t>(first->processId()), SIGCONT), 0);
    ASSERT_TRUE(answers());
    EXPECT_FALSE(second->waitForFinished(2000)) << "the second copy still runs";
    EXPECT_EQ(locks(), lockIn("runtime"));
    QProcess* third = start();
    ASSERT_TRUE(third->waitForFinished(15000)) << "a third copy hands over to the first";
    EXPECT_EQ(third->exitCode(), 0);
}

// Another user's server on our socket's name, with the lock held by a live
// process: the copy connects, sees whose server it is, sends nothing and runs.
TEST_F(SingleInstance, AnotherUsersServerGetsNoRequest) {
    QLockFile lock(path("runtime/" + m_key + ".lock"));
    lock.setStaleLockTime(0);
    ASSERT_TRUE(lock.tryLock(0));
    const int fd = bound(m_socket);
    ASSERT_GE(fd, 0);
    // The server's user is the one that calls listen().
    const int listened = asOtherUser([fd] { return listen(fd, 4) == 0 ? 0 : 1; });
    if (listened < 0) {
        close(fd);
        GTEST_SKIP() << "needs root to act as another user";
    }
    ASSERT_EQ(listened, 0);
    QProcess* copy = start();
    for (int waited = 0; waited < 10000 && !called(fd); waited += 100)
        QThread::msleep(100);
    ASSERT_TRUE(called(fd)) << "the copy did try the server";
    const int conn = accept(fd, nullptr, nullptr);
    ASSERT_GE(conn, 0);
    EXPECT_EQ(readAll(conn, 3000), "") << "but sent it nothing";
    EXPECT_FALSE(copy->waitForFinished(1000)) << "and runs on its own";
    close(conn);
    close(fd);
}

// A client of another user is not answered and activates nothing.
TEST_F(SingleInstance, AClientOfAnotherUserIsNotAnswered) {
    QProcess* first = start();
    ASSERT_TRUE(answers());
    const sockaddr_un addr = address(m_socket);
    const int got = asOtherUser([&addr] {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        if (connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0)
            return 2;
        // The copy may already have closed the connection: the request then fails.
        send(fd, "activate\n", 9, MSG_NOSIGNAL);
        return readAll(fd, 3000).empty() ? 0 : 1;
    });
    if (got < 0)
        GTEST_SKIP() << "needs root to act as another user";
    EXPECT_EQ(got, 0) << "1: answered, 2: could not connect";
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_TRUE(answers()) << "and the first copy still serves its own user";
}

// Where the lock and the socket go when the runtime directory is not
// private, and what happens when the temporary directory's private place is
// not private either: then no lock is taken and every copy runs on its own.
struct PlaceCase {
    const char* name;
    bool needsRoot;
    bool fallback; // the private directory in the temporary directory is used
    std::function<void(TestSupport::TempTree&, QProcessEnvironment&, const std::string& own)>
        prepare; // Own: that private directory's name relative to the tree
};

void PrintTo(const PlaceCase& placeCase, std::ostream* out) {
    *out << placeCase.name;
}

class PrivatePlace : public SingleInstance, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(PrivatePlace, IsUsedOnlyWhenItIsOurs) {
    const PlaceCase& c = GetParam();
    if (c.needsRoot && geteuid() != 0)
        GTEST_SKIP() << "needs root to give a directory to another user";
    const std::string own = "tmp/" + m_key + ".d";
    c.prepare(m_tree, m_env, own);
    QProcess* first = start();
    if (c.fallback) {
        m_socket = path(own + "/" + m_key + ".socket");
        ASSERT_TRUE(answers()) << "the first copy serves in " << own;
        struct stat st {};
        ASSERT_EQ(lstat(m_tree.path(own).c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        QProcess* second = start();
        ASSERT_TRUE(second->waitForFinished(15000)) << "the second copy hands over";
        EXPECT_EQ(second->exitCode(), 0);
        EXPECT_EQ(locks(), lockIn(own));
    } else {
        QProcess* second = start();
        EXPECT_FALSE(second->waitForFinished(4000)) << "the second copy runs on its own";
        EXPECT_EQ(first->state(), QProcess::Running);
        EXPECT_EQ(locks(), std::vector<std::string>{}) << "no lock in a place that is not private";
    }
}

void giveAway(TestSupport::TempTree& tree, const std::string& rel) {
    ASSERT_EQ(chown(tree.path(rel).c_str(), kOtherUser, kOtherUser), 0);
}

const PlaceCase kPlaces[] = {
    {"RuntimeOpenToGroup", false, true,
     [](auto& tree, auto&, auto&) { tree.setMode("runtime", 0750); }},
    {"RuntimeOpenToAll", false, true,
     [](auto& tree, auto&, auto&) { tree.setMode("runtime", 01777); }},
    {"RuntimeIsALink", false, true,
     [](auto& tree, auto& env, auto&) {
         tree.link("runtime-link", tree.path("runtime"));
         env.insert("XDG_RUNTIME_DIR", QString::fromStdString(tree.path("runtime-link")));
     }},
    {"RuntimeOfAnotherUser", true, true,
     [](auto& tree, auto&, auto&) { giveAway(tree, "runtime"); }},
    {"RuntimeNotSet", false, true, [](auto&, auto& env, auto&) { env.remove("XDG_RUNTIME_DIR"); }},
    {"RuntimeRelative", false, true,
     [](auto&, auto& env, auto&) { env.insert("XDG_RUNTIME_DIR", "runtime"); }},
    {"OwnOpenToGroup", false, false,
     [](auto& tree, auto& env, auto& own) {
         env.remove("XDG_RUNTIME_DIR");
         tree.dir(own);
         tree.setMode(own, 0750);
     }},
    {"OwnIsALink", false, false,
     [](auto& tree, auto& env, auto& own) {
         env.remove("XDG_RUNTIME_DIR");
         tree.link(own, tree.path("runtime"));
     }},
    {"OwnIsAFile", false, false,
     [](auto& tree, auto& env, auto& own) {
         env.remove("XDG_RUNTIME_DIR");
         tree.file(own);
     }},
    {"OwnOfAnotherUser", true, false,
     [](auto& tree, auto& env, auto& own) {
         env.remove("XDG_RUNTIME_DIR");
         tree.dir(own);
         tree.setMode(own, 0700);
         giveAway(tree, own);
     }},
};

INSTANTIATE_TEST_SUITE_P(SingleInstance, PrivatePlace, ::testing::ValuesIn(kPlaces),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

} // namespace
