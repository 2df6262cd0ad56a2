// Where qvtool's outputs go: a batch never starts another batch, a batch
// command's error text reaches the batch's standard error, "-" is standard
// output for export and render as for convert (a picture's bytes never to
// a terminal), the PNG resolution switch keeps to its range, and a file
// the user made read-only is kept. File faults are tried as a user who is
// not root.
#include "document/filetypes.h"
#include "tests/as_user.h"
#include "tests/tools/tool_runner.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::string kIn = std::string(QV_TEST_DATA) + "/templates/radicals.qvf";

// A fresh folder in the test output.
std::string Folder(const std::string& name) {
  const std::string dir = std::string(QV_TEST_OUT) + "/" + name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

using qvtest::Shell;

// How many processes the user has now.
long ProcessesOf(uid_t uid) {
  long n = 0;
  DIR* proc = ::opendir("/proc");
  if (!proc) return 0;
  while (const dirent* e = ::readdir(proc)) {
    struct stat st;
    if (e->d_name[0] >= '1' && e->d_name[0] <= '9' && ::stat(("/proc/" + std::string(e->d_name)).c_str(), &st) == 0 &&
        st.st_uid == uid)
      ++n;
  }
  ::closedir(proc);
  return n;
}

// A list that names itself, run where the user's processes are bounded (so
// that a batch that did start batches without end would stop at the bound
// instead of holding the machine): the line is refused, the next one runs.
TEST(QvtoolBatch, ABatchInsideABatchIsRefused) {
  const std::string dir = Folder("qvtool-nested-batch");
  const std::string list = dir + "/self.txt", statuses = dir + "/statuses", err = dir + "/err";
  qvtest::write_all(list, "batch " + list + "\nqvf " + kIn + " " + dir + "/after.qvf\n");
  uid_t uid;
  gid_t gid;
  ASSERT_TRUE(qvtest::UserWhoIsNotRoot(&uid, &gid));
  const rlim_t bound = static_cast<rlim_t>(ProcessesOf(uid) + 40);
  const int rc = qvtest::RunAsOtherThanRoot([&] {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NPROC, &limit) != 0) return 127;
    limit.rlim_cur = std::min(limit.rlim_max, bound);
    const int out = ::open(statuses.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int log = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (::setrlimit(RLIMIT_NPROC, &limit) != 0 || out < 0 || log < 0 || ::dup2(out, 1) < 0 || ::dup2(log, 2) < 0)
      return 127;
    ::execl(QVTOOL, QVTOOL, "batch", list.c_str(), static_cast<char*>(nullptr));
    return 127;
  });
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(qvtest::read_all(statuses), "2\n0\n");
  EXPECT_NE(qvtest::read_all(err).find("a batch does not run another batch"), std::string::npos)
      << qvtest::read_all(err);
  EXPECT_TRUE(std::filesystem::exists(dir + "/after.qvf"));
}

// Without "2>FILE" a command's error text goes to the batch's own standard
// error; "2>/dev/null" still drops it and "2>FILE" still keeps it apart.
TEST(QvtoolBatch, ACommandThatFailsSaysWhyOnTheBatchsStandardError) {
  const std::string dir = Folder("qvtool-batch-errors");
  const std::string list = dir + "/list", statuses = dir + "/statuses", err = dir + "/err", kept = dir + "/kept.err";
  qvtest::write_all(list, "convert --to latex " + dir + "/missing.qvf " + dir + "/a.tex\n" +  //
                              "convert --to latex " + dir + "/dropped.qvf " + dir + "/b.tex 2>/dev/null\n" +
                              "convert --to latex " + dir + "/apart.qvf " + dir + "/c.tex 2>" + kept + "\n");
  ASSERT_EQ(Shell(std::string(QVTOOL) + " batch " + list + " >" + statuses + " 2>" + err), 0);
  EXPECT_EQ(qvtest::read_all(statuses), "1\n1\n1\n");
  const std::string said = qvtest::read_all(err);
  EXPECT_NE(said.find("missing.qvf: No such file"), std::string::npos) << said;
  EXPECT_EQ(said.find("dropped.qvf"), std::string::npos) << said;
  EXPECT_EQ(said.find("apart.qvf"), std::string::npos) << said;
  EXPECT_NE(qvtest::read_all(kept).find("apart.qvf"), std::string::npos);
}

