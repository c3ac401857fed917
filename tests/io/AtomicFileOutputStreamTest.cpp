#include "io/AppData.h"
#include "io/AtomicFileOutputStream.h"
#include "io/FileNotFoundException.h"
#include "io/IOException.h"
#include "support/FileSizeLimit.h"
#include "support/KilledSaves.h"
#include "support/TempFolder.h"
#include "support/Thrown.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Failures injected into flock: an errno to fail every call with (0: none),
// and a count of calls to fail with EINTR first.
std::atomic<int> s_lockError(0);
std::atomic<int> s_lockInterruptions(0);

} // namespace

// This program's flock stands in front of the C library's for every caller
// (the executable's definition wins), the platform layer included.
extern "C" int flock(int fd, int operation) noexcept {
  if (s_lockInterruptions > 0) {
    --s_lockInterruptions;
    errno = EINTR;
    return -1;
  }
  if (int error = s_lockError.load()) {
    errno = error;
    return -1;
  }
  return static_cast<int>(::syscall(SYS_flock, fd, operation));
}

namespace {

using io::AtomicFileOutputStream;

// The names in folder other than "." and "..", sorted.
std::vector<std::string> entries(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* e = readdir(dir))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
        names.push_back(e->d_name);
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

void save(const std::string& path, const std::string& bytes) {
  AtomicFileOutputStream out(path.c_str(), AtomicFileOutputStream::DATA_FOLDER);
  out.write(bytes.data(), int(bytes.size()));
  out.commit();
}

TEST(AtomicFileOutputStreamTest, ReplacesOnCommitOnlyAndLeavesNoTemporary) {
  support::TempFolder dir;
  dir.write("level.lua", "old");
  chmod((dir / "level.lua").c_str(), 0640);
  {
    AtomicFileOutputStream out((dir / "level.lua").c_str(), AtomicFileOutputStream::DATA_FOLDER);
    out.write("new bytes", 9);
    EXPECT_EQ(dir.read("level.lua"), "old") << "replaced before commit";
    EXPECT_EQ(entries(dir.path()).size(), 2u) << "the temporary sits beside the file";
    out.commit();
    EXPECT_EQ(dir.read("level.lua"), "new bytes");
    EXPECT_EQ(out.toString(), lang::String((dir / "level.lua").c_str()));
    EXPECT_EQ(support::thrown<io::IOException>([&] { out.write("x", 1); }),
              "Failed to write 1 bytes to " + dir / "level.lua");
  }
  struct stat info;
  ASSERT_EQ(stat((dir / "level.lua").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u) << "the new file keeps the old one's permissions";

  // A stream dropped without commit (an error while writing) keeps the old file.
  {
    AtomicFileOutputStream out((dir / "level.lua").c_str(), AtomicFileOutputStream::DATA_FOLDER);
    out.write("half", 4);
  }
  EXPECT_EQ(dir.read("level.lua"), "new bytes");
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"level.lua"});

  save(dir / "fresh.lua", "");
  EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"fresh.lua", "level.lua"}));

  // Folders are matched by letter case as for every file written.
  mkdir((dir / "levels").c_str(), 0700);
  save(dir / "LEVELS/one.lua", "one");
  EXPECT_EQ(dir.read("levels/one.lua"), "one");
  EXPECT_EQ(entries(dir / "levels"), std::vector<std::string>{"one.lua"});
}

TEST(AtomicFileOutputStreamTest, OpenFailuresNameTheFileAsAskedAndLeaveNothing) {
  support::TempFolder dir;
  mkdir((dir / "folder").c_str(), 0700);
  std::string missing = dir / "no/such/level.lua";
  EXPECT_EQ(support::thrown<io::FileNotFoundException>([&] {
              AtomicFileOutputStream(missing.c_str(), AtomicFileOutputStream::DATA_FOLDER);
            }),
            "Failed to open " + missing + " for writing");
  EXPECT_EQ(support::thrown<io::FileNotFoundException>([&] {
              AtomicFileOutputStream((dir / "folder").c_str(), AtomicFileOutputStream::DATA_FOLDER);
            }),
            "Failed to open " + dir / "folder" + " for writing");

  // The per-user folder: io::IOException (not the not-found kind), the full path.
  io::setAppDataPath((dir / "gone").c_str());
  std::string thrown;
  {
    support::LogCapture quiet;
    try {
      AtomicFileOutputStream("settings.lua", AtomicFileOutputStream::USER_FOLDER);
    } catch (const io::FileNotFoundException&) {
      thrown = "the not-found kind";
    } catch (const io::IOException& e) {
      thrown = support::text(e);
    }
  }
  EXPECT_EQ(thrown, "Failed to open " + dir / "gone/settings.lua" + " for writing");
  io::setAppDataPath((dir.path()).c_str());
  {
    AtomicFileOutputStream out("settings.lua", AtomicFileOutputStream::USER_FOLDER);
    out.write("settings = {}", 13);
    out.commit();
  }
  io::setAppDataPath("");
  EXPECT_EQ(dir.read("settings.lua"), "settings = {}");
  EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"folder", "settings.lua"}));
}

