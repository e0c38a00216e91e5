// Mutating commands against real repositories: the argument list each one runs and its effect.
#include "GitRecorder.h"
#include "engine/GitRunnerConfig.h"
#include "engine/GitService.h"
#include "engine/discardedChanges.h"
#include "engine/gitText.h"
#include "settings/AppSettings.h"
#include "support/AwaitTask.h"
#include "support/RepoFixture.h"
#include "support/TestEnvironment.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace tolvane;

namespace {

template <typename T> std::optional<GitError> errorOf(QCoro::Task<T> task) {
    try {
        test::await(std::move(task));
    } catch (const GitError& error) {
        return error;
    }
    return std::nullopt;
}

// Points the temporary folder at a fresh directory for one test, so leftovers can be counted.
class ScopedTempDir {
public:
    ScopedTempDir() : m_old(qgetenv("TMPDIR")) { qputenv("TMPDIR", m_dir.path().toUtf8()); }
    explicit ScopedTempDir(const QString& path) : m_old(qgetenv("TMPDIR")) {
        qputenv("TMPDIR", path.toUtf8());
    }
    ~ScopedTempDir() {
        if (m_old.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_old);
    }
    QStringList entries() const {
        return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_old;
};

} // namespace

class TestGitCommands : public QObject {
    Q_OBJECT

    test::TestEnvironment m_environment;

private Q_SLOTS:
    void cleanup() {
        AppSettings::remove(SettingsKey::enforceNoreplyEmail);
        AppSettings::remove(SettingsKey::noreplyEmail);
    }

    void unstageResetsBothSidesOfRename() {
        test::RepoFixture repo;
        repo.writeFile(QStringLiteral("old.txt"), "x\n");
        repo.writeFile(QStringLiteral("-dash.txt"), "d\n");
        repo.commitAll(QStringLiteral("base"));
        repo.git({"mv", "old.txt", "new.txt"});
        repo.writeFile(QStringLiteral("-dash.txt"), "d2\n");
        repo.git({"add", "--", "-dash.txt"});

        test::GitRecorder recorder;
        GitService git(repo.path());
        test::await(git.unstage(QStringLiteral("new.txt"), QStringLiteral("old.txt")));
        test::await(git.unstage(QStringLiteral("-dash.txt")));
        QCOMPARE(recorder.calls(),
                 (QList<QStringList>{{"reset", "HEAD", "--", "old.txt", "new.txt"},
                                     {"reset", "HEAD", "--", "-dash.txt"}}));
        QString status;
        repo.gitStatus({"status", "--porcelain"}, &status);
        QCOMPARE(status, QStringLiteral("M -dash.txt\n D old.txt\n?? new.txt"));
    }

    void commitWritesNoreplyAddressFirst() {
        test::RepoFixture repo;
        repo.commitAll(QStringLiteral("base"));
        AppSettings::setEnforceNoreplyEmail(true);
        AppSettings::setNoreplyEmail(QStringLiteral("123+me@users.noreply.github.com"));
        repo.writeFile(QStringLiteral("a.txt"), "a\n");
        repo.git({"add", "a.txt"});

        // Let the repository's configuration decide the address, as it does for users.
        const QByteArray authorEmail = qgetenv("GIT_AUTHOR_EMAIL");
        const QByteArray committerEmail = qgetenv("GIT_COMMITTER_EMAIL");
        qunsetenv("GIT_AUTHOR_EMAIL");
        qunsetenv("GIT_COMMITTER_EMAIL");
        const auto restore = qScopeGuard([&] {
            qputenv("GIT_AUTHOR_EMAIL", authorEmail);
            qputenv("GIT_COMMITTER_EMAIL", committerEmail);
        });
        test::GitRecorder recorder;
        test::await(GitService(repo.path()).commit(QStringLiteral("Subject\n\nBody")));
        QCOMPARE(recorder.calls(),
                 (QList<QStringList>{{"config", "user.email", "123+me@users.noreply.github.com"},
                                     {"commit", "-m", "Subject\n\nBody"}}));
        QCOMPARE(repo.git({"log", "-1", "--format=%ae%n%B"}),
                 QStringLiteral("123+me@users.noreply.github.com\nSubject\n\nBody"));
        QCOMPARE(repo.git({"config", "--local", "user.email"}),
                 QStringLiteral("123+me@users.noreply.github.com"));

        // With the rule on but no address there is nothing to write.
        AppSettings::setNoreplyEmail(QString());
        repo.writeFile(QStringLiteral("b.txt"), "b\n");
        repo.git({"add", "b.txt"});
        recorder.clear();
        test::await(GitService(repo.path()).commitWithMessage(QStringLiteral("again")));
        QCOMPARE(recorder.calls(), (QList<QStringList>{{"commit", "-m", "again"}}));

        AppSettings::setEnforceNoreplyEmail(false);
        AppSettings::setNoreplyEmail(QStringLiteral("x@users.noreply.github.com"));
        recorder.clear();
        QVERIFY(errorOf(GitService(repo.path()).commit(QStringLiteral("nothing staged"))));
        QCOMPARE(recorder.calls(), (QList<QStringList>{{"commit", "-m", "nothing staged"}}));
    }