// "-" writes every format of export, and render's picture, to standard
// output (no file named "-" is made): the bytes open back to the equation,
// or equal the file's where the format carries none.
TEST(QvtoolOutputs, DashIsStandardOutputForExportAndRender) {
  const std::string dir = Folder("qvtool-dash");
  std::vector<std::string> commands = {"qvf " + kIn + " " + dir + "/source.qvf",
                                       "render " + kIn + " " + dir + "/render.png",
                                       "render " + kIn + " - >" + dir + "/render-dash.png"};
  struct Written {
    std::string name, file, dash;
    bool carries;
  };
  std::vector<Written> written;
  for (const qv::FileFormat& f : qv::file_formats()) {
    if (!f.write) continue;
    const std::string stem = dir + "/" + f.name;
    written.push_back({f.name, stem + f.ending, stem + "-dash" + f.ending, f.carries_equation});
    const Written& w = written.back();
    commands.push_back("export --to " + w.name + " " + kIn + " - >" + w.dash);
    if (w.carries) commands.push_back("open " + w.dash + " " + w.dash + ".qvf");
    else commands.push_back("export --to " + w.name + " " + kIn + " " + w.file);
  }
  const std::string list = dir + "/list", statuses = dir + "/statuses";
  std::string text;
  for (const std::string& c : commands) text += c + "\n";
  qvtest::write_all(list, text);
  ASSERT_EQ(Shell("cd " + dir + " && " + QVTOOL + " batch " + list + " >" + statuses + " 2>/dev/null"), 0);
  std::string all_zero;
  for (size_t i = 0; i < commands.size(); ++i) all_zero += "0\n";
  EXPECT_EQ(qvtest::read_all(statuses), all_zero);
  EXPECT_FALSE(std::filesystem::exists(dir + "/-")) << "a file named - was made";
  const std::string png = qvtest::read_all(dir + "/render.png");
  EXPECT_EQ(png.rfind("\x89PNG", 0), 0u);
  EXPECT_TRUE(qvtest::read_all(dir + "/render-dash.png") == png) << "render - differs from render FILE";
  const std::string expected = qvtest::QvfWithoutStamps(qvtest::read_all(dir + "/source.qvf"));
  for (const Written& w : written) {
    if (w.carries)
      EXPECT_EQ(qvtest::QvfWithoutStamps(qvtest::read_all(w.dash + ".qvf")), expected) << w.name;
    else
      EXPECT_EQ(qvtest::read_all(w.dash), qvtest::read_all(w.file)) << w.name;
  }
}

// Runs the tool with its standard output on a terminal; its exit status,
// what it said and what the terminal showed.
struct TerminalRun {
  int status = -1;
  std::string said, shown;
};
TerminalRun RunOnTerminal(const std::vector<std::string>& args, const std::string& err) {
  TerminalRun run;
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return run;
  const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  std::vector<std::string> words{QVTOOL};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int log = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (terminal < 0 || log < 0 || ::dup2(terminal, 1) < 0 || ::dup2(log, 2) < 0) ::_exit(127);
    ::execv(QVTOOL, argv.data());
    ::_exit(127);
  }
  ::close(terminal);
  // The terminal is read as the tool writes, so that a long text never
  // holds it; the end of the tool's side ends the reading.
  char buf[4096];
  for (;;) {
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, -1) < 0) break;
    const ssize_t n = ::read(master, buf, sizeof buf);
    if (n <= 0) break;
    run.shown.append(buf, static_cast<size_t>(n));
  }
  ::close(master);
  int status = 0;
  if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  run.said = qvtest::read_all(err);
  return run;
}

TEST(QvtoolOutputs, APicturesBytesAreNotWrittenToATerminal) {
  const std::string dir = Folder("qvtool-terminal");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"export", "--to", "png", kIn, "-"}, {"export", "--to", "pdf", kIn, "-"},
        {"render", kIn, "-"}}) {
    const TerminalRun run = RunOnTerminal(args, dir + "/err");
    EXPECT_EQ(run.status, 2) << args[0] << " " << args[2];
    EXPECT_NE(run.said.find("is not written to a terminal"), std::string::npos) << run.said;
    EXPECT_EQ(run.shown, "") << args[0] << " " << args[2];
  }
  // Text is.
  const TerminalRun text = RunOnTerminal({"export", "--to", "latex", kIn, "-"}, dir + "/err");
  EXPECT_EQ(text.status, 0) << text.said;
  EXPECT_NE(text.shown.find("\\documentclass"), std::string::npos) << text.shown;
}

