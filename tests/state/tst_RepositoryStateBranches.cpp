#include "StateTestSupport.h"
#include "state/confirmationDialogs.h"
#include "support/AwaitTask.h"
#include "support/TestEnvironment.h"

#include <QSignalSpy>
#include <QTest>

using namespace tolvane;
using namespace tolvane::test;

namespace {

GitBranch local(const QString& name) {
    return GitBranch::make(name, false, false);
}
GitBranch remote(const QString& name) {
    return GitBranch::make(name, false, true);
}

bool hasRef(RepoFixture& repo, const QString& ref, const QString& directory = {}) {
    return repo.gitStatus(
               {QStringLiteral("rev-parse"), QStringLiteral("--verify"), QStringLiteral("-q"), ref},
               nullptr, directory) == 0;
}

const DialogButton& button(const ConfirmationDialog& dialog, const QString& text) {
    for (const DialogButton& candidate : dialog.buttons) {
        if (candidate.text == text)
            return candidate;
    }
    qFatal("no button %s", qPrintable(text));
}

QStringList buttonTexts(const ConfirmationDialog& dialog) {
    QStringList texts;
    for (const DialogButton& candidate : dialog.buttons)
        texts.append(candidate.text);
    return texts;
}

// Sets the process locale for one test and puts the old values back afterwards.
class ScopedLocale {
public:
    explicit ScopedLocale(const QByteArray& locale) {
        for (const char* name : {"LC_ALL", "LANG", "LANGUAGE"}) {
            m_saved.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
            qputenv(name, locale);
        }
        qputenv("LANGUAGE", "de:en");
    }
    ~ScopedLocale() {
        for (const auto& [name, value, wasSet] : m_saved) {
            if (wasSet)
                qputenv(name, value);
            else
                qunsetenv(name);
        }
    }

private:
    struct Saved {
        const char* name;
        QByteArray value;
        bool wasSet;
    };
    QList<Saved> m_saved;
};

} // namespace

class TestRepositoryStateBranches : public QObject {
    Q_OBJECT
    TestEnvironment m_environment;

    // A repository with one commit, pushed to a bare origin.
    static void prepareWithOrigin(RepoFixture& repo) {
        repo.writeFile(QStringLiteral("f.txt"), "1\n");
        repo.commitAll(QStringLiteral("root"));
        repo.addBareOrigin();
    }

private Q_SLOTS:
    void init() { LogStore::shared().setEntries({}); }

    void checkoutAndCreate() {
        RepoFixture repo;
        prepareWithOrigin(repo);
        repo.git({QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"),
                  QStringLiteral("main:feature/x")});
        repo.git({QStringLiteral("fetch"), QStringLiteral("-q"), QStringLiteral("origin")});
        const auto state = openState(repo.path());
        await(state->refresh());

        state->setNewBranchName(QStringLiteral("topic"));
        await(state->createBranchWithName(QStringLiteral("topic")));
        QCOMPARE(logMessages(), QStringList{QStringLiteral("Created branch topic")});
        QCOMPARE(state->currentBranch(), QStringLiteral("topic"));
        QCOMPARE(state->newBranchName(), QString());

        state->setNewBranchName(QStringLiteral("topic"));
        await(state->createBranchWithName(QStringLiteral("topic")));
        QVERIFY(logMessages().last().startsWith(QStringLiteral("Failed to create branch: fatal:")));
        QCOMPARE(state->newBranchName(), QStringLiteral("topic"));

        await(state->checkoutBranch(local(QStringLiteral("main"))));
        QCOMPARE(logMessages().last(), QStringLiteral("Switched to main"));
        QCOMPARE(state->currentBranch(), QStringLiteral("main"));
        await(state->checkoutBranch(local(QStringLiteral("-x"))));
        QVERIFY(logMessages().last().startsWith(QStringLiteral("Checkout failed: ")));
        QCOMPARE(state->currentBranch(), QStringLiteral("main"));

        await(state->checkoutRemoteBranch(remote(QStringLiteral("origin/feature/x"))));
        QCOMPARE(logMessages().last(), QStringLiteral("Checked out feature/x"));
        QCOMPARE(state->currentBranch(), QStringLiteral("feature/x"));
        await(state->checkoutRemoteBranch(remote(QStringLiteral("origin/feature/x"))));
        QCOMPARE(logMessages().last(), QStringLiteral("Cannot checkout remote branch"));
    }

    // Without a remote branch the rename is done at once; with one, the user chooses whether the
    // remote branch is renamed too: the new name is pushed and tracked, the old one deleted only
    // while the remote still has it where it was seen.
    void renameBranchLocallyAndOnTheRemote() {
        RepoFixture repo;
        prepareWithOrigin(repo);
        const QString origin = repo.siblingPath(QStringLiteral("origin.git"));
        const auto git = [&repo](QStringList args, const QString& dir = {}) {
            return repo.git(args, dir);
        };
        git({QStringLiteral("branch"), QStringLiteral("plain")});
        for (const QString name :
             {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}) {
            git({QStringLiteral("branch"), name});
            git({QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("-u"),
                 QStringLiteral("origin"), name});
        }
        const auto state = openState(repo.path());
        await(state->refresh());

        await(state->askRenameBranch(local(QStringLiteral("plain")), QStringLiteral("a..b")));
        QCOMPARE(logMessages(),
                 QStringList{QStringLiteral("Invalid branch name: Name cannot contain '..'.")});
        QVERIFY(hasRef(repo, QStringLiteral("refs/heads/plain")));
        await(state->askRenameBranch(local(QStringLiteral("plain")), QStringLiteral(" renamed ")));
        QVERIFY(!state->showRenameBranchConfirmation());
        QCOMPARE(logMessages().last(), QStringLiteral("Renamed branch plain to renamed"));
        QVERIFY(!hasRef(repo, QStringLiteral("refs/heads/plain")));
        QVERIFY(hasRef(repo, QStringLiteral("refs/heads/renamed")));

        // Local only: the remote keeps its branch, which the renamed branch still tracks.
        await(state->askRenameBranch(local(QStringLiteral("one")), QStringLiteral("uno")));
        QVERIFY(state->showRenameBranchConfirmation());
        const ConfirmationDialog ask = renameBranchDialog(*state);
        QVERIFY(ask.message.startsWith(
            QStringLiteral("Branch \"one\" tracks \"origin/one\". Rename it to \"uno\"")));
        QCOMPARE(buttonTexts(ask),
                 (QStringList{QStringLiteral("Cancel"), QStringLiteral("Rename Local and Remote"),
                              QStringLiteral("Rename Local Only")}));
        await(button(ask, QStringLiteral("Rename Local Only")).action());
        QCOMPARE(logMessages().last(), QStringLiteral("Renamed branch one to uno"));
        QVERIFY(hasRef(repo, QStringLiteral("refs/heads/uno")));
        QVERIFY(hasRef(repo, QStringLiteral("refs/heads/one"), origin));
        QVERIFY(!hasRef(repo, QStringLiteral("refs/heads/uno"), origin));

        // Local and remote: the new name is on the remote and tracked, the old one gone.
        await(state->askRenameBranch(local(QStringLiteral("two")), QStringLiteral("dos")));
        await(
            button(renameBranchDialog(*state), QStringLiteral("Rename Local and Remote")).action());
        QCOMPARE(logMessages().last(), QStringLiteral("Renamed origin/two to origin/dos"));
        QVERIFY(hasRef(repo, QStringLiteral("refs/heads/dos"), origin));
        QVERIFY(!hasRef(repo, QStringLiteral("refs/heads/two"), origin));
        QCOMPARE(git({QStringLiteral("rev-parse"), QStringLiteral("--abbrev-ref"),
                      QStringLiteral("dos@{u}")}),
                 QStringLiteral("origin/dos"));
        QVERIFY(!state->branchToRename().has_value());

        // Someone moved the old remote branch since it was fetched: it is not deleted.
        repo.writeFile(QStringLiteral("f.txt"), "2\n");
        const QString other = repo.commitAll(QStringLiteral("elsewhere"));
        git({QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"),
             QStringLiteral("HEAD:refs/heads/scratch")});
        git({QStringLiteral("update-ref"), QStringLiteral("refs/heads/three"), other}, origin);
        await(state->askRenameBranch(local(QStringLiteral("three")), QStringLiteral("tres")));
        await(
            button(renameBranchDialog(*state), QStringLiteral("Rename Local and Remote")).action());
        QVERIFY(logMessages().last().startsWith(
            QStringLiteral("Pushed tres, but cannot delete the old remote branch: ")));
        QVERIFY(hasRef(repo, QStringLiteral("refs/heads/tres"), origin));
        QCOMPARE(git({QStringLiteral("rev-parse"), QStringLiteral("refs/heads/three")}, origin),
                 other);
    }