    void failingConfigPreventsCommit() {
        test::RepoFixture repo;
        repo.commitAll(QStringLiteral("base"));
        repo.writeFile(QStringLiteral("a.txt"), "a\n");
        repo.git({"add", "a.txt"});
        // A stale lock makes git refuse to write the configuration.
        repo.writeFile(QStringLiteral(".git/config.lock"), "");
        AppSettings::setEnforceNoreplyEmail(true);
        AppSettings::setNoreplyEmail(QStringLiteral("me@users.noreply.github.com"));
        const QString before = repo.head();
        const auto error = errorOf(GitService(repo.path()).commit(QStringLiteral("blocked")));
        QVERIFY(error);
        QVERIFY2(error->message().contains(QStringLiteral("lock")), qPrintable(error->message()));
        QCOMPARE(repo.head(), before);
    }

    void popCommitReturnsTrimmedMessage() {
        test::RepoFixture repo;
        const QString base = repo.commitAll(QStringLiteral("base"));
        repo.writeFile(QStringLiteral("a.txt"), "a\n");
        repo.git({"add", "a.txt"});
        repo.git({"commit", "-q", "--cleanup=verbatim", "-m", "Subject\n\nBody\n\n"});
        QCOMPARE(repo.git({"log", "-1", "--format=%B"}).endsWith("Body"), true);

        test::GitRecorder recorder;
        QCOMPARE(test::await(GitService(repo.path()).popCommit()),
                 QStringLiteral("Subject\n\nBody"));
        QCOMPARE(recorder.calls(),
                 (QList<QStringList>{{"log", "-1", "--format=%B"}, {"reset", "--soft", "HEAD~1"}}));
        QCOMPARE(repo.head(), base);
        QString status;
        repo.gitStatus({"status", "--porcelain"}, &status);
        QCOMPARE(status, QStringLiteral("A  a.txt"));

        // The root commit has no parent to go back to: the message was read, the reset fails.
        QVERIFY(errorOf(GitService(repo.path()).popCommit()));
        QCOMPARE(repo.head(), base);

        test::RepoFixture empty;
        recorder.clear();
        QVERIFY(errorOf(GitService(empty.path()).popCommit()));
        QCOMPARE(recorder.calls().size(), 1);
    }