// A full disk.
TEST(AtomicFileOutputStreamTest, AWriteThatTheDiskRefusesKeepsTheOldFile) {
  support::TempFolder dir;
  dir.write("highscores.lua", "highscores = {1}");
  const std::string big(1 << 20, 'x');
  std::string message;
  {
    support::FileSizeLimit full(64 * 1024);
    message = support::thrown<io::IOException>([&] { save(dir / "highscores.lua", big); });
  }

  EXPECT_EQ(message.rfind("Failed to write ", 0), 0u) << message;
  EXPECT_NE(message.find(dir / "highscores.lua"), std::string::npos) << message;
  EXPECT_EQ(dir.read("highscores.lua"), "highscores = {1}");
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"highscores.lua"});
}

// The temporaries of name in folder.
std::vector<std::string> temporariesOf(const std::string& folder, const std::string& name) {
  std::vector<std::string> found;
  for (const std::string& e : entries(folder))
    if (e.rfind(name + ".tmp-", 0) == 0 && e.size() == name.size() + 11)
      found.push_back(e);
  return found;
}

// A process killed at any moment of a save leaves one of the versions whole.
TEST(AtomicFileOutputStreamTest, AKillDuringASaveLeavesTheOldOrTheNewFileWhole) {
  support::TempFolder dir;
  const std::string target = dir / "settings.lua";
  // Versions of different sizes, the larger ones written in many pieces.
  std::vector<std::string> versions;
  for (int v = 0; v < 6; ++v) {
    std::string text = "settings = {\n  version = " + std::to_string(v) + ",\n  pad = \"";
    text.append(size_t(1) << (8 + 2 * v), char('a' + v));
    versions.push_back(text + "\"\n}\n");
  }
  save(target, versions[0]);

  std::vector<bool> seen(versions.size(), false);
  // A kill that leaves a temporary cut the write short; kills are counted.
  const support::KillPlan plan{30, 300, true, 10000, 12345};
  support::Kills done = support::killSaves(
      plan,
      [&](int i) {
        const std::string& bytes = versions[size_t(i) % versions.size()];
        AtomicFileOutputStream out(target.c_str(), AtomicFileOutputStream::DATA_FOLDER);
        for (size_t at = 0; at < bytes.size(); at += 4096)
          out.write(bytes.data() + at, int(std::min<size_t>(4096, bytes.size() - at)));
        out.commit();
        return true;
      },
      [&](int kill) {
        std::string now = dir.read("settings.lua");
        auto found = std::find(versions.begin(), versions.end(), now);
        ASSERT_NE(found, versions.end()) << "after kill " << kill << " the file holds " << now.size()
                                         << " bytes of no version";
        seen[size_t(found - versions.begin())] = true;
      },
      [&] { return !temporariesOf(dir.path(), "settings.lua").empty(); });
  EXPECT_GE(done.landed, plan.landed) << "of " << done.kills << " kills";
  EXPECT_GE(std::count(seen.begin(), seen.end(), true), 3) << "the saves hardly ran";
}

// A child that starts a save of target and stops before its commit, after
// telling the parent that its temporary exists; the parent ends it.
pid_t startUnfinishedSave(const std::string& target) {
  int ready[2];
  EXPECT_EQ(pipe(ready), 0);
  pid_t child = fork();
  if (child == 0) {
    close(ready[0]);
    AtomicFileOutputStream out(target.c_str(), AtomicFileOutputStream::DATA_FOLDER);
    out.write("unfinished", 10);
    if (write(ready[1], "s", 1) != 1)
      _exit(1);
    for (;;)
      pause();
  }
  close(ready[1]);
  char c;
  EXPECT_EQ(read(ready[0], &c, 1), 1) << "the saving child did not start";
  close(ready[0]);
  return child;
}