    // A branch made at an older commit leaves HEAD where it is; checking out a commit detaches.
    void branchFromACommitAndDetachedCheckout() {
        RepoFixture repo;
        repo.writeFile(QStringLiteral("f.txt"), "1\n");
        const QString first = repo.commitAll(QStringLiteral("first"));
        repo.writeFile(QStringLiteral("f.txt"), "2\n");
        repo.commitAll(QStringLiteral("second"));
        const auto state = openState(repo.path());
        await(state->refresh());
        const GitCommit firstCommit = state->commits().last();
        QCOMPARE(firstCommit.id, first);

        await(state->createBranchAtCommit(QStringLiteral("old"), firstCommit));
        QCOMPARE(logMessages().last(),
                 QStringLiteral("Created branch old at ") + firstCommit.shortHash);
        QCOMPARE(repo.git({QStringLiteral("rev-parse"), QStringLiteral("refs/heads/old")}), first);
        QCOMPARE(state->currentBranch(), QStringLiteral("main"));
        await(state->createBranchAtCommit(QStringLiteral("old"), firstCommit));
        QVERIFY(logMessages().last().startsWith(QStringLiteral("Failed to create branch: ")));
        await(state->createBranchAtCommit(QStringLiteral("bad name"), firstCommit));
        QVERIFY(logMessages().last().startsWith(QStringLiteral("Invalid branch name: ")));

        state->askCheckoutCommit(firstCommit);
        QVERIFY(state->showCheckoutCommitConfirmation());
        const ConfirmationDialog ask = checkoutCommitDialog(*state);
        QCOMPARE(ask.title, QStringLiteral("Check Out Commit?"));
        await(button(ask, QStringLiteral("Check Out")).action());
        QCOMPARE(logMessages().last(), QStringLiteral("Checked out ") + firstCommit.shortHash +
                                           QStringLiteral(" (detached HEAD)"));
        QCOMPARE(repo.gitStatus({QStringLiteral("symbolic-ref"), QStringLiteral("-q"),
                                 QStringLiteral("HEAD")}),
                 1);
        QCOMPARE(state->headCommitHash(), first);
        QVERIFY(!state->commitToCheckout().has_value());
    }

    void tagsArePushedAndDeletedOnTheRemote() {
        RepoFixture repo;
        prepareWithOrigin(repo);
        const QString origin = repo.siblingPath(QStringLiteral("origin.git"));
        repo.git({QStringLiteral("tag"), QStringLiteral("v1")});
        repo.git({QStringLiteral("tag"), QStringLiteral("-a"), QStringLiteral("-m"),
                  QStringLiteral("two"), QStringLiteral("v2")});
        // A tag named like a branch is still pushed as the tag.
        repo.git({QStringLiteral("tag"), QStringLiteral("main")});
        const auto state = openState(repo.path());
        await(state->refresh());

        await(state->pushTag(QStringLiteral("v1")));
        QCOMPARE(logMessages().last(), QStringLiteral("Pushed tag v1 to origin"));
        QVERIFY(hasRef(repo, QStringLiteral("refs/tags/v1"), origin));
        QVERIFY(!hasRef(repo, QStringLiteral("refs/tags/v2"), origin));
        await(state->pushTag(QStringLiteral("main")));
        QVERIFY(hasRef(repo, QStringLiteral("refs/tags/main"), origin));

        await(state->pushAllTags());
        QCOMPARE(logMessages().last(), QStringLiteral("Pushed all tags to origin"));
        QVERIFY(hasRef(repo, QStringLiteral("refs/tags/v2"), origin));

        state->askDeleteRemoteTag(QStringLiteral("v1"));
        QVERIFY(state->showDeleteRemoteTagConfirmation());
        await(button(deleteRemoteTagDialog(*state), QStringLiteral("Delete")).action());
        QCOMPARE(logMessages().last(), QStringLiteral("Deleted tag v1 from origin"));
        QVERIFY(!hasRef(repo, QStringLiteral("refs/tags/v1"), origin));
        QVERIFY(hasRef(repo, QStringLiteral("refs/tags/v1")));
        QCOMPARE(state->remoteTagToDelete(), QString());

        repo.git({QStringLiteral("remote"), QStringLiteral("remove"), QStringLiteral("origin")});
        await(state->pushAllTags());
        QCOMPARE(logMessages().last(),
                 QStringLiteral("Cannot push tags: this repository has no remote"));
    }

    void unmergedBranchNeedsTheForcedDelete() {
        RepoFixture repo;
        repo.writeFile(QStringLiteral("f.txt"), "1\n");
        repo.commitAll(QStringLiteral("root"));
        repo.git({QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("-b"),
                  QStringLiteral("topic")});
        repo.writeFile(QStringLiteral("t.txt"), "t\n");
        repo.commitAll(QStringLiteral("topic work"));
        repo.git({QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("main")});
        const auto state = openState(repo.path());
        await(state->refresh());

        await(state->askDeleteBranch(local(QStringLiteral("topic"))));
        QVERIFY(state->showDeleteBranchConfirmation());
        QVERIFY(!state->branchToDeleteHasRemote());
        const ConfirmationDialog ask = deleteBranchDialog(*state);
        QCOMPARE(ask.title, QStringLiteral("Delete Branch?"));
        QCOMPARE(ask.message, QStringLiteral("Are you sure you want to delete branch \"topic\"?"));
        QCOMPARE(buttonTexts(ask),
                 (QStringList{QStringLiteral("Cancel"), QStringLiteral("Delete")}));

        await(button(ask, QStringLiteral("Delete")).action());
        QVERIFY(logMessages().isEmpty());
        QVERIFY(state->showForceDeleteBranchConfirmation());
        QCOMPARE(state->branchToDelete()->name, QStringLiteral("topic"));
        QVERIFY(hasRef(repo, QStringLiteral("refs/heads/topic")));

        const ConfirmationDialog force = forceDeleteBranchDialog(*state);
        QCOMPARE(force.title, QStringLiteral("Branch Not Fully Merged"));
        QCOMPARE(force.message, QStringLiteral("Branch \"topic\" contains commits not present in "
                                               "the current branch. Delete it anyway? This "
                                               "cannot be undone."));
        QCOMPARE(buttonTexts(force),
                 (QStringList{QStringLiteral("Cancel"), QStringLiteral("Delete Anyway")}));
        await(button(force, QStringLiteral("Delete Anyway")).action());
        QCOMPARE(logMessages(), QStringList{QStringLiteral("Force deleted branch topic")});
        QVERIFY(!state->branchToDelete().has_value());
        QVERIFY(!hasRef(repo, QStringLiteral("refs/heads/topic")));

        // The forced delete of a branch that no longer exists reports git's message.
        state->setBranchToDelete(local(QStringLiteral("topic")));
        await(state->confirmForceDeleteBranch());
        QVERIFY(logMessages().last().startsWith(QStringLiteral("Cannot delete branch: ")));

        // Cancel drops the subject.
        await(state->askDeleteBranch(local(QStringLiteral("main"))));
        await(button(deleteBranchDialog(*state), QStringLiteral("Cancel")).action());
        QVERIFY(!state->branchToDelete().has_value());
    }