    // A remote-tracking branch is deleted on the remote its ref belongs to, even when that
    // remote's name holds a slash and another remote is named by its first part, and only while
    // the remote still has the tip we saw.
    void remoteBranches() {
        test::RepoFixture repo;
        const QString base = repo.commitAll(QStringLiteral("base"));
        const QString origin = repo.addBareOrigin();
        repo.git({"push", "-q", "origin", "HEAD:refs/heads/topic", "HEAD:refs/heads/moved"});
        test::RepoFixture fork(QStringLiteral("fork.git"), test::RepoFixture::Kind::Bare);
        test::RepoFixture plain(QStringLiteral("plain.git"), test::RepoFixture::Kind::Bare);
        repo.git({"remote", "add", "fork/alice", fork.path()});
        repo.git({"remote", "add", "fork", plain.path()});
        repo.git({"push", "-q", "fork/alice", "HEAD:refs/heads/topic"});
        repo.git({"push", "-q", "fork", "HEAD:refs/heads/alice/topic"});
        repo.git({"fetch", "-q", "origin"});
        repo.git({"fetch", "-q", "fork/alice"});

        test::GitRecorder recorder;
        GitService git(repo.path());
        test::await(git.checkoutRemote(QStringLiteral("origin/topic"), QStringLiteral("local")));
        QCOMPARE(repo.git({"branch", "--show-current"}), QStringLiteral("local"));
        QCOMPARE(recorder.calls().constFirst(),
                 (QStringList{"checkout", "-b", "local", "refs/remotes/origin/topic", "--"}));
        const auto pushes = [&] {
            QList<QStringList> calls = recorder.calls();
            calls.removeIf([](const QStringList& call) { return call.value(0) != u"push"; });
            return calls;
        };
        test::await(git.deleteRemoteBranch(QStringLiteral("origin/topic")));
        QCOMPARE(pushes(), (QList<QStringList>{
                               {"push", "--force-with-lease=refs/heads/topic:" + base, "--delete",
                                "--end-of-options", "origin", "refs/heads/topic"}}));
        QCOMPARE(repo.git({"branch", "--list", "topic"}, origin), QString());
        // Gone here too now: nothing is pushed for it again.
        QVERIFY(errorOf(git.deleteRemoteBranch(QStringLiteral("origin/topic"))));
        QCOMPARE(pushes().size(), 1);

        test::await(git.deleteRemoteBranch(QStringLiteral("fork/alice/topic")));
        QCOMPARE(pushes().last().mid(4), (QStringList{"fork/alice", "refs/heads/topic"}));
        QCOMPARE(repo.git({"branch", "--list", "topic"}, fork.path()), QString());
        QCOMPARE(repo.git({"branch", "--list", "alice/topic"}, plain.path()),
                 QStringLiteral("alice/topic"));

        // Someone pushed to the branch since we fetched it: it stays, with that commit.
        const QString newer =
            repo.git({"commit-tree", "-p", base, "-m", "newer", base + "^{tree}"}, origin);
        repo.git({"update-ref", "refs/heads/moved", newer}, origin);
        const std::optional<GitError> stale =
            errorOf(git.deleteRemoteBranch(QStringLiteral("origin/moved")));
        QVERIFY(stale);
        QVERIFY2(stale->message().contains(QStringLiteral("stale info")),
                 qPrintable(stale->message()));
        QCOMPARE(repo.git({"rev-parse", "refs/heads/moved"}, origin), newer);
    }

    void mergeWithAndWithoutCommit() {
        test::RepoFixture repo;
        repo.commitAll(QStringLiteral("base"));
        repo.git({"checkout", "-q", "-b", "feature"});
        repo.writeFile(QStringLiteral("f.txt"), "f\n");
        const QString feature = repo.commitAll(QStringLiteral("feature"));
        repo.git({"checkout", "-q", "main"});
        const QString main = repo.head();

        test::GitRecorder recorder;
        GitService git(repo.path());
        test::await(git.merge(QStringLiteral("feature"), true));
        QCOMPARE(repo.head(), main);
        QCOMPARE(repo.git({"rev-parse", "MERGE_HEAD"}), feature);
        repo.git({"merge", "--abort"});

        const QString output = test::await(git.merge(QStringLiteral("feature"), false));
        QVERIFY2(output.contains(QStringLiteral("f.txt")), qPrintable(output));
        QCOMPARE(repo.git({"log", "-1", "--format=%P"}), main + " " + feature);
        QCOMPARE(
            recorder.calls(),
            (QList<QStringList>{{"merge", "--no-ff", "--no-commit", "--end-of-options", "feature"},
                                {"merge", "--no-ff", "--end-of-options", "feature"}}));
    }

    void tagsLightweightAndAnnotated() {
        test::RepoFixture repo;
        const QString first = repo.commitAll(QStringLiteral("first"));
        repo.commitAll(QStringLiteral("second"));

        test::GitRecorder recorder;
        GitService git(repo.path());
        test::await(git.createTag(QStringLiteral("light"), QString()));
        test::await(git.createTag(QStringLiteral("plain")));
        test::await(git.createTag(QStringLiteral("v1.0"), QStringLiteral("Release"), first));
        QCOMPARE(recorder.calls(),
                 (QList<QStringList>{{"tag", "light"},
                                     {"tag", "plain"},
                                     {"tag", "-a", "v1.0", "-m", "Release", first}}));
        QCOMPARE(repo.git({"cat-file", "-t", "light"}), QStringLiteral("commit"));
        QCOMPARE(repo.git({"cat-file", "-t", "v1.0"}), QStringLiteral("tag"));
        QCOMPARE(repo.git({"rev-parse", "v1.0^{commit}"}), first);
        QCOMPARE(repo.git({"rev-parse", "light"}), repo.head());
        QVERIFY(errorOf(git.createTag(QStringLiteral("light"))));
    }