// The pHYs resolution of a PNG file, in pixels per metre (0 when it has none).
uint32_t PixelsPerMetre(const std::string& png) {
  const size_t at = png.find("pHYs");
  if (at == std::string::npos || at + 8 > png.size()) return 0;
  uint32_t v = 0;
  for (size_t i = at + 4; i < at + 8; ++i) v = v << 8 | static_cast<unsigned char>(png[i]);
  return v;
}

// --png-res takes what its help says (36 to 1200 dots per inch), as --rate
// takes its range; a value beyond is refused with the range, not written as
// a picture without a resolution.
TEST(QvtoolOutputs, PngResolutionKeepsToItsRange) {
  const std::string dir = Folder("qvtool-png-res");
  struct Case {
    const char* dpi;
    int status;
  };
  const Case cases[] = {{"0", 2}, {"35", 2}, {"1201", 2}, {"99999", 2}, {"-72", 2}, {"72dpi", 2},
                        {"36", 0}, {"300", 0}, {"1200", 0}};
  std::vector<std::string> commands;
  for (const Case& c : cases)
    commands.push_back("export --to png --png-res " + std::string(c.dpi) + " " + kIn + " " + dir + "/" + c.dpi +
                       ".png 2>" + dir + "/" + c.dpi + ".err");
  const std::vector<int> status = qvtest::RunQvtoolBatch(commands, "qvtool-png-res");
  ASSERT_EQ(status.size(), commands.size());
  for (size_t i = 0; i < commands.size(); ++i) {
    const std::string stem = dir + "/" + cases[i].dpi;
    EXPECT_EQ(status[i], cases[i].status) << cases[i].dpi;
    if (cases[i].status == 0) {
      // One inch is 0.0254 m.
      const auto expected = static_cast<uint32_t>(std::lround(std::atoi(cases[i].dpi) / 0.0254));
      EXPECT_EQ(PixelsPerMetre(qvtest::read_all(stem + ".png")), expected) << cases[i].dpi;
    } else {
      EXPECT_NE(qvtest::read_all(stem + ".err").find("from 36 to 1200"), std::string::npos) << cases[i].dpi;
      EXPECT_FALSE(std::filesystem::exists(stem + ".png")) << cases[i].dpi;
    }
  }
}

// Every command that takes --rate takes it in one form, a whole per cent
// within the command's range, and refuses any other with that range:
// "1e2" and "150.5" were taken by render and font (and drawn at another
// rate than asked) while export refused them.
TEST(QvtoolOutputs, EveryCommandTakesTheRateInOneForm) {
  const std::string dir = Folder("qvtool-rate-form");
  struct Command {
    std::string line;  // ends before the rate
    const char* range;
  };
  const Command commands[] = {{"export --to png " + kIn + " " + dir + "/out.png --rate", "from 50 to 300"},
                              {"render " + kIn + " " + dir + "/out.png --rate", "from 10 to 3200"},
                              {"font QVTimes --rate", "from 10 to 3200"}};
  struct Case {
    const char* rate;
    int status;
  };
  const Case cases[] = {{"100", 0}, {"1e2", 2}, {"150.5", 2}, {"0x64", 2}, {"200%", 2}, {"", 2}, {"5", 2}};
  std::vector<std::string> lines;
  for (const Command& c : commands)
    for (const Case& k : cases)
      lines.push_back(c.line + " " + k.rate + " >/dev/null 2>" + dir + "/" + std::to_string(lines.size()) + ".err");
  const std::vector<int> status = qvtest::RunQvtoolBatch(lines, "qvtool-rate-form");
  ASSERT_EQ(status.size(), lines.size());
  size_t i = 0;
  for (const Command& c : commands) {
    const std::string name = c.line.substr(0, c.line.find(' '));
    for (const Case& k : cases) {
      const std::string said = qvtest::read_all(dir + "/" + std::to_string(i) + ".err");
      EXPECT_EQ(status[i], k.status) << lines[i];
      if (k.status != 0) {
        EXPECT_EQ(said, "qvtool " + name + ": --rate takes a whole per cent " + c.range + "\n") << lines[i];
      }
      ++i;
    }
  }
}

