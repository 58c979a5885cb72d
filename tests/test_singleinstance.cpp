// Two real copies of the program: the second one hands over to the first
// and ends; a copy that crashed does not block the next start.

#include "support/temptree.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// The fixture copies the program into a temporary tree and points HOME, XDG_RUNTIME_DIR and TMPDIR
// of every copy into that tree, so the copies started by one test meet each other's socket and
// nothing from the user's own session.
class SingleInstance : public ::testing::Test {
protected:
    void SetUp() override {
        Exe = QString::fromStdString(Tree.Path("varnolt"));
        // QFile::copy does not overwrite, so the copy succeeds only because each test gets a fresh
        // Tree; the owner-only permissions then make the copy runnable.
        ASSERT_TRUE(QFile::copy(QStringLiteral(VARNOLT_EXE), Exe));
        QFile::setPermissions(Exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        Tree.Dir("runtime");
        // The XDG base directory rules expect the runtime directory to be owned by the user with
        // mode 0700.
        Tree.Mode("runtime", 0700);
        Tree.Dir("tmp");
        Env = QProcessEnvironment::systemEnvironment();
        Env.insert("QT_QPA_PLATFORM", "offscreen");
        Env.insert("HOME", QString::fromStdString(Tree.Root()));
        Env.insert("XDG_RUNTIME_DIR", QString::fromStdString(Tree.Path("runtime")));
        Env.insert("TMPDIR", QString::fromStdString(Tree.Path("tmp")));
        // Answers connects to this name: the tmp directory given as TMPDIR, then "varnolt-", then
        // the numeric user id, e.g. uid 1000 gives tmp/varnolt-1000.
        Socket = QString::fromStdString(Tree.Path("tmp/varnolt-")) + QString::number(getuid());
    }

    // Every copy that was started is killed and waited for up to 5 s before its QProcess is freed,
    // so no copy outlives its test even when an assertion ended the test early.
    void TearDown() override {
        for (QProcess* p : Started) {
            p->kill();
            p->waitForFinished(5000);
            delete p;
        }
    }

    // The process is recorded before waitForStarted, so TearDown reaps it even when starting
    // fails.
    QProcess* Start() {
        auto* p = new QProcess;
        p->setProcessEnvironment(Env);
        p->setWorkingDirectory(QString::fromStdString(Tree.Root()));
        p->start(Exe, {});
        Started.push_back(p);
        EXPECT_TRUE(p->waitForStarted(5000));
        return p;
    }

    // Whether a copy answers an activation request on the socket.
    bool Answers(int TimeoutMs = 10000) {
        // Only the 100 ms sleeps count towards TimeoutMs; each round can also spend up to 500 ms
        // connecting plus the write and read waits, so the real time can be several times the
        // timeout.
        for (int waited = 0; waited < TimeoutMs; waited += 100) {
            QLocalSocket s;
            s.connectToServer(Socket);
            if (s.waitForConnected(500)) {
                s.write("activate\n");
                s.waitForBytesWritten(1000);
                // Reads until a whole line is there or 2 s pass without data; only the exact line
                // "ok\n" counts as an answer.
                while (!s.canReadLine() && s.waitForReadyRead(2000)) {
                }
                if (s.readLine() == "ok\n")
                    return true;
            }
            QThread::msleep(100);
        }
        return false;
    }

    testsupport::TTempTree Tree;
    QString Exe, Socket;
    QProcessEnvironment Env;
    std::vector<QProcess*> Started;
};

TEST_F(SingleInstance, SecondCopyActivatesTheFirstAndEnds) {
    QProcess* first = Start();
    ASSERT_TRUE(Answers()) << "the first copy serves activation requests";
    QProcess* second = Start();
    // The second copy must hand over and exit by itself within 15 s, normally and with code 0,
    // while the first keeps running and still answers.
    ASSERT_TRUE(second->waitForFinished(15000)) << "the second copy ends by itself";
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_TRUE(Answers());
}

TEST_F(SingleInstance, ACrashedCopyDoesNotBlockTheNextStart) {
    QProcess* first = Start();
    ASSERT_TRUE(Answers());
    first->kill(); // SIGKILL: no clean-up at all
    first->waitForFinished(5000);
    QProcess* next = Start();
    // Still running after 2 s is taken as staying up: the socket left behind by the killed copy
    // must not make it hand over to a server that is gone.
    EXPECT_FALSE(next->waitForFinished(2000)) << "the next copy keeps running";
    EXPECT_TRUE(Answers()) << "and takes over the socket";
}

} // namespace