void killChild(pid_t child) {
  kill(child, SIGKILL);
  int status = 0;
  EXPECT_EQ(waitpid(child, &status, 0), child);
}

// Killed saves leave their temporaries; the next save of the file removes
// those, but neither one that a running save holds (in another process or
// in this one) nor anything that is not a temporary of that file.
TEST(AtomicFileOutputStreamTest, ASaveRemovesTheTemporariesOfKilledSavesOnly) {
  support::TempFolder dir;
  const std::string target = dir / "settings.lua";
  save(target, "v0");
  // Four saves at once, each holding its temporary; three are killed.
  struct Children {
    std::vector<pid_t> pids;
    ~Children() {
      for (pid_t p : pids)
        killChild(p);
    }
  } saving;
  for (int i = 0; i < 4; ++i)
    saving.pids.push_back(startUnfinishedSave(target));
  for (int i = 0; i < 3; ++i) {
    killChild(saving.pids.back());
    saving.pids.pop_back();
  }
  ASSERT_EQ(temporariesOf(dir.path(), "settings.lua").size(), 4u);
  std::vector<std::string> others = {"other.lua.tmp-abcdef", "settings.lua.tmp-abc",
                                     "settings.lua.tmp-abcdefg", "settings.lua.tmp-ABCDEF",
                                     "xsettings.lua.tmp-abcdef"};
  for (const std::string& name : others)
    dir.write(name, "keep");
  ASSERT_EQ(mkfifo((dir / "settings.lua.tmp-fifo00").c_str(), 0600), 0);
  ASSERT_EQ(mkdir((dir / "settings.lua.tmp-dir000").c_str(), 0700), 0);
  others.push_back("settings.lua.tmp-fifo00");
  others.push_back("settings.lua.tmp-dir000");

  {
    AtomicFileOutputStream open(target.c_str(), AtomicFileOutputStream::DATA_FOLDER);
    open.write("v2", 2);
    save(target, "v1");
    EXPECT_EQ(dir.read("settings.lua"), "v1");
    // Left: the running child's, this stream's, and three that only look alike.
    EXPECT_EQ(temporariesOf(dir.path(), "settings.lua").size(), 5u);
    open.commit();
  }
  EXPECT_EQ(dir.read("settings.lua"), "v2");
  const std::vector<std::string> left = entries(dir.path());
  for (const std::string& name : others)
    EXPECT_NE(std::find(left.begin(), left.end(), name), left.end()) << name << " was removed";

  killChild(saving.pids.back());
  saving.pids.pop_back();
  save(target, "v3");
  EXPECT_EQ(dir.read("settings.lua"), "v3");
  EXPECT_EQ(temporariesOf(dir.path(), "settings.lua"),
            (std::vector<std::string>{"settings.lua.tmp-ABCDEF", "settings.lua.tmp-dir000",
                                      "settings.lua.tmp-fifo00"}));
  EXPECT_EQ(entries(dir.path()).size(), 1 + others.size());
}

// A file system without locks (no lock manager on a network home, some FUSE
// file systems): saves go on unlocked, as if there were no clean-up, and
// leave nothing behind; a killed save's temporary cannot be told from a
// running one's there, so it stays. An interrupted lock is taken again.
TEST(AtomicFileOutputStreamTest, SavesWhereTheFileSystemCannotLock) {
  struct Failing {
    explicit Failing(int error) { s_lockError = error; }
    ~Failing() { s_lockError = 0; }
  };
  for (int error : {ENOLCK, ENOSYS, EINVAL}) {
    SCOPED_TRACE(error);
    support::TempFolder dir;
    dir.write("settings.lua.tmp-abcdef", "a killed save's");
    {
      Failing unlockable(error);
      save(dir / "settings.lua", "v1");
      save(dir / "settings.lua", "v2");
    }
    EXPECT_EQ(dir.read("settings.lua"), "v2");
    EXPECT_EQ(entries(dir.path()),
              (std::vector<std::string>{"settings.lua", "settings.lua.tmp-abcdef"}));
  }

  support::TempFolder dir;
  dir.write("settings.lua.tmp-abcdef", "a killed save's");
  s_lockInterruptions = 5;
  save(dir / "settings.lua", "v1");
  EXPECT_EQ(s_lockInterruptions, 0);
  EXPECT_EQ(dir.read("settings.lua"), "v1");
  // The first lock (the clean-up's) was interrupted and so removed nothing;
  // the next save's clean-up removes the killed save's temporary.
  save(dir / "settings.lua", "v2");
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"settings.lua"});
}

} // namespace