    void branchWithUpstreamIsDeletedOnOriginToo() {
        RepoFixture repo;
        prepareWithOrigin(repo);
        const QString origin = repo.siblingPath(QStringLiteral("origin.git"));
        repo.git({QStringLiteral("branch"), QStringLiteral("feature")});
        repo.git({QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("-u"),
                  QStringLiteral("origin"), QStringLiteral("feature")});
        const auto state = openState(repo.path());
        await(state->refresh());

        await(state->askDeleteBranch(local(QStringLiteral("feature"))));
        QVERIFY(state->branchToDeleteHasRemote());
        const ConfirmationDialog ask = deleteBranchDialog(*state);
        QCOMPARE(ask.message,
                 QStringLiteral("Branch \"feature\" exists locally and on the remote as "
                                "\"origin/feature\". Delete just the local branch, or both?"));
        QCOMPARE(buttonTexts(ask),
                 (QStringList{QStringLiteral("Cancel"), QStringLiteral("Delete Local and Remote"),
                              QStringLiteral("Delete Local Only")}));
        await(button(ask, QStringLiteral("Delete Local and Remote")).action());
        QCOMPARE(logMessages(),
                 (QStringList{QStringLiteral("Deleted branch feature"),
                              QStringLiteral("Deleted remote branch origin/feature")}));
        QVERIFY(!hasRef(repo, QStringLiteral("refs/heads/feature")));
        QVERIFY(!hasRef(repo, QStringLiteral("refs/heads/feature"), origin));
        QVERIFY(!state->branchToDelete().has_value());
    }

    // A branch tracking a differently named branch on another remote, while origin has a branch
    // of the local name that must survive.
    void deletingAlsoOnTheRemoteDeletesTheTrackedBranch() {
        RepoFixture repo;
        prepareWithOrigin(repo);
        const QString origin = repo.siblingPath(QStringLiteral("origin.git"));
        RepoFixture upstreamRepo(QStringLiteral("upstream.git"), RepoFixture::Kind::Bare);
        const QString upstream = upstreamRepo.path();
        repo.git({QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("upstream"),
                  upstream});
        for (const QString& name : {QStringLiteral("feature"), QStringLiteral("topic")}) {
            repo.git({QStringLiteral("branch"), name});
            repo.git(
                {QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), name});
            repo.git({QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("-u"),
                      QStringLiteral("upstream"), name + QStringLiteral(":other-") + name});
        }
        const auto state = openState(repo.path());
        await(state->refresh());

        await(state->askDeleteBranch(local(QStringLiteral("feature"))));
        const ConfirmationDialog ask = deleteBranchDialog(*state);
        QCOMPARE(ask.message,
                 QStringLiteral("Branch \"feature\" exists locally and on the remote as "
                                "\"upstream/other-feature\". Delete just the local branch, or "
                                "both?"));
        QSignalSpy announced(state.get(), &RepositoryState::outcomeAnnounced);
        await(button(ask, QStringLiteral("Delete Local and Remote")).action());
        QCOMPARE(logMessages(),
                 (QStringList{QStringLiteral("Deleted branch feature"),
                              QStringLiteral("Deleted remote branch upstream/other-feature")}));
        // Only the remote step is a network command, whose end the window is told.
        QCOMPARE(announced.size(), 1);
        QCOMPARE(announced[0][0].toString(),
                 QStringLiteral("Deleted remote branch upstream/other-feature"));
        QVERIFY(!hasRef(repo, QStringLiteral("refs/heads/other-feature"), upstream));
        QVERIFY(hasRef(repo, QStringLiteral("refs/heads/feature"), origin));

        // The merge sheet's "Also delete from remote" means the tracked branch as well.
        await(state->askMergeBranch(local(QStringLiteral("topic"))));
        QVERIFY(state->mergeBranchHasRemote());
        state->setMergeDeleteBranch(true);
        state->setMergeDeleteRemoteBranch(true);
        await(state->confirmMergeBranch());
        QCOMPARE(logMessages().last(),
                 QStringLiteral("Merged and deleted topic (local and remote)"));
        QVERIFY(!hasRef(repo, QStringLiteral("refs/heads/other-topic"), upstream));
        QVERIFY(hasRef(repo, QStringLiteral("refs/heads/topic"), origin));

        // A remote-tracking branch is deleted on the remote it came from.
        repo.git({QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("upstream"),
                  QStringLiteral("main:feature")});
        repo.git({QStringLiteral("fetch"), QStringLiteral("-q"), QStringLiteral("upstream")});
        await(state->askDeleteRemoteBranch(remote(QStringLiteral("upstream/feature"))));
        await(state->confirmDeleteRemoteBranch());
        QCOMPARE(logMessages().last(), QStringLiteral("Deleted remote branch upstream/feature"));
        QVERIFY(!hasRef(repo, QStringLiteral("refs/heads/feature"), upstream));
        QVERIFY(hasRef(repo, QStringLiteral("refs/heads/feature"), origin));