    void worktreesAddAndRemove() {
        test::RepoFixture repo;
        repo.commitAll(QStringLiteral("base"));
        repo.git({"branch", "existing"});
        const QString both = repo.siblingPath(QStringLiteral("both"));
        const QString onBranch = repo.siblingPath(QStringLiteral("on branch"));
        const QString detached = repo.siblingPath(QStringLiteral("detached"));

        test::GitRecorder recorder;
        GitService git(repo.path());
        test::await(git.worktreeAdd(both, QStringLiteral("existing"), QStringLiteral("fresh")));
        test::await(git.worktreeAdd(onBranch, QStringLiteral("existing"), QString()));
        test::await(git.worktreeAdd(detached));
        QCOMPARE(repo.git({"branch", "--show-current"}, both), QStringLiteral("fresh"));
        QCOMPARE(repo.git({"branch", "--show-current"}, onBranch), QStringLiteral("existing"));

        // An untracked file makes the plain removal refuse.
        QFile dirty(detached + "/dirty.txt");
        QVERIFY(dirty.open(QIODevice::WriteOnly));
        dirty.close();
        QVERIFY(errorOf(git.worktreeRemove(detached, false)));
        test::await(git.worktreeRemove(detached, true));
        QVERIFY(!QFileInfo::exists(detached));
        QCOMPARE(recorder.calls(),
                 (QList<QStringList>{{"worktree", "add", "-b", "fresh", both},
                                     {"worktree", "add", onBranch, "existing"},
                                     {"worktree", "add", detached},
                                     {"worktree", "remove", detached},
                                     {"worktree", "remove", "--force", detached}}));
    }

    void stripsCredentialsOnlyFromGitHubHttps_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("pushUrl");         // empty: none
        QTest::addColumn<QString>("insteadOf");       // empty: no rule; else the rule's replacement
        QTest::addColumn<QString>("expectedUrl");     // empty: left alone
        QTest::addColumn<QString>("expectedPushUrl"); // empty: left alone
        QTest::newRow("user and token")
            << QStringLiteral("https://me:ghp_secret@github.com/owner/repo.git") << QString()
            << QString() << QStringLiteral("https://github.com/owner/repo.git") << QString();
        QTest::newRow("token as user")
            << QStringLiteral("https://ghp_x@github.com/o/r") << QString() << QString()
            << QStringLiteral("https://github.com/o/r") << QString();
        QTest::newRow("port query and fragment dropped")
            << QStringLiteral("https://u:p@github.com:443/o/r.git?x=1#f") << QString() << QString()
            << QStringLiteral("https://github.com/o/r.git") << QString();
        QTest::newRow("no credentials") << QStringLiteral("https://github.com/o/r.git") << QString()
                                        << QString() << QString() << QString();
        QTest::newRow("ssh") << QStringLiteral("ssh://git@github.com/o/r.git") << QString()
                             << QString() << QString() << QString();
        QTest::newRow("scp-like") << QStringLiteral("git@github.com:o/r.git") << QString()
                                  << QString() << QString() << QString();
        QTest::newRow("other host") << QStringLiteral("https://u:p@gitlab.com/o/r.git") << QString()
                                    << QString() << QString() << QString();
        QTest::newRow("plain http") << QStringLiteral("http://u:p@github.com/o/r.git") << QString()
                                    << QString() << QString() << QString();
        QTest::newRow("look-alike host") << QStringLiteral("https://u:p@github.com.evil/o/r")
                                         << QString() << QString() << QString() << QString();
        QTest::newRow("push URL") << QStringLiteral("https://github.com/o/r.git")
                                  << QStringLiteral("https://me:ghp_push@github.com/o/r.git")
                                  << QString() << QString()
                                  << QStringLiteral("https://github.com/o/r.git");
        QTest::newRow("both") << QStringLiteral("https://a@github.com/o/r")
                              << QStringLiteral("https://b:c@github.com/o/p") << QString()
                              << QStringLiteral("https://github.com/o/r")
                              << QStringLiteral("https://github.com/o/p");
        // The token sits in the rule, not in the origin's own values: nothing to rewrite there.
        QTest::newRow("token in an insteadOf rule")
            << QStringLiteral("https://github.com/o/r.git") << QString()
            << QStringLiteral("https://ghp_rule@github.com/") << QString() << QString();
    }
    void stripsCredentialsOnlyFromGitHubHttps() {
        QFETCH(QString, url);
        QFETCH(QString, pushUrl);
        QFETCH(QString, insteadOf);
        QFETCH(QString, expectedUrl);
        QFETCH(QString, expectedPushUrl);
        test::RepoFixture repo;
        repo.git({"remote", "add", "origin", url});
        if (!pushUrl.isEmpty())
            repo.git({"config", "remote.origin.pushurl", pushUrl});
        if (!insteadOf.isEmpty())
            repo.git({"config", "url." + insteadOf + ".insteadOf", "https://github.com/"});
        test::GitRecorder recorder;
        const bool rewritten = test::await(GitService(repo.path()).stripCredentialsFromOriginURL());
        QCOMPARE(rewritten, !expectedUrl.isEmpty() || !expectedPushUrl.isEmpty());
        QCOMPARE(recorder.calls().value(0),
                 (QStringList{"config", "--local", "--get-all", "remote.origin.url"}));
        if (!rewritten)
            QCOMPARE(recorder.calls().size(), 2); // the two reads
        QCOMPARE(repo.git({"config", "--get-all", "remote.origin.url"}),
                 expectedUrl.isEmpty() ? url : expectedUrl);
        QString storedPush;
        repo.gitStatus({"config", "--get-all", "remote.origin.pushurl"}, &storedPush);
        QCOMPARE(storedPush, expectedPushUrl.isEmpty() ? pushUrl : expectedPushUrl);
    }