// A file the user made read-only (mode 444, the user's own, in a folder the
// user may write) is kept by every command that writes one, with the
// reason, as a read-only folder keeps its files; a writable file beside it
// is replaced.
TEST(QvtoolOutputs, AReadOnlyOutputFileIsKept) {
  const std::string dir = Folder("qvtool-read-only");
  const std::string picture = dir + "/source.png";
  ASSERT_EQ(qvtest::RunQvtool("export --to png " + kIn + " " + picture), 0);
  struct Case {
    std::string command, target;
    int status;
  };
  std::vector<Case> cases;
  const auto add = [&](const std::string& command, const std::string& name, int status) {
    cases.push_back({command, dir + "/" + name, status});
  };
  add("convert --to latex " + kIn + " " + dir + "/convert.tex", "convert.tex", 1);
  add("qvf " + kIn + " " + dir + "/copy.qvf", "copy.qvf", 1);
  add("export --to png " + kIn + " " + dir + "/export.png", "export.png", 1);
  add("export --to mathml " + kIn + " " + dir + "/export.mml", "export.mml", 1);
  add("render " + kIn + " " + dir + "/render.png", "render.png", 1);
  add("open " + picture + " " + dir + "/open.qvf", "open.qvf", 1);
  add("convert --to latex " + kIn + " >" + dir + "/batch.tex", "batch.tex", 2);  // the batch's own redirection
  std::string list;
  for (size_t i = 0; i < cases.size(); ++i) {
    qvtest::write_all(cases[i].target, "old");
    ASSERT_EQ(::chmod(cases[i].target.c_str(), 0444), 0);
    list += cases[i].command + " 2>" + dir + "/" + std::to_string(i) + ".err\n";
  }
  const std::string writable = dir + "/writable.tex";
  qvtest::write_all(writable, "old");
  list += "convert --to latex " + kIn + " " + writable + "\n";
  qvtest::write_all(dir + "/list", list);
  const std::string statuses = dir + "/statuses", err = dir + "/batch.err";
  ASSERT_EQ(qvtest::ShellAsUser(std::string(QVTOOL) + " batch " + dir + "/list >" + statuses + " 2>" + err), 0);
  std::string expected;
  for (const Case& c : cases) expected += std::to_string(c.status) + "\n";
  EXPECT_EQ(qvtest::read_all(statuses), expected + "0\n");
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(qvtest::read_all(cases[i].target), "old") << cases[i].command;
    // The batch says it of its own redirection, the command of its output.
    const std::string said = qvtest::read_all(cases[i].status == 2 ? err : dir + "/" + std::to_string(i) + ".err");
    EXPECT_NE(said.find("Permission denied"), std::string::npos) << cases[i].command << ": " << said;
  }
  EXPECT_NE(qvtest::read_all(writable), "old");
}

// In a folder anyone may write to with the sticky bit (as /tmp), a link
// that another user planted there, pointing at one of the user's files, is
// not followed by any command that writes (nor by the batch's own
// redirection): the file keeps its bytes, a dangling link makes no file,
// and the reason is said. The user's own link there is followed. Run as a
// user who is not root.
TEST(QvtoolOutputs, ALinkAnotherUserPlantedInASharedFolderIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can plant a link as another user";
  const std::string dir = Folder("qvtool-planted-links");
  const std::string home = dir + "/home", shared = dir + "/shared";
  std::filesystem::create_directories(home);
  std::filesystem::create_directories(shared);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  const std::string victim = home + "/thesis.tex";
  qvtest::write_all(victim, "mine");
  std::vector<std::string> commands = {
      "convert --to latex " + kIn + " @",       "qvf " + kIn + " @",
      "export --to png " + kIn + " @",          "export --to mathml " + kIn + " @",
      "render " + kIn + " @",                   "open " + dir + "/source.png @",
      "convert --to latex " + kIn + " >@",
  };
  ASSERT_EQ(qvtest::RunQvtool("export --to png " + kIn + " " + dir + "/source.png"), 0);
  std::string list;
  for (size_t i = 0; i < commands.size(); ++i) {
    const std::string n = std::to_string(i);
    // Each command once over a link to the user's file, once over one that
    // points where no file is yet.
    for (const std::string& target : {victim, home + "/new" + n}) {
      const std::string link = shared + "/" + (target == victim ? "report" : "dangling") + n;
      ASSERT_TRUE(qvtest::PlantLinkAsAnotherUser(target, link));
      std::string line = commands[i];
      line.replace(line.find('@'), 1, link);
      list += line + " 2>" + link + ".err\n";
    }
  }
  ASSERT_EQ(::symlink((home + "/own.tex").c_str(), (shared + "/own.tex").c_str()), 0);
  list += "convert --to latex " + kIn + " " + shared + "/own.tex\n";
  qvtest::write_all(dir + "/list", list);
  const std::string statuses = dir + "/statuses", err = dir + "/batch.err";
  ASSERT_EQ(qvtest::ShellAsUser(std::string(QVTOOL) + " batch " + dir + "/list >" + statuses + " 2>" + err), 0);
  std::string expected;
  for (const std::string& c : commands) expected += c.find(">@") != std::string::npos ? "2\n2\n" : "1\n1\n";
  EXPECT_EQ(qvtest::read_all(statuses), expected + "0\n");
  EXPECT_EQ(qvtest::read_all(victim), "mine");
  for (size_t i = 0; i < commands.size(); ++i) {
    const std::string n = std::to_string(i);
    EXPECT_FALSE(std::filesystem::exists(home + "/new" + n)) << commands[i];
    for (const std::string& link : {shared + "/report" + n, shared + "/dangling" + n}) {
      // The batch says it of its own redirection, the command of its output.
      const std::string said = qvtest::read_all(commands[i].find(">@") != std::string::npos ? err : link + ".err");
      EXPECT_NE(said.find("is a symbolic link that another user made"), std::string::npos)
          << commands[i] << ": " << said;
    }
  }
  EXPECT_NE(qvtest::read_all(home + "/own.tex").find("\\sqrt"), std::string::npos);
}

}  // namespace