        // A branch that tracks another local branch has nothing on a remote to delete.
        repo.git({QStringLiteral("branch"), QStringLiteral("--track"), QStringLiteral("local-only"),
                  QStringLiteral("main")});
        await(state->askDeleteBranch(local(QStringLiteral("local-only"))));
        QVERIFY(!state->branchToDeleteHasRemote());
    }

    // Names read back from git reach it as branch names, never as options or paths.
    void refNamesAreNeverOptionsOrPaths() {
        RepoFixture repo;
        repo.writeFile(QStringLiteral("docs/guide.txt"), "guide\n");
        repo.writeFile(QStringLiteral("f.txt"), "1\n");
        repo.commitAll(QStringLiteral("root"));
        const QString origin = repo.addBareOrigin();
        repo.git({QStringLiteral("branch"), QStringLiteral("docs")});
        repo.git({QStringLiteral("update-ref"), QStringLiteral("refs/heads/-f"),
                  QStringLiteral("HEAD")});
        const auto state = openState(repo.path());
        await(state->refresh());

        // The branch is deleted in a terminal; a folder of its name has edits.
        repo.git({QStringLiteral("branch"), QStringLiteral("-q"), QStringLiteral("-D"),
                  QStringLiteral("docs")});
        repo.writeFile(QStringLiteral("docs/guide.txt"), "edited\n");
        await(state->checkoutBranch(local(QStringLiteral("docs"))));
        QVERIFY2(logMessages().last().startsWith(QStringLiteral("Checkout failed: ")),
                 qPrintable(logMessages().last()));
        QCOMPARE(repo.readFile(QStringLiteral("docs/guide.txt")), QByteArray("edited\n"));

        // "-f" is a branch here, not a forced checkout that drops the edit.
        await(state->checkoutBranch(local(QStringLiteral("-f"))));
        QCOMPARE(logMessages().last(), QStringLiteral("Switched to -f"));
        QCOMPARE(state->currentBranch(), QStringLiteral("-f"));
        QCOMPARE(repo.readFile(QStringLiteral("docs/guide.txt")), QByteArray("edited\n"));

        // Published under its own name.
        await(state->push());
        QCOMPARE(state->branchToPublish(), QStringLiteral("-f"));
        await(state->confirmPublishBranch());
        QCOMPARE(logMessages().at(logMessages().size() - 2),
                 QStringLiteral("Published -f to origin"));
        QVERIFY(hasRef(repo, QStringLiteral("refs/heads/-f"), origin));

        // Merged and deleted by name.
        await(state->checkoutBranch(local(QStringLiteral("main"))));
        await(state->askMergeBranch(local(QStringLiteral("-f"))));
        state->setMergeDeleteBranch(true);
        await(state->confirmMergeBranch());
        QCOMPARE(logMessages().last(), QStringLiteral("Merged and deleted -f"));
        QVERIFY(!hasRef(repo, QStringLiteral("refs/heads/-f")));
        repo.git({QStringLiteral("update-ref"), QStringLiteral("refs/heads/-f"),
                  QStringLiteral("HEAD")});
        repo.git({QStringLiteral("config"), QStringLiteral("branch.-f.remote"),
                  QStringLiteral("origin")});
        repo.git({QStringLiteral("config"), QStringLiteral("branch.-f.merge"),
                  QStringLiteral("refs/heads/-f")});
        await(state->askDeleteBranch(local(QStringLiteral("-f"))));
        await(
            button(deleteBranchDialog(*state), QStringLiteral("Delete Local and Remote")).action());
        QVERIFY(!hasRef(repo, QStringLiteral("refs/heads/-f")));
        QVERIFY(!hasRef(repo, QStringLiteral("refs/heads/-f"), origin));
        QCOMPARE(repo.readFile(QStringLiteral("docs/guide.txt")), QByteArray("edited\n"));
    }

    void remoteTrackingBranchDeletesItsShortName() {
        RepoFixture repo;
        prepareWithOrigin(repo);
        const QString origin = repo.siblingPath(QStringLiteral("origin.git"));
        repo.git({QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"),
                  QStringLiteral("main:feature/x")});
        repo.git({QStringLiteral("fetch"), QStringLiteral("-q"), QStringLiteral("origin")});
        const auto state = openState(repo.path());
        await(state->refresh());

        await(state->askDeleteRemoteBranch(remote(QStringLiteral("origin/feature/x"))));
        QVERIFY(state->showDeleteRemoteBranchConfirmation());
        QCOMPARE(state->remoteBranchDeleteDisplay(), QStringLiteral("feature/x"));
        const ConfirmationDialog dialog = deleteRemoteBranchDialog(*state);
        QCOMPARE(dialog.message,
                 QStringLiteral("The remote branch \"feature/x\" will be permanently deleted from "
                                "the remote repository. This affects everyone who uses this "
                                "repository."));
        await(button(dialog, QStringLiteral("Delete")).action());
        QCOMPARE(logMessages(),
                 QStringList{QStringLiteral("Deleted remote branch origin/feature/x")});
        QVERIFY(!hasRef(repo, QStringLiteral("refs/heads/feature/x"), origin));
        QVERIFY(!state->remoteBranchToDelete().has_value());

        await(state->askDeleteRemoteBranch(remote(QStringLiteral("origin/feature/x"))));
        await(state->confirmDeleteRemoteBranch());
        QVERIFY(logMessages().last().startsWith(QStringLiteral("Cannot delete remote branch: ")));

        // A remote whose name holds a slash, beside one named by its first part that has a
        // branch of the rest's name: the remote-tracking ref says which remote and branch.
        RepoFixture fork(QStringLiteral("fork.git"), RepoFixture::Kind::Bare);
        RepoFixture plain(QStringLiteral("plain.git"), RepoFixture::Kind::Bare);
        repo.git({QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("fork/alice"),
                  fork.path()});
        repo.git({QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("fork"),
                  plain.path()});
        for (const QString& name : {QStringLiteral("topic"), QStringLiteral("moved")})
            repo.git({QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("fork/alice"),
                      QStringLiteral("main:") + name});
        repo.git({QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("fork"),
                  QStringLiteral("main:alice/topic")});
        repo.git({QStringLiteral("fetch"), QStringLiteral("-q"), QStringLiteral("fork/alice")});
        await(state->refresh());
        await(state->askDeleteRemoteBranch(remote(QStringLiteral("fork/alice/topic"))));
        QCOMPARE(state->remoteBranchDeleteDisplay(), QStringLiteral("topic"));
        await(state->confirmDeleteRemoteBranch());
        QCOMPARE(logMessages().last(), QStringLiteral("Deleted remote branch fork/alice/topic"));
        QVERIFY(!hasRef(repo, QStringLiteral("refs/heads/topic"), fork.path()));
        QVERIFY(hasRef(repo, QStringLiteral("refs/heads/alice/topic"), plain.path()));

        // Someone pushed to the branch after it was shown: it is not deleted.
        const QString tip = repo.git({QStringLiteral("rev-parse"), QStringLiteral("main")});
        const QString newer = repo.git({QStringLiteral("commit-tree"), QStringLiteral("-p"), tip,
                                        QStringLiteral("-m"), QStringLiteral("newer"),
                                        tip + QStringLiteral("^{tree}")},
                                       fork.path());
        repo.git({QStringLiteral("update-ref"), QStringLiteral("refs/heads/moved"), newer},
                 fork.path());
        await(state->askDeleteRemoteBranch(remote(QStringLiteral("fork/alice/moved"))));
        await(state->confirmDeleteRemoteBranch());
        QVERIFY2(logMessages().last().startsWith(QStringLiteral("Cannot delete remote branch: ")),
                 qPrintable(logMessages().last()));
        QVERIFY(logMessages().last().contains(QStringLiteral("stale info")));
        QCOMPARE(repo.git({QStringLiteral("rev-parse"), QStringLiteral("refs/heads/moved")},
                          fork.path()),
                 newer);
    }

    void mergeOutcomes() {
        RepoFixture repo;
        repo.writeFile(QStringLiteral("f.txt"), "1\n");
        repo.commitAll(QStringLiteral("root"));
        repo.git({QStringLiteral("branch"), QStringLiteral("done")});
        for (const QString& name : {QStringLiteral("topic"), QStringLiteral("staged")}) {
            repo.git(
                {QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("-b"), name});
            repo.writeFile(name + QStringLiteral(".txt"), "x\n");
            repo.commitAll(name);
            repo.git({QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("main")});
        }
        const auto state = openState(repo.path());
        await(state->refresh());

        // Already merged, and still removed when asked.
        await(state->askMergeBranch(local(QStringLiteral("done"))));
        QVERIFY(state->showMergeSheet());
        QVERIFY(!state->mergeBranchHasRemote());
        QCOMPARE(mergeSheet(*state).title, QStringLiteral("Merge 'done' into 'main'"));
        state->setMergeDeleteBranch(true);
        await(state->confirmMergeBranch());
        QVERIFY(!state->showMergeSheet());
        QVERIFY(!state->branchToMerge().has_value());
        QCOMPARE(
            logMessages(),
            (QStringList{QStringLiteral("Already up to date — done is already merged into main"),
                         QStringLiteral("Merged and deleted done")}));
        QVERIFY(!hasRef(repo, QStringLiteral("refs/heads/done")));

        LogStore::shared().setEntries({});
        const QString before = repo.head();
        await(state->askMergeBranch(local(QStringLiteral("topic"))));
        QVERIFY(!state->mergeDeleteBranch()); // options start cleared
        repo.advanceClock();
        await(state->confirmMergeBranch());
        QCOMPARE(logMessages(), QStringList{QStringLiteral("Merged topic into main")});
        QVERIFY(repo.head() != before);
        QVERIFY(hasRef(repo, QStringLiteral("refs/heads/topic")));

        // Stage only never deletes, whatever the check boxes say.
        LogStore::shared().setEntries({});
        await(state->askMergeBranch(local(QStringLiteral("staged"))));
        state->setMergeStageOnly(true);
        state->setMergeDeleteBranch(true);
        QVERIFY(!mergeDeleteBranchEnabled(*state));
        await(state->confirmMergeBranch());
        QCOMPARE(logMessages(),
                 QStringList{QStringLiteral("Merged staged — changes staged for review")});
        QVERIFY(hasRef(repo, QStringLiteral("refs/heads/staged")));
        QVERIFY(findChange(*state, QStringLiteral("staged.txt"), true).has_value());
        repo.git({QStringLiteral("merge"), QStringLiteral("--abort")});

        await(state->askMergeBranch(local(QStringLiteral("no-such-branch"))));
        await(state->confirmMergeBranch());
        QVERIFY(logMessages().last().startsWith(QStringLiteral("Merge failed: ")));
    }

    // A merge that stops on conflicts is shown at once and is no failure; the branch is kept.
    void mergeThatStopsOnConflictsIsShownAtOnce() {
        RepoFixture repo;
        repo.writeFile(QStringLiteral("a.txt"), "base\n");
        repo.writeFile(QStringLiteral("b.txt"), "base\n");
        repo.commitAll(QStringLiteral("root"));
        repo.git({QStringLiteral("branch"), QStringLiteral("feature")});
        repo.writeFile(QStringLiteral("a.txt"), "ours\n");
        repo.writeFile(QStringLiteral("b.txt"), "ours\n");
        repo.commitAll(QStringLiteral("ours"));
        repo.git({QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("feature")});
        repo.writeFile(QStringLiteral("a.txt"), "theirs\n");
        repo.writeFile(QStringLiteral("b.txt"), "theirs\n");
        repo.commitAll(QStringLiteral("theirs"));
        repo.git({QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("main")});
        const auto state = openState(repo.path());
        await(state->refresh());

        await(state->askMergeBranch(local(QStringLiteral("feature"))));
        state->setMergeDeleteBranch(true);
        await(state->confirmMergeBranch());
        QCOMPARE(logMessages(),
                 QStringList{QStringLiteral("Merge stopped on conflicts in 2 files")});
        QCOMPARE(LogStore::shared().entries().last().level, LogLevel::Info);
        QCOMPARE(state->operation().kind, OperationKind::Merge);
        QCOMPARE(state->conflicts().size(), 2);
        QCOMPARE(findChange(*state, QStringLiteral("a.txt"), false)->status,
                 ChangeStatus::Conflict);
        QVERIFY(hasRef(repo, QStringLiteral("refs/heads/feature")));

        // Merging again is refused over the unfinished merge: a failure, in git's words.
        await(state->askMergeBranch(local(QStringLiteral("feature"))));
        await(state->confirmMergeBranch());
        QVERIFY(logMessages().last().startsWith(QStringLiteral("Merge failed: ")));
        QVERIFY(!logMessages().last().contains(QStringLiteral("exit code")));
        QCOMPARE(LogStore::shared().entries().last().level, LogLevel::Error);
    }

    void mergingARemoteBranchFetchesFirstAndSurvivesAFailedFetch() {
        RepoFixture repo;
        prepareWithOrigin(repo);
        const QString origin = repo.siblingPath(QStringLiteral("origin.git"));
        // Another clone publishes a branch that this repository has not fetched yet.
        const QString other = repo.siblingPath(QStringLiteral("other"));
        repo.git({QStringLiteral("clone"), QStringLiteral("-q"), origin, other}, repo.path());
        repo.git({QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("-b"),
                  QStringLiteral("feature")},
                 other);
        repo.writeFile(QStringLiteral("../other/feat.txt"), "f\n");
        repo.git({QStringLiteral("add"), QStringLiteral("feat.txt")}, other);
        repo.git({QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"),
                  QStringLiteral("feature")},
                 other);
        repo.git({QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"),
                  QStringLiteral("feature")},
                 other);
        // A second remote that cannot be reached makes "fetch --all" fail, after origin was
        // fetched.
        repo.git({QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("broken"),
                  repo.siblingPath(QStringLiteral("missing.git"))});
        const auto state = openState(repo.path());
        await(state->refresh());

        await(state->askMergeBranch(remote(QStringLiteral("origin/feature"))));
        QVERIFY(!mergeDeleteBranchEnabled(*state));
        repo.advanceClock();
        await(state->confirmMergeBranch());
        QCOMPARE(logMessages(), QStringList{QStringLiteral("Merged origin/feature into main")});
        QCOMPARE(repo.readFile(QStringLiteral("feat.txt")), QByteArray("f\n"));
    }

    void mergeCanDeleteTheRemoteBranchToo() {
        RepoFixture repo;
        prepareWithOrigin(repo);
        const QString origin = repo.siblingPath(QStringLiteral("origin.git"));
        repo.git({QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("-b"),
                  QStringLiteral("feature")});
        repo.writeFile(QStringLiteral("feat.txt"), "f\n");
        repo.commitAll(QStringLiteral("feature"));
        repo.git({QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("-u"),
                  QStringLiteral("origin"), QStringLiteral("feature")});
        repo.git({QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("main")});
        const auto state = openState(repo.path());
        await(state->refresh());

        await(state->askMergeBranch(local(QStringLiteral("feature"))));
        QVERIFY(state->mergeBranchHasRemote());
        QVERIFY(!mergeDeleteRemoteVisible(*state));
        state->setMergeDeleteBranch(true);
        QVERIFY(mergeDeleteRemoteVisible(*state));
        state->setMergeDeleteRemoteBranch(true);
        repo.advanceClock();
        await(state->confirmMergeBranch());
        QCOMPARE(logMessages(),
                 (QStringList{QStringLiteral("Merged feature into main"),
                              QStringLiteral("Merged and deleted feature (local and remote)")}));
        QVERIFY(!hasRef(repo, QStringLiteral("refs/heads/feature")));
        QVERIFY(!hasRef(repo, QStringLiteral("refs/heads/feature"), origin));
    }

    void pushWithoutUpstreamAsksToPublish() {
        RepoFixture repo;
        prepareWithOrigin(repo);
        const QString origin = repo.siblingPath(QStringLiteral("origin.git"));
        repo.git({QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("-b"),
                  QStringLiteral("fresh")});
        const auto state = openState(repo.path());
        await(state->refresh());

        repo.git({QStringLiteral("remote"), QStringLiteral("set-url"), QStringLiteral("origin"),
                  QStringLiteral("ssh://git@localhost:22877/srv/repo.git")});
        await(state->push());
        QVERIFY(state->showPublishBranchConfirmation());
        QVERIFY(!state->isLoading());
        QCOMPARE(state->branchToPublish(), QStringLiteral("fresh"));
        const ConfirmationDialog dialog = publishBranchDialog(*state);
        QCOMPARE(dialog.title, QStringLiteral("Publish Branch?"));
        QCOMPARE(dialog.message,
                 QStringLiteral("The local branch \"fresh\" will be published to "
                                "ssh://git@localhost:22877/srv/repo.git and become visible to "
                                "everyone who clones this repository."));
        QCOMPARE(buttonTexts(dialog),
                 (QStringList{QStringLiteral("Cancel"), QStringLiteral("Publish")}));

        // Each address as configured, but for a password written into it.
        const QList<std::pair<QString, QString>> addresses{
            {QStringLiteral("http://localhost:28088/web"),
             QStringLiteral("http://localhost:28088/web")},
            {QStringLiteral("git@github.com:owner/repo.git"),
             QStringLiteral("git@github.com:owner/repo.git")},
            {QStringLiteral("https://me:secret@example.com:8443/a/b.git"),
             QStringLiteral("https://me@example.com:8443/a/b.git")},
            {QStringLiteral("/srv/git/repo.git"), QStringLiteral("/srv/git/repo.git")}};
        for (const auto& [configured, shown] : addresses) {
            repo.git({QStringLiteral("remote"), QStringLiteral("set-url"), QStringLiteral("origin"),
                      configured});
            await(state->push());
            QCOMPARE(state->publishRemoteDisplay(), shown);
        }

        repo.git({QStringLiteral("remote"), QStringLiteral("set-url"), QStringLiteral("origin"),
                  origin});
        QSignalSpy announced(state.get(), &RepositoryState::outcomeAnnounced);
        await(button(publishBranchDialog(*state), QStringLiteral("Publish")).action());
        QCOMPARE(announced.size(), 1);
        QCOMPARE(announced[0][0].toString(), QStringLiteral("Published fresh to origin"));
        QCOMPARE(announced[0][1].value<LogLevel>(), LogLevel::Success);
        QVERIFY(logMessages().size() >= 2);
        QCOMPARE(logMessages().at(0), QStringLiteral("Published fresh to origin"));
        QVERIFY(!logMessages().at(1).isEmpty());
        QVERIFY(hasRef(repo, QStringLiteral("refs/heads/fresh"), origin));
        QCOMPARE(repo.git({QStringLiteral("rev-parse"), QStringLiteral("--abbrev-ref"),
                           QStringLiteral("fresh@{u}")}),
                 QStringLiteral("origin/fresh"));
        QVERIFY(!state->isLoading());

        // With an upstream the push goes straight through.
        LogStore::shared().setEntries({});
        repo.writeFile(QStringLiteral("n.txt"), "n\n");
        const QString head = repo.commitAll(QStringLiteral("next"));
        // The push is listed as running while it runs, and its end is announced.
        QStringList seenRunning;
        connect(state.get(), &RepositoryState::runningNetworkCommandsChanged, this,
                [&] { seenRunning += state->runningNetworkCommands(); });
        await(state->push());
        QCOMPARE(seenRunning, QStringList{QStringLiteral("git push")});
        QCOMPARE(state->runningNetworkCommands(), QStringList());
        QCOMPARE(announced.size(), 2);
        QCOMPARE(announced[1][0].toString(), QStringLiteral("Pushed fresh to origin"));
        QCOMPARE(logMessages(), QStringList{QStringLiteral("Pushed successfully")});
        QCOMPARE(repo.git({QStringLiteral("rev-parse"), QStringLiteral("fresh")}, origin), head);
        QVERIFY(!state->isLoading());

        // Without any remote there is nothing to offer; with one under another name, that one.
        RepoFixture lonely(QStringLiteral("lonely"));
        lonely.writeFile(QStringLiteral("f.txt"), "1\n");
        lonely.commitAll(QStringLiteral("root"));
        const auto lonelyState = openState(lonely.path());
        await(lonelyState->push());
        QCOMPARE(logMessages().last(),
                 QStringLiteral("This repository has no remote to push to. Add one, then push."));
        QVERIFY(!lonelyState->showPublishBranchConfirmation());
        // The Remotes sheet opens on its Add dialog instead.
        QVERIFY(lonelyState->remotes().showRemotesSheet());
        QVERIFY(lonelyState->remotes().showAddRemote());
        const QString upstream = lonely.siblingPath(QStringLiteral("upstream.git"));
        lonely.git(
            {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("--bare"), upstream});
        lonely.git({QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("upstream"),
                    upstream});
        await(lonelyState->push());
        QCOMPARE(lonelyState->publishRemoteDisplay(), upstream);
        await(lonelyState->confirmPublishBranch());
        QVERIFY(logMessages().contains(QStringLiteral("Published main to upstream")));
        QVERIFY(hasRef(lonely, QStringLiteral("refs/heads/main"), upstream));
        QVERIFY(!lonelyState->isLoading());

        // A detached HEAD has no branch to publish.
        lonely.git({QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("--detach")});
        lonelyState->setShowPublishBranchConfirmation(false);
        await(lonelyState->push());
        QCOMPARE(logMessages().last(),
                 QStringLiteral("Push failed: You are not currently on a branch."));
        QVERIFY(!lonelyState->showPublishBranchConfirmation());
    }

    void remotesAreAddedRenamedFetchedPrunedAndRemoved() {
        RepoFixture repo;
        prepareWithOrigin(repo);
        const QString origin = repo.siblingPath(QStringLiteral("origin.git"));
        // A fork's upstream with a branch of its own, reached by a file:// address.
        const QString upstream = repo.siblingPath(QStringLiteral("upstream.git"));
        repo.git(
            {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("--bare"), upstream});
        repo.git({QStringLiteral("push"), QStringLiteral("-q"), upstream,
                  QStringLiteral("main:feature"), QStringLiteral("main:old")});
        const auto state = openState(repo.path());
        await(state->refresh());
        RemotesState& remotes = state->remotes();
        const auto configured = [&](const QStringList& args) {
            QString output;
            const int status = repo.gitStatus(args, &output);
            return status == 0 ? output.trimmed() : QStringLiteral("<none>");
        };

        // Refused before git runs: git's own name rule, a leading dash, a taken name, an
        // address that would read as an option.
        for (const QString& bad : {QStringLiteral("two words"), QStringLiteral("a..b"),
                                   QStringLiteral("-x"), QStringLiteral("origin"), QString()}) {
            QVERIFY2(!await(remotes.addRemote(bad, upstream)), qPrintable(bad));
            QVERIFY(logMessages().last().startsWith(QStringLiteral("Cannot add remote: ")));
        }
        QVERIFY(!await(remotes.addRemote(QStringLiteral("evil"),
                                         QStringLiteral("-uprotocol.ext.allow=always"))));
        QCOMPARE(configured({QStringLiteral("remote")}), QStringLiteral("origin"));

        const QString upstreamUrl = QStringLiteral("file://") + upstream;
        QVERIFY(await(remotes.addRemote(QStringLiteral("upstream"), upstreamUrl)));
        QCOMPARE(configured({QStringLiteral("remote"), QStringLiteral("get-url"),
                             QStringLiteral("upstream")}),
                 upstreamUrl);
        QCOMPARE(remotes.remotes().size(), 2);
        QCOMPARE(remotes.remotes().at(1), (GitRemote{"upstream", upstreamUrl, upstreamUrl}));

        await(remotes.fetchRemote(QStringLiteral("upstream")));
        QCOMPARE(logMessages().last(), QStringLiteral("Fetched upstream"));
        QVERIFY(hasRef(repo, QStringLiteral("refs/remotes/upstream/feature")));
        QVERIFY(!hasRef(repo, QStringLiteral("refs/remotes/origin/feature")));

        // A push address of its own leaves the fetch address alone.
        QVERIFY(await(remotes.setRemoteAddress(QStringLiteral("upstream"), origin, true)));
        QCOMPARE(configured({QStringLiteral("remote"), QStringLiteral("get-url"),
                             QStringLiteral("--push"), QStringLiteral("upstream")}),
                 origin);
        QCOMPARE(remotes.remotes().at(1), (GitRemote{"upstream", upstreamUrl, origin}));

        // Renaming carries the remote branches and a branch's upstream along.
        repo.git({QStringLiteral("branch"), QStringLiteral("-q"), QStringLiteral("--track"),
                  QStringLiteral("feature"), QStringLiteral("upstream/feature")});
        QVERIFY(!await(remotes.renameRemote(QStringLiteral("upstream"), QStringLiteral("origin"))));
        QVERIFY(await(remotes.renameRemote(QStringLiteral("upstream"), QStringLiteral("fork"))));
        QCOMPARE(configured({QStringLiteral("remote")}), QStringLiteral("fork\norigin"));
        QVERIFY(hasRef(repo, QStringLiteral("refs/remotes/fork/feature")));
        QVERIFY(!hasRef(repo, QStringLiteral("refs/remotes/upstream/feature")));
        QCOMPARE(configured({QStringLiteral("config"), QStringLiteral("branch.feature.remote")}),
                 QStringLiteral("fork"));

        // Prune drops what the remote deleted; the toolbar's fetch names every remote.
        repo.git({QStringLiteral("push"), QStringLiteral("-q"), upstream, QStringLiteral(":old")});
        QVERIFY(hasRef(repo, QStringLiteral("refs/remotes/fork/old")));
        await(remotes.pruneRemote(QStringLiteral("fork")));
        QCOMPARE(logMessages().last(), QStringLiteral("Pruned fork"));
        QVERIFY(!hasRef(repo, QStringLiteral("refs/remotes/fork/old")));
        QVERIFY(hasRef(repo, QStringLiteral("refs/remotes/fork/feature")));
        await(state->fetch());
        QCOMPARE(logMessages().last(), QStringLiteral("Fetched origin and fork"));
        repo.git(
            {QStringLiteral("push"), QStringLiteral("-q"), upstream, QStringLiteral("main:extra")});
        repo.git(
            {QStringLiteral("push"), QStringLiteral("-q"), upstream, QStringLiteral(":feature")});
        await(remotes.fetchAll());
        QCOMPARE(logMessages().last(), QStringLiteral("Fetched and pruned origin and fork"));
        QVERIFY(hasRef(repo, QStringLiteral("refs/remotes/fork/extra")));
        QVERIFY(!hasRef(repo, QStringLiteral("refs/remotes/fork/feature")));

        // Removing says how many remote branches go, and takes them.
        await(remotes.askRemoveRemote(QStringLiteral("fork")));
        QVERIFY(remotes.showRemoveConfirmation());
        QCOMPARE(remotes.remoteToRemoveBranchCount(), 1);
        QVERIFY(remotes.removeConfirmationText().contains(
            QStringLiteral("Its 1 remote branch goes with it.")));
        await(remotes.confirmRemoveRemote());
        QVERIFY(!remotes.showRemoveConfirmation());
        QCOMPARE(logMessages().last(), QStringLiteral("Removed remote fork"));
        QCOMPARE(configured({QStringLiteral("remote")}), QStringLiteral("origin"));
        QVERIFY(!hasRef(repo, QStringLiteral("refs/remotes/fork/extra")));
        QCOMPARE(remotes.remotes(), (QList<GitRemote>{{"origin", origin, origin}}));
        for (const GitBranch& branch : state->branches())
            QVERIFY2(!branch.name.startsWith(QStringLiteral("fork/")), qPrintable(branch.name));

        // git's own refusal reaches the log: a remote that does not exist.
        await(remotes.fetchRemote(QStringLiteral("nowhere")));
        QVERIFY(logMessages().last().startsWith(QStringLiteral("Fetch failed: ")));
    }

    void rejectedPushOffersPullThenPush() {
        RepoFixture repo;
        prepareWithOrigin(repo);
        const QString origin = repo.siblingPath(QStringLiteral("origin.git"));
        const QString other = repo.siblingPath(QStringLiteral("other"));
        repo.git({QStringLiteral("clone"), QStringLiteral("-q"), origin, other}, repo.path());
        repo.writeFile(QStringLiteral("../other/f.txt"), "theirs\n");
        repo.git({QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-am"),
                  QStringLiteral("theirs")},
                 other);
        repo.git({QStringLiteral("push"), QStringLiteral("-q")}, other);
        repo.writeFile(QStringLiteral("f.txt"), "ours\n");
        repo.commitAll(QStringLiteral("ours"));
        const auto state = openState(repo.path());
        await(state->refresh());

        // Rejected before and after the remote's commits were fetched (git words the two
        // differently).
        await(state->push());
        QCOMPARE(logMessages(),
                 QStringList{QStringLiteral(
                     "Push rejected — the remote branch has commits you do not have")});
        QVERIFY(state->showPullThenPushConfirmation());
        QVERIFY(!state->isLoading());
        state->setShowPullThenPushConfirmation(false);
        repo.git({QStringLiteral("fetch"), QStringLiteral("-q")});
        await(state->push());
        QCOMPARE(logMessages().size(), 2);
        QCOMPARE(logMessages().last(),
                 QStringLiteral("Push rejected — the remote branch has commits you do not have"));
        QVERIFY(state->showPullThenPushConfirmation());
        const ConfirmationDialog dialog = pullThenPushDialog(*state);
        QCOMPARE(dialog.title, QStringLiteral("Push Rejected"));
        QCOMPARE(dialog.message, QStringLiteral("The remote branch has commits that are not in "
                                                "\"main\". Merge them into your branch with a "
                                                "pull and push again?"));

        // Both sides changed the same line: the pull stops on a conflict, which the refresh shows.
        await(button(dialog, QStringLiteral("Pull, then Push")).action());
        QCOMPARE(logMessages().last(),
                 QStringLiteral("Pull stopped on conflicts in 1 file; nothing was pushed"));
        QCOMPARE(LogStore::shared().entries().last().level, LogLevel::Info);
        QCOMPARE(findChange(*state, QStringLiteral("f.txt"), false)->status,
                 ChangeStatus::Conflict);
        QCOMPARE(state->operation().kind, OperationKind::Merge);
        QVERIFY(!state->isLoading());
    }

    void pullThenPushSucceedsWithoutOverlap() {
        RepoFixture repo;
        prepareWithOrigin(repo);
        const QString origin = repo.siblingPath(QStringLiteral("origin.git"));
        const QString other = repo.siblingPath(QStringLiteral("other"));
        repo.git({QStringLiteral("clone"), QStringLiteral("-q"), origin, other}, repo.path());
        repo.writeFile(QStringLiteral("../other/theirs.txt"), "theirs\n");
        repo.git({QStringLiteral("add"), QStringLiteral("theirs.txt")}, other);
        repo.git({QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"),
                  QStringLiteral("theirs")},
                 other);
        repo.git({QStringLiteral("push"), QStringLiteral("-q")}, other);
        repo.writeFile(QStringLiteral("ours.txt"), "ours\n");
        repo.commitAll(QStringLiteral("ours"));
        const auto state = openState(repo.path());
        await(state->refresh());

        await(state->confirmPullThenPush());
        QCOMPARE(logMessages().size(), 2);
        QCOMPARE(logMessages().last(), QStringLiteral("Pushed successfully"));
        QCOMPARE(repo.git({QStringLiteral("rev-parse"), QStringLiteral("main")}, origin),
                 repo.head());
        QCOMPARE(repo.readFile(QStringLiteral("theirs.txt")), QByteArray("theirs\n"));
        QVERIFY(!state->isLoading());
    }

    // Counts against the upstream follow local commits and a fetch; with the history showing the
    // current branch only, the upstream's new commit is listed too, and paging still ends where
    // the two histories end.
    void aheadBehindAfterCommitsAndFetch() {
        RepoFixture repo;
        prepareWithOrigin(repo);
        importCommits(repo, 120);
        repo.git({QStringLiteral("push"), QStringLiteral("-q")});
        repo.git({QStringLiteral("branch"), QStringLiteral("untracked")});
        repo.git({QStringLiteral("branch"), QStringLiteral("behind-too"), QStringLiteral("--track"),
                  QStringLiteral("origin/main")});
        const auto state = openState(repo.path());
        await(state->refresh());
        QVERIFY(state->currentTracking().has_value());
        QCOMPARE(state->currentTracking()->upstreamName, QStringLiteral("origin/main"));
        QCOMPARE(state->currentTracking()->ahead, 0);
        QCOMPARE(state->currentTracking()->behind, 0);
        QVERIFY(!state->branchTracking().contains(QStringLiteral("untracked")));

        repo.writeFile(QStringLiteral("ours1.txt"), "1\n");
        repo.commitAll(QStringLiteral("ours 1"));
        repo.writeFile(QStringLiteral("ours2.txt"), "2\n");
        repo.commitAll(QStringLiteral("ours 2"));
        await(state->refresh());
        QCOMPARE(state->currentTracking()->ahead, 2);
        QCOMPARE(state->currentTracking()->behind, 0);

        // Another clone pushes; the fetch leaves main 2 ahead and 1 behind, and the other
        // branch that tracks origin/main 1 behind.
        const QString origin = repo.siblingPath(QStringLiteral("origin.git"));
        const QString other = repo.siblingPath(QStringLiteral("other"));
        repo.git({QStringLiteral("clone"), QStringLiteral("-q"), origin, other}, repo.path());
        repo.writeFile(QStringLiteral("../other/theirs.txt"), "theirs\n");
        repo.git({QStringLiteral("add"), QStringLiteral("theirs.txt")}, other);
        repo.advanceClock();
        repo.git({QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"),
                  QStringLiteral("theirs")},
                 other);
        repo.git({QStringLiteral("push"), QStringLiteral("-q")}, other);
        const QString theirs =
            repo.git({QStringLiteral("rev-parse"), QStringLiteral("HEAD")}, other);
        await(state->fetch());
        QCOMPARE(state->currentTracking()->ahead, 2);
        QCOMPARE(state->currentTracking()->behind, 1);
        QCOMPARE(state->branchTracking().value(QStringLiteral("behind-too")).behind, 1);
        QCOMPARE(state->branchTracking().value(QStringLiteral("behind-too")).ahead, 0);

        // The history (current branch only) lists the upstream's commit, page after page.
        QVERIFY(state->hideResetBranches());
        while (state->hasMoreCommits())
            await(state->loadMoreCommits());
        QStringList listed;
        for (const GitCommit& commit : state->commits())
            listed.append(commit.id);
        QVERIFY(listed.contains(theirs));
        QStringList expected = repo.git({QStringLiteral("rev-list"), QStringLiteral("HEAD"),
                                         QStringLiteral("refs/remotes/origin/main")})
                                   .split(u'\n');
        QCOMPARE(listed.size(), expected.size());
        std::sort(listed.begin(), listed.end());
        std::sort(expected.begin(), expected.end());
        QCOMPARE(listed, expected);
        // A search reads the same commits: the upstream's one is found.
        await(state->searchHistory(QStringLiteral("theirs")));
        QCOMPARE(state->commits().size(), 1);
        QCOMPARE(state->commits().first().id, theirs);
        state->clearHistorySearch();

        // Once pulled, the counts say so and nothing more is listed than HEAD's history.
        await(state->pull());
        QCOMPARE(state->currentTracking()->behind, 0);
        QCOMPARE(state->currentTracking()->ahead, 3); // the two commits and the merge
        // A gone upstream leaves the history to HEAD alone, without failing.
        repo.git({QStringLiteral("update-ref"), QStringLiteral("-d"),
                  QStringLiteral("refs/remotes/origin/main")});
        await(state->refresh());
        QVERIFY(state->currentTracking()->gone);
        QVERIFY(!state->commits().isEmpty());
        QCOMPARE(state->commits().first().id, repo.head());
    }

    void fetchAndPullAgainstAnUnreachableRemote() {
        RepoFixture repo;
        prepareWithOrigin(repo);
        const auto state = openState(repo.path());
        await(state->fetch());
        QCOMPARE(logMessages(), QStringList{QStringLiteral("Fetched origin")});
        await(state->pull());
        QCOMPARE(logMessages().last(), QStringLiteral("Already up to date."));
        QVERIFY(!state->isLoading());

        // Nothing listens on port 9 of the loopback address: git fails at once and never asks.
        repo.git({QStringLiteral("remote"), QStringLiteral("set-url"), QStringLiteral("origin"),
                  QStringLiteral("http://127.0.0.1:9/nothing.git")});
        LogStore::shared().setEntries({});
        await(state->fetch());
        QCOMPARE(logMessages().size(), 1);
        QVERIFY(logMessages().last().startsWith(QStringLiteral("Fetch failed: ")));
        QVERIFY(logMessages().last().contains(QStringLiteral("127.0.0.1")));
        state->setIsLoading(true);
        await(state->pull());
        QVERIFY(logMessages().last().startsWith(QStringLiteral("Pull failed: ")));
        QVERIFY(!state->isLoading());
        await(state->push());
        QVERIFY(logMessages().last().startsWith(QStringLiteral("Push failed: ")));
        QVERIFY(!state->showPullThenPushConfirmation());
        QVERIFY(!state->isLoading());
    }

    // A hung remote is shown, can be stopped, and never holds up local work meanwhile.
    void hungFetchIsListedAndCancelled() {
        RepoFixture repo;
        prepareWithOrigin(repo);
        repo.writeFile(QStringLiteral("local.txt"), "l\n");
        const GitStandIn hanging("for a in \"$@\"; do [ \"$a\" = fetch ] && exec sleep 60; done");
        const auto state = openState(repo.path());
        await(state->refresh());
        QCoro::Task<> fetch = state->fetch();
        QTRY_COMPARE(state->runningNetworkCommands(),
                     QStringList{QStringLiteral("git fetch --all")});
        await(state->stageFile(*findChange(*state, QStringLiteral("local.txt"), false)));
        QVERIFY(findChange(*state, QStringLiteral("local.txt"), true).has_value());
        state->cancelNetworkCommands();
        await(std::move(fetch));
        QCOMPARE(logMessages().last(), QStringLiteral("Fetch cancelled"));
        QCOMPARE(LogStore::shared().entries().last().level, LogLevel::Info);
        QVERIFY(state->runningNetworkCommands().isEmpty());
    }

    void emptyRepository() {
        RepoFixture repo;
        const auto state = openState(repo.path());
        await(state->refresh());
        await(state->checkoutBranch(local(QStringLiteral("main"))));
        QVERIFY(logMessages().last().startsWith(QStringLiteral("Checkout failed: ")));
        await(state->pull());
        QVERIFY(logMessages().last().startsWith(QStringLiteral("Pull failed: ")));
        await(state->askMergeBranch(local(QStringLiteral("main"))));
        await(state->confirmMergeBranch());
        QVERIFY(logMessages().last().startsWith(QStringLiteral("Merge failed: ")));
        await(state->askDeleteBranch(local(QStringLiteral("main"))));
        await(state->confirmDeleteBranch());
        QVERIFY(state->showForceDeleteBranchConfirmation());
        QVERIFY(!state->isLoading());
    }

    // With git speaking German, outcomes that are told apart by git's wording must still be
    // recognised.
    void translatedGitOutputIsStillUnderstood() {
        RepoFixture repo;
        prepareWithOrigin(repo);
        const QString origin = repo.siblingPath(QStringLiteral("origin.git"));
        const QString other = repo.siblingPath(QStringLiteral("other"));
        repo.git({QStringLiteral("clone"), QStringLiteral("-q"), origin, other}, repo.path());
        repo.writeFile(QStringLiteral("../other/f.txt"), "theirs\n");
        repo.git({QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-am"),
                  QStringLiteral("theirs")},
                 other);
        repo.git({QStringLiteral("push"), QStringLiteral("-q")}, other);
        repo.git({QStringLiteral("branch"), QStringLiteral("done")});
        repo.writeFile(QStringLiteral("f.txt"), "2\n");
        const QString two = repo.commitAll(QStringLiteral("two"));
        repo.writeFile(QStringLiteral("f.txt"), "3\n");
        repo.commitAll(QStringLiteral("three"));
        const auto state = openState(repo.path());
        await(state->refresh());

        const ScopedLocale german("de_DE.UTF-8");
        QString probe;
        repo.gitStatus({QStringLiteral("merge"), QStringLiteral("done")}, &probe);
        QVERIFY2(probe.contains(QStringLiteral("Bereits")),
                 "git is not translated here: run scripts/ensure-locale.sh");

        await(state->askMergeBranch(local(QStringLiteral("done"))));
        await(state->confirmMergeBranch());
        QCOMPARE(logMessages(), QStringList{QStringLiteral(
                                    "Already up to date — done is already merged into main")});

        await(state->push());
        QCOMPARE(logMessages().last(),
                 QStringLiteral("Push rejected — the remote branch has commits you do not have"));
        QVERIFY(state->showPullThenPushConfirmation());

        GitCommit commit;
        commit.id = two;
        commit.shortHash = two.left(7);
        state->setCommitToRevert(commit);
        await(state->confirmRevertCommit());
        QCOMPARE(logMessages().last(), QStringLiteral("Revert stopped on conflicts in 1 file"));
        repo.git({QStringLiteral("revert"), QStringLiteral("--abort")});
        await(state->refresh());

        state->setCommitToCherryPick(commit);
        repo.git({QStringLiteral("reset"), QStringLiteral("-q"), QStringLiteral("--hard"),
                  QStringLiteral("HEAD~2")});
        repo.writeFile(QStringLiteral("f.txt"), "other\n");
        repo.commitAll(QStringLiteral("other"));
        await(state->refresh());
        await(state->confirmCherryPickCommit());
        QCOMPARE(logMessages().last(),
                 QStringLiteral("Cherry-pick stopped on conflicts in 1 file"));
    }
};

QTEST_GUILESS_MAIN(TestRepositoryStateBranches)
#include "tst_RepositoryStateBranches.moc"