    void stripCredentialsWithoutOrigin() {
        test::RepoFixture repo;
        QVERIFY(!test::await(GitService(repo.path()).stripCredentialsFromOriginURL()));
    }

    void patchesStageUnstageAndDiscard() {
        test::RepoFixture repo;
        repo.writeFile(QStringLiteral("-dash.txt"), "one\ntwo\nthree\n");
        repo.commitAll(QStringLiteral("base"));
        repo.writeFile(QStringLiteral("-dash.txt"), "one\nTWO\nthree\n");
        const QString patch = repo.git({"diff", "--", "-dash.txt"}) + "\n";

        ScopedTempDir temp;
        test::GitRecorder recorder;
        GitService git(repo.path());
        test::await(git.applyPatch(patch));
        QCOMPARE(repo.git({"diff", "--cached", "--", "-dash.txt"}) + "\n", patch);
        test::await(git.unapplyPatch(patch));
        QCOMPARE(repo.git({"diff", "--cached"}), QString());
        test::await(git.discardPatch(patch));
        QCOMPARE(repo.readFile(QStringLiteral("-dash.txt")), QByteArray("one\ntwo\nthree\n"));
        QCOMPARE(temp.entries(), QStringList());

        const QList<QStringList> calls = recorder.calls();
        QCOMPARE(calls.size(), 3);
        const QRegularExpression name(
            QStringLiteral("^gitclient_[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-"
                           "[0-9A-F]{12}\\.patch$"));
        QStringList files;
        for (const QStringList& call : calls) {
            const QFileInfo file(call.last());
            QCOMPARE(file.absolutePath(), temp.path());
            QVERIFY2(name.match(file.fileName()).hasMatch(), qPrintable(file.fileName()));
            files.append(file.fileName());
        }
        QCOMPARE(calls[0].mid(0, 3), (QStringList{"apply", "--cached", "--"}));
        QCOMPARE(calls[1].mid(0, 4), (QStringList{"apply", "--cached", "--reverse", "--"}));
        QCOMPARE(calls[2].mid(0, 3), (QStringList{"apply", "--reverse", "--"}));
        files.removeDuplicates();
        QCOMPARE(files.size(), 3);
    }