// The palette pictures into folders anyone may write to with the sticky
// bit, where another user planted what stands at the first picture's name
// (a link to one of the user's files, a link to where no file is yet, a
// link to one of the user's folders, a pipe), or the folder named itself:
// each is refused with the reason, nothing of the user's changes, and the
// pipe is never written (a reader holds it, so that a write could not
// wait unnoticed). Run as a user who is not root.
TEST(QvtoolOutputs, PalettePicturesRefuseWhatAnotherUserPlanted) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can plant a link as another user";
  const std::string dir = Folder("qvtool-palette-planted");
  const std::string home = dir + "/home", victim = home + "/secret.txt", first = "template-00-button.png";
  std::filesystem::create_directories(home + "/pictures");
  qvtest::write_all(victim, "SECRET");
  struct Case {
    std::string name, target;  // the planted link's target ("" for the pipe)
    std::string out;           // the folder given to the command
    std::string said;
  };
  const std::string link_said = "is a symbolic link that another user made";
  std::vector<Case> cases = {{"file", victim, "", link_said},
                             {"dangling", home + "/made.png", "", link_said},
                             {"folder", home + "/pictures", "", link_said},
                             {"pipe", "", "", "Not a regular file"},
                             {"outdir", home + "/pictures", "/pics", link_said}};
  std::vector<int> readers;
  std::string list;
  for (Case& c : cases) {
    const std::string shared = dir + "/" + c.name;
    std::filesystem::create_directories(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    const std::string planted = shared + (c.out.empty() ? "/" + first : c.out);
    if (c.target.empty()) {
      ASSERT_EQ(qvtest::RunAsOtherThanRoot([&] { return ::mkfifo(planted.c_str(), 0666) == 0 ? 0 : 1; }), 0);
      readers.push_back(::open(planted.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
      ASSERT_GE(readers.back(), 0);
    } else {
      ASSERT_TRUE(qvtest::PlantLinkAsAnotherUser(c.target, planted));
    }
    c.out = shared + c.out;
    list += "palette-pictures " + c.out + " 2>" + shared + ".err\n";
  }
  qvtest::write_all(dir + "/list", list);
  const std::string statuses = dir + "/statuses";
  ASSERT_EQ(qvtest::ShellAsUser(std::string(QVTOOL) + " batch " + dir + "/list >" + statuses + " 2>/dev/null"), 0);
  std::string refused;
  for (size_t i = 0; i < cases.size(); ++i) refused += "1\n";
  EXPECT_EQ(qvtest::read_all(statuses), refused);
  for (const Case& c : cases) {
    const std::string said = qvtest::read_all(dir + "/" + c.name + ".err");
    EXPECT_NE(said.find(c.said), std::string::npos) << c.name << ": " << said;
  }
  EXPECT_EQ(qvtest::read_all(victim), "SECRET");
  EXPECT_FALSE(std::filesystem::exists(home + "/made.png"));
  EXPECT_TRUE(std::filesystem::is_empty(home + "/pictures"));
  for (int fd : readers) {
    char byte;
    EXPECT_LE(::read(fd, &byte, 1), 0) << "the pipe was written";
    ::close(fd);
  }
}