    // Each way of discarding (a file, everything, a hunk) loses exactly what the save restores,
    // byte for byte, and the save outlives git's garbage collection.
    void discardedChangesComeBackByteForByte() {
        test::RepoFixture repo;
        const QByteArray binaryBefore("\x00\x01\xff\r\n\x00", 6);
        repo.writeFile(QStringLiteral("crlf.txt"), "one\r\ntwo\r\nthree\r\n");
        repo.writeFile(QStringLiteral("open.txt"), "alpha\nbeta");
        repo.writeFile(QStringLiteral("sub/blob.bin"), binaryBefore);
        repo.writeFile(QStringLiteral("gone.txt"), "kept\n");
        repo.commitAll(QStringLiteral("base"));
        const QByteArray crlf("one\r\nTWO\r\nthree\r\n");
        const QByteArray open("alpha\nBETA");
        const QByteArray binary("\x00\x02\xfe", 3);
        repo.writeFile(QStringLiteral("crlf.txt"), crlf);
        repo.writeFile(QStringLiteral("open.txt"), open);
        repo.writeFile(QStringLiteral("sub/blob.bin"), binary);
        QVERIFY(QFile::remove(repo.path() + QStringLiteral("/gone.txt")));
        ScopedTempDir temp;
        GitService git(repo.path());
        const QStringList all{"crlf.txt", "open.txt", "sub/blob.bin", "gone.txt"};
        const QString statusBefore = repo.git({"status", "--porcelain"});

        // Everything at once, as "Discard All" does.
        DiscardSave save = test::await(saveBeforeDiscard(git, QStringLiteral("All"), all));
        QCOMPARE(repo.git({"status", "--porcelain"}), statusBefore); // nothing touched yet
        repo.git({"restore", "."});
        test::await(completeDiscardSave(git, save));
        QCOMPARE(repo.git({"status", "--porcelain"}), QString());
        repo.git({"gc", "--prune=now", "--quiet"});
        QList<DiscardedChange> saved = test::await(listDiscardedChanges(git));
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved[0].description, QStringLiteral("All"));
        QCOMPARE(saved[0].paths, all);
        QVERIFY(saved[0].ref.startsWith(QStringLiteral("refs/tolvane/discarded/")));
        QVERIFY(qAbs(saved[0].time - QDateTime::currentSecsSinceEpoch()) < 600);
        test::await(restoreDiscardedChange(git, saved[0].ref));
        QCOMPARE(repo.readFile(QStringLiteral("crlf.txt")), crlf);
        QCOMPARE(repo.readFile(QStringLiteral("open.txt")), open);
        QCOMPARE(repo.readFile(QStringLiteral("sub/blob.bin")), binary);
        QVERIFY(!QFile::exists(repo.path() + QStringLiteral("/gone.txt")));
        QCOMPARE(repo.git({"status", "--porcelain"}), statusBefore);
        // A second restore no longer fits and changes nothing.
        QVERIFY(errorOf(restoreDiscardedChange(git, saved[0].ref)).has_value());
        QCOMPARE(repo.readFile(QStringLiteral("crlf.txt")), crlf);

        // One hunk of the CRLF file, through the hunk discard's own command.
        const QString patch = decodeGitBytes(repo.gitOutput({"diff", "--", "crlf.txt"}));
        save = test::await(saveBeforeDiscard(git, QStringLiteral("1 hunk"), {"crlf.txt"}));
        test::await(git.discardPatch(patch));
        test::await(completeDiscardSave(git, save));
        QCOMPARE(repo.readFile(QStringLiteral("crlf.txt")), QByteArray("one\r\ntwo\r\nthree\r\n"));
        saved = test::await(listDiscardedChanges(git));
        QCOMPARE(saved.size(), 2);
        QCOMPARE(saved[0].description, QStringLiteral("1 hunk"));
        QCOMPARE(repo.git({"diff", "--stat", saved[0].hash + "^", saved[0].hash}).count('\n'), 1);
        test::await(restoreDiscardedChange(git, saved[0].ref));
        QCOMPARE(repo.readFile(QStringLiteral("crlf.txt")), crlf);

        // A discard that failed lost nothing and leaves no save behind.
        save = test::await(saveBeforeDiscard(git, QStringLiteral("none"), {"open.txt"}));
        test::await(completeDiscardSave(git, save));
        QCOMPARE(test::await(listDiscardedChanges(git)).size(), 2);

        // Only the newest saves are kept.
        test::await(pruneDiscardedChanges(git, 1));
        saved = test::await(listDiscardedChanges(git));
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved[0].description, QStringLiteral("1 hunk"));
        QCOMPARE(temp.entries(), QStringList());
        // The user's index was never written with the saves' content.
        QCOMPARE(repo.git({"diff", "--cached", "--name-only"}), QString());
    }

    void patchFilesArePrivateAndKeepTheirBytes() {
        test::RepoFixture repo;
        repo.writeFile(QStringLiteral("latin1.txt"), "caf\xe9\nb\n");
        repo.commitAll(QStringLiteral("base"));
        repo.writeFile(QStringLiteral("latin1.txt"), "caf\xe9\nB\n");
        QString raw;
        // The patch as git's bytes, kept lossless the way the runner hands them over.
        QProcess diff;
        diff.setWorkingDirectory(repo.path());
        diff.start(QStringLiteral("/usr/bin/git"), {QStringLiteral("diff")});
        QVERIFY(diff.waitForFinished());
        const QByteArray bytes = diff.readAllStandardOutput();
        QVERIFY(bytes.contains("caf\xe9"));
        const QString patch = decodeGitBytes(bytes);

        // A git in front of the real one notes the permission bits of the file it is given.
        QTemporaryDir probeDir;
        const QString modes = probeDir.filePath(QStringLiteral("modes"));
        const QString script = probeDir.filePath(QStringLiteral("git"));
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\nfor last; do :; done\nstat -c %a \"$last\" >> '" + modes.toUtf8() +
                   "'\nexec /usr/bin/git \"$@\"\n");
        file.close();
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        GitRunnerConfig config = GitRunnerConfig::current();
        config.gitExecutable = script;
        GitRunnerConfig::set(config);
        const auto restore = qScopeGuard([] { GitRunnerConfig::set(GitRunnerConfig{}); });

        ScopedTempDir temp;
        test::await(GitService(repo.path()).applyPatch(patch));
        QFile recorded(modes);
        QVERIFY(recorded.open(QIODevice::ReadOnly));
        QCOMPARE(recorded.readAll(), QByteArray("600\n"));
        QCOMPARE(repo.git({"diff", "--cached", "--stat"}).isEmpty(), false);
        QCOMPARE(repo.git({"diff"}), QString());
        QCOMPARE(temp.entries(), QStringList());
    }

    void stalePatchFailsWithGitsTextAndLeavesNoFile() {
        test::RepoFixture repo;
        repo.writeFile(QStringLiteral("a.txt"), "one\ntwo\n");
        repo.commitAll(QStringLiteral("base"));
        repo.writeFile(QStringLiteral("a.txt"), "one\n2\n");
        const QString patch = repo.git({"diff"}) + "\n";
        repo.writeFile(QStringLiteral("a.txt"), "something else\n");

        ScopedTempDir temp;
        const auto error = errorOf(GitService(repo.path()).discardPatch(patch));
        QVERIFY(error);
        QCOMPARE(error->kind(), GitError::Kind::Command);
        QVERIFY2(error->message().startsWith(QStringLiteral("error: patch failed: a.txt")),
                 qPrintable(error->message()));
        QCOMPARE(temp.entries(), QStringList());
        QCOMPARE(repo.readFile(QStringLiteral("a.txt")), QByteArray("something else\n"));
    }

    void unwritablePatchRunsNoGit_data() {
        QTest::addColumn<QString>("folder");
        QTest::newRow("missing folder") << QStringLiteral("missing/folder");
        QTest::newRow("folder is a file") << QStringLiteral("file");
    }
    void unwritablePatchRunsNoGit() {
        QFETCH(QString, folder);
        test::RepoFixture repo;
        repo.commitAll(QStringLiteral("base"));
        QTemporaryDir holder;
        QFile file(holder.filePath(QStringLiteral("file")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        test::GitRecorder recorder;
        ScopedTempDir temp(holder.filePath(folder));
        const auto error = errorOf(GitService(repo.path()).applyPatch(QStringLiteral("x")));
        QVERIFY(error);
        QCOMPARE(error->kind(), GitError::Kind::Other);
        QVERIFY(!error->message().isEmpty());
        QCOMPARE(recorder.calls(), QList<QStringList>());
    }

    void gitignoreLines_data() {
        QTest::addColumn<QByteArray>("before"); // "<none>": no file
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("missing file")
            << QByteArray("<none>") << QStringLiteral("build/") << QByteArray("build/\n");
        QTest::newRow("empty file")
            << QByteArray("") << QStringLiteral("*.o") << QByteArray("*.o\n");
        QTest::newRow("no final line feed")
            << QByteArray("a") << QStringLiteral("b") << QByteArray("a\nb\n");
        QTest::newRow("final line feed")
            << QByteArray("a\n") << QStringLiteral("b") << QByteArray("a\nb\n");
        QTest::newRow("already there")
            << QByteArray("a\nb") << QStringLiteral("b") << QByteArray("a\nb");
        QTest::newRow("CRLF lines")
            << QByteArray("a\r\nb\r\n") << QStringLiteral("a") << QByteArray("a\r\nb\r\n");
        QTest::newRow("no trimming")
            << QByteArray(" b\n") << QStringLiteral("b") << QByteArray(" b\nb\n");
        QTest::newRow("case-sensitive")
            << QByteArray("B\n") << QStringLiteral("b") << QByteArray("B\nb\n");
        QTest::newRow("ends with carriage return")
            << QByteArray("a\r") << QStringLiteral("b") << QByteArray("a\r\nb\n");
        QTest::newRow("non-UTF-8 content kept")
            << QByteArray("caf\xe9\n") << QStringLiteral("x") << QByteArray("caf\xe9\nx\n");
    }
    void gitignoreLines() {
        QFETCH(QByteArray, before);
        QFETCH(QString, pattern);
        QFETCH(QByteArray, after);
        test::RepoFixture repo;
        if (before != "<none>")
            repo.writeFile(QStringLiteral(".gitignore"), before);
        GitService git(repo.path());
        test::await(git.addToGitignore(pattern));
        QCOMPARE(repo.readFile(QStringLiteral(".gitignore")), after);
        test::await(git.addToGitignore(pattern));
        QCOMPARE(repo.readFile(QStringLiteral(".gitignore")), after);
    }

    void gitignoreWriteFailure() {
        QTemporaryDir holder;
        const auto error = errorOf(GitService(holder.filePath(QStringLiteral("gone")))
                                       .addToGitignore(QStringLiteral("x")));
        QVERIFY(error);
        QCOMPARE(error->kind(), GitError::Kind::Other);
    }

    void gitignoreLinkedOutOfTheRepositoryIsRefused() {
        test::RepoFixture repo;
        QTemporaryDir outside;
        const QString outsideFile = outside.filePath(QStringLiteral("rules"));
        QFile rules(outsideFile);
        QVERIFY(rules.open(QIODevice::WriteOnly));
        rules.write("keep\n");
        rules.close();
        const QString ignore = QDir(repo.path()).filePath(QStringLiteral(".gitignore"));
        GitService git(repo.path());

        QVERIFY(QFile::link(outsideFile, ignore));
        const auto error = errorOf(git.addToGitignore(QStringLiteral("x")));
        QVERIFY(error);
        QCOMPARE(error->kind(), GitError::Kind::Other);
        QVERIFY2(error->message().contains(QStringLiteral("outside the repository")),
                 qPrintable(error->message()));
        QVERIFY(rules.open(QIODevice::ReadOnly));
        QCOMPARE(rules.readAll(), QByteArray("keep\n"));
        rules.close();

        // A dangling link could point anywhere: refused as well.
        QVERIFY(QFile::remove(ignore));
        QVERIFY(QFile::link(outside.filePath(QStringLiteral("missing")), ignore));
        QVERIFY(errorOf(git.addToGitignore(QStringLiteral("x"))));
        QVERIFY(!QFileInfo::exists(outside.filePath(QStringLiteral("missing"))));

        // A link to a file inside the repository is written through, and stays a link.
        QVERIFY(QFile::remove(ignore));
        repo.writeFile(QStringLiteral("ignore-rules"), "a\n");
        QVERIFY(QFile::link(QStringLiteral("ignore-rules"), ignore));
        test::await(git.addToGitignore(QStringLiteral("x")));
        QCOMPARE(repo.readFile(QStringLiteral("ignore-rules")), QByteArray("a\nx\n"));
        QVERIFY(QFileInfo(ignore).isSymLink());
    }

    void addRemoteAndClone() {
        test::RepoFixture repo;
        const QString head = repo.commitAll(QStringLiteral("base"));
        const QString origin = repo.addBareOrigin();
        test::RepoFixture target(QStringLiteral("target"));

        test::GitRecorder recorder;
        test::await(GitService::addRemote(QStringLiteral("upstream"), origin, target.path()));
        QCOMPARE(target.git({"remote", "get-url", "upstream"}), origin);
        const auto duplicate =
            errorOf(GitService::addRemote(QStringLiteral("upstream"), origin, target.path()));
        QVERIFY(duplicate);
        QCOMPARE(duplicate->message(), QStringLiteral("Git command failed with exit code 3"));

        const QString destination = repo.siblingPath(QStringLiteral("clones/copy one"));
        QDir().mkpath(repo.siblingPath(QStringLiteral("clones")));
        test::await(GitService::cloneRepo(origin, destination + "/"));
        QCOMPARE(repo.git({"rev-parse", "HEAD"}, destination), head);
        const auto again = errorOf(GitService::cloneRepo(origin, destination));
        QVERIFY(again);
        QCOMPARE(again->message(), QStringLiteral("Git command failed with exit code 128"));

        const QList<QStringList> calls = recorder.calls();
        QCOMPARE(calls.size(), 4);
        QCOMPARE(calls[0], (QStringList{"remote", "add", "upstream", origin}));
        QCOMPARE(calls[2], (QStringList{"clone", origin, "copy one"}));
        const QStringList directories = recorder.directories();
        QCOMPARE(directories[0], QFileInfo(target.path()).canonicalFilePath());
        QCOMPARE(directories[2],
                 QFileInfo(repo.siblingPath(QStringLiteral("clones"))).canonicalFilePath());
    }
};

QTEST_GUILESS_MAIN(TestGitCommands)
#include "tst_GitCommands.moc"
